// "Collect items" with the real decoding: the shipped GIF decoded on the page's worker while the GUI keeps running,
// then the animation playing on the GUI's clock, drawn with real textures, and the close button usable.
#include "gui/TestWidgets.hpp"
#include "land/SceneFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/SpriteSheetTGUI.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/TGUI/Widget/Panel/MoveItemsTutoHelp/MoveItemsTutoHelp.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Utils/Logging.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/BackendRenderTargetSFML.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const gui::Duration oneFrame{sf::milliseconds(16)};

// The page's close button and its scroll area's animations.
struct Shown {
    explicit Shown(const MoveItemsTutoHelp& page) {
        for (const gui::Widget::Ptr& w : page.getWidgets()) {
            if (auto button = std::dynamic_pointer_cast<ComboButton>(w))
                close = button;
            else if (auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                area = sp;
        }
        for (const gui::Widget::Ptr& w : area->getWidgets())
            if (auto gif = std::dynamic_pointer_cast<SpriteSheetWidget>(w))
                animations.push_back(gif);
    }
    ComboButton::Ptr close;
    MyScrollablePanel::Ptr area;
    std::vector<SpriteSheetWidget::Ptr> animations;
};

sf::Image drawGui() {
    sf::RenderTexture target;
    target.create(1280, 720);
    target.clear(sf::Color(40, 44, 52));
    gui::BackendRenderTargetSFML backend(target);
    GuiManager::get().getGui().draw(backend);
    target.display();
    return target.getTexture().copyToImage();
}

int distance(sf::Color a, sf::Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The largest difference between the pixel and its 7 x 7 neighbours.
int spreadAround(const sf::Image& image, unsigned x, unsigned y) {
    int spread = 0;
    for (unsigned dy = 0; dy < 7; ++dy)
        for (unsigned dx = 0; dx < 7; ++dx)
            spread = std::max(spread, distance(image.getPixel(x, y), image.getPixel(x + dx - 3, y + dy - 3)));
    return spread;
}

// A pixel of the frames, inside `visible` (in the frames' pixels), where the two frames differ most while each is
// flat around it, so that the scaled drawing shows each frame's colour there.
std::optional<sf::Vector2u> tellingPixel(const sf::Image& a, const sf::Image& b, sf::FloatRect visible) {
    std::optional<sf::Vector2u> best;
    int bestDifference = 60;
    for (unsigned y = 8; y + 8 < a.getSize().y; y += 4)
        for (unsigned x = 8; x + 8 < a.getSize().x; x += 4) {
            if (!visible.contains(static_cast<float>(x), static_cast<float>(y)))
                continue;
            if (a.getPixel(x, y).a != 255 || b.getPixel(x, y).a != 255)
                continue;
            const int difference = distance(a.getPixel(x, y), b.getPixel(x, y));
            if (difference > bestDifference && spreadAround(a, x, y) <= 6 && spreadAround(b, x, y) <= 6) {
                bestDifference = difference;
                best = sf::Vector2u(x, y);
            }
        }
    return best;
}

class HelpAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        land_support::displayTestApplication();
        LanguageManager::loadLanguage("english");
        GuiManager::get().clear();
        GuiManager::get().getGui().setSize({1280, 720});
        GuiManager::get().getGui().setDrawingUpdatesTime(false);
        // The program's decoding, from a first opening of the run.
        GifDecodeTask::setDecodeFunction({});
        resetHelpAnimationsForTests();
    }
    void TearDown() override {
        GuiManager::get().clear();
        resetHelpAnimationsForTests();
    }
};

