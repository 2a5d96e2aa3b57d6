#include "DisplayTest.hpp"

#include "gui/BackendRenderTargetSFML.hpp"
#include "gui/CanvasSFML.hpp"
#include "gui/Gui.hpp"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

namespace {
TEST(CanvasDisplay, DrawnByItsOwnerAndRecreatedOnlyToGrow) {
    GUI_REQUIRE_DISPLAY();
    auto canvas = gui::CanvasSFML::create({100, 60});
    canvas->clear(gui::Color::Blue);
    sf::CircleShape circle(20);
    circle.setFillColor(sf::Color::Red);
    circle.setPosition(30, 10);
    canvas->draw(circle);
    canvas->display();
    const sf::RenderTexture* first = &canvas->getRenderTexture();
    EXPECT_EQ(canvas->getRenderTexture().getSize(), sf::Vector2u(100, 60));
    canvas->setSize(50, 30);
    EXPECT_EQ(canvas->getRenderTexture().getSize(), sf::Vector2u(100, 60));
    EXPECT_EQ(&canvas->getRenderTexture(), first);
    sf::View view(sf::FloatRect(10, 10, 50, 30));
    canvas->setView(view);
    EXPECT_EQ(sf::Vector2f(canvas->mapPixelToCoords({7, 9})),
              canvas->getRenderTexture().mapPixelToCoords({7, 9}, view));
    canvas->setSize(100, 60);

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(200, 100));
    target.clear(sf::Color::Black);
    {
        gui::BackendRenderTargetSFML backend(target);
        backend.setGuiArea({200, 100});
        gui::RenderStates states;
        states.transform.translate({50, 20});
        canvas->draw(backend, states); // not a child of any GUI: its owner draws it
    }
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    EXPECT_EQ(image.getPixel(52, 22), sf::Color::Blue);
    EXPECT_EQ(image.getPixel(50 + 50, 20 + 30), sf::Color::Red);
    EXPECT_EQ(image.getPixel(10, 10), sf::Color::Black);
}
} // namespace
