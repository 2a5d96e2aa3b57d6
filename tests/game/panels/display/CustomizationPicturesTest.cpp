// The customization panel drawn with the real pictures over the sample land, kept in build/snapshots/: on the
// assembling machine with a skin and a dye, and on a chest with neither. Checked: the entity drawn in the canvas,
// and an empty area of the panel showing the theme's colour over what lies below.
#include "panels/PanelsScene.hpp"
#include "panels/SampleLand.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/CustomizationPanel/CustomizationPanel.hpp"
#include "Graphics/WindowOpening.hpp"

#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

class CustomizationPictures : public panels_support::PanelsWindowScene {
protected:
    void SetUp() override {
        PanelsWindowScene::SetUp();
        tiles = panels_support::buildSampleLand(land);
        open(land);
        frame();
        // Only the land's own layers stay: the welcome panel of a first run goes.
        keepOnlyTheLandsLayers();
    }

    void openOn(sf::Vector2i tile) {
        panel = CustomizationPanel::create(std::ref(*f.scene), std::ref(reg()), entityAt(tile));
        openWindow(panel, panel->onClose, {.size = gui::Layout2d{"80%", "80%"}});
    }
    // The window as drawn now, without keeping it.
    sf::Image grab() {
        for (int i = 0; i < 3; ++i)
            frame();
        sf::Texture texture;
        const sf::Vector2u size = f.scene->getRenderWindow().getSize();
        texture.create(size.x, size.y);
        texture.update(f.scene->getRenderWindow());
        return texture.copyToImage();
    }
    static sf::Color at(const sf::Image& image, sf::Vector2f p) {
        return image.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
    }
    static sf::Color over(const char* section, sf::Color below) {
        const gui::Color top =
            GuiManager::get().getTheme().getRenderer(section)->getProperty("BackgroundColor").getColor();
        const float a = static_cast<float>(top.getAlpha()) / 255.f;
        const auto mix = [a](std::uint8_t t, std::uint8_t b) {
            return static_cast<std::uint8_t>(static_cast<float>(t) * a + static_cast<float>(b) * (1 - a) + 0.5f);
        };
        return {mix(top.getRed(), below.r), mix(top.getGreen(), below.g), mix(top.getBlue(), below.b)};
    }
    static void expectNear(sf::Color actual, sf::Color expected) {
        EXPECT_LE(std::abs(actual.r - expected.r), 3) << int(actual.r) << " vs " << int(expected.r);
        EXPECT_LE(std::abs(actual.g - expected.g), 3) << int(actual.g) << " vs " << int(expected.g);
        EXPECT_LE(std::abs(actual.b - expected.b), 3) << int(actual.b) << " vs " << int(expected.b);
    }
    // The pixel checks of both pictures.
    void check(const std::string& name) {
        const sf::FloatRect r = rectOf(*panel);
        // Right of the tiles, between the skin's and the dye's rows: nothing but the panel's background.
        const sf::Vector2f empty(r.left + 0.93f * r.width, r.top + 0.57f * r.height);
        const sf::FloatRect canvas = rectOf(*panel->getCanvas());
        const sf::Vector2f centre(canvas.left + canvas.width / 2, canvas.top + canvas.height / 2);

        const sf::Image image = picture(name);
        const sf::Color c = at(image, centre);
        EXPECT_FALSE(c.r == 0 && c.g == 0 && c.b == 0) << "the entity at the canvas's centre";
        // The same frame without the panel, its layer kept: what lies below it.
        panel->setVisible(false);
        const sf::Image below = grab();
        panel->setVisible(true);
        expectNear(at(image, empty), over("Panel", at(below, empty)));
    }

    land_support::LandFixture land{panels_support::sampleWidth, panels_support::sampleHeight};
    panels_support::SampleTiles tiles;
    CustomizationPanel::Ptr panel;
};

TEST_F(CustomizationPictures, WithASkinAndADye) {
    openOn(tiles.customized + sf::Vector2i(1, 1));
    EXPECT_TRUE(panel->get<ComboButton>("btnRemoveSkin")->isVisible());
    EXPECT_TRUE(panel->get<ComboButton>("btnRemoveDye")->isVisible());
    check("panels_customization.png");
}

TEST_F(CustomizationPictures, WithNeither) {
    openOn(tiles.chest);
    EXPECT_FALSE(panel->get<ComboButton>("btnRemoveSkin")->isVisible());
    EXPECT_FALSE(panel->get<ComboButton>("btnRemoveDye")->isVisible());
    check("panels_customization_empty.png");
}

} // namespace