TEST_F(HelpAnimation, TheShippedGifDecodesOnTheWorkerThenPlaysOnTheGuisClock) {
    Logging::Capture capture;
    const auto page = MoveItemsTutoHelp::create();
    openWindow(page, page->onClose, {.size = gui::Layout2d{"70%", "70%"}});
    const auto loading = GuiManager::get().getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING);
    {
        Shown first(*page);
        ASSERT_EQ(first.animations.size(), 1u);
        EXPECT_FLOAT_EQ(first.animations[0]->getSize().x, static_cast<float>(loading->getSizeOneSprite().x))
            << "the loading icon while the worker decodes";
        EXPECT_FALSE(first.close->isEnabled());
    }

    // The GUI's frames go on while the worker decodes; a generous limit.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int frames = 0;
    while (!Shown(*page).close->isEnabled() && std::chrono::steady_clock::now() < limit) {
        GuiManager::get().getGui().updateTime(oneFrame);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Shown decoded(*page);
    ASSERT_TRUE(decoded.close->isEnabled()) << "not decoded after " << frames << " frames";
    for (const Logging::Record& r : capture.records())
        EXPECT_NE(r.level, Logging::Level::Error) << r.message;

    // The loading icon is replaced by the animation, at 85 % of the scroll area's width, its frames' ratio kept.
    const auto reference = SpriteSheetTGUI::loadFromGIF(MoveItemsTutoHelp::gifPath);
    const unsigned int nbFrames = static_cast<unsigned int>(reference->getTileSizeSheet().x);
    ASSERT_GE(nbFrames, 3u);
    const gui::Vector2u frameSize = reference->getSizeOneSprite();
    ASSERT_EQ(decoded.animations.size(), 1u);
    const SpriteSheetWidget::Ptr gif = decoded.animations[0];
    EXPECT_FLOAT_EQ(gif->getSize().x, 0.85f * decoded.area->getInnerSize().x);
    EXPECT_NEAR(gif->getSize().y, gif->getSize().x * static_cast<float>(frameSize.y) / static_cast<float>(frameSize.x),
                0.01f);
    EXPECT_NE(gif->getSize().x, static_cast<float>(loading->getSizeOneSprite().x));

    // Each frame of the GIF's delay on the GUI's clock shows the next frame, and the last wraps to the first.
    const gui::Duration frameTime{reference->getTimeEachSheet()};
    const unsigned int start = gif->getFrameShown();
    for (unsigned int i = 1; i <= nbFrames; ++i) {
        GuiManager::get().getGui().updateTime(frameTime);
        EXPECT_EQ(gif->getFrameShown(), (start + i) % nbFrames) << i;
    }
    // Nothing moves without time.
    GuiManager::get().getGui().updateTime(gui::Duration());
    EXPECT_EQ(gif->getFrameShown(), start);

    // Drawn with real textures: the window shows the frame of the moment, here and a half cycle later, at a pixel
    // where the two frames differ.
    const unsigned int later = (start + nbFrames / 2) % nbFrames;
    const sf::Image* now = reference->getTexture(start).getImage();
    const sf::Image* then = reference->getTexture(later).getImage();
    ASSERT_TRUE(now && then);
    const gui::Vector2f scale(gif->getSize().x / static_cast<float>(frameSize.x),
                              gif->getSize().y / static_cast<float>(frameSize.y));
    // The part of the animation the scroll area shows, in the frames' pixels.
    const gui::Vector2f areaPos = decoded.area->getAbsolutePosition();
    const gui::Vector2f gifPos = gif->getAbsolutePosition();
    const sf::FloatRect visible((areaPos.x - gifPos.x) / scale.x, (areaPos.y - gifPos.y) / scale.y,
                                decoded.area->getInnerSize().x / scale.x, decoded.area->getInnerSize().y / scale.y);
    const std::optional<sf::Vector2u> pixel = tellingPixel(*now, *then, visible);
    ASSERT_TRUE(pixel) << "no pixel tells frame " << start << " from frame " << later;
    const auto onScreen = [&](const sf::Image& image) {
        return image.getPixel(static_cast<unsigned>(gifPos.x + (static_cast<float>(pixel->x) + 0.5f) * scale.x),
                              static_cast<unsigned>(gifPos.y + (static_cast<float>(pixel->y) + 0.5f) * scale.y));
    };
    const sf::Image first = drawGui();
    EXPECT_LE(distance(onScreen(first), now->getPixel(pixel->x, pixel->y)), 12);
    for (unsigned int i = 0; i < nbFrames / 2; ++i)
        GuiManager::get().getGui().updateTime(frameTime);
    ASSERT_EQ(gif->getFrameShown(), later);
    const sf::Image second = drawGui();
    EXPECT_LE(distance(onScreen(second), then->getPixel(pixel->x, pixel->y)), 12);
    const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(second.saveToFile((dir / "help_move_items.png").string()));

    // The close button, clicked through the GUI, closes the page; the next one shows the animation at once.
    const gui::Vector2f closeAt = decoded.close->getAbsolutePosition() + decoded.close->getSize() / 2.f;
    gui_support::click(GuiManager::get().getGui(), static_cast<int>(closeAt.x), static_cast<int>(closeAt.y));
    EXPECT_FALSE(page->getParent()) << "the page's layer goes";
    const auto again = MoveItemsTutoHelp::create();
    again->setSize({900, 500});
    Shown cached(*again);
    ASSERT_EQ(cached.animations.size(), 1u);
    EXPECT_TRUE(cached.close->isEnabled());
    EXPECT_FLOAT_EQ(cached.animations[0]->getSize().x, 0.85f * cached.area->getInnerSize().x);
}

} // namespace
