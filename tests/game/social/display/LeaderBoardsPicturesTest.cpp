// The leaderboards and successes windows drawn with the real pictures into build/snapshots/ (1280 x 720) for
// reviewers, over a flat background so that each probe reads an exact colour: the background beside the window,
// an empty area of the window ("Panel" under its scroll area) and of a row ("PanelDarkRound"), and the medal's own
// colour.
#include "../BoardsSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"

#include "Core/SoundManager.hpp"
#include "Core/Success.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Graphics/TGUI/Widget/Panel/Success/SuccessPanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameService.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using client_support::reply;
using namespace social_test;

const sf::Color kBackground(20, 90, 40);

// A theme section's background colour drawn over `below`.
sf::Color over(const char* section, sf::Color below) {
    const gui::Color c = GuiManager::get().getTheme().getRenderer(section)->getProperty("BackgroundColor").getColor();
    const float a = static_cast<float>(c.getAlpha()) / 255.f;
    const auto mix = [a](std::uint8_t top, std::uint8_t bottom) {
        return static_cast<std::uint8_t>(static_cast<float>(top) * a + static_cast<float>(bottom) * (1.f - a) + 0.5f);
    };
    return {mix(c.getRed(), below.r), mix(c.getGreen(), below.g), mix(c.getBlue(), below.b)};
}

bool near(sf::Color a, sf::Color b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string str(sf::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

sf::FloatRect rectOf(const gui::Widget& widget) {
    const gui::Vector2f pos = widget.getAbsolutePosition();
    return {pos.x, pos.y, widget.getSize().x, widget.getSize().y};
}

class BoardsPictures : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped())
            return;
        Success::get().resetForTests();
        window.emplace(sf::VideoMode(1280, 720), "social pictures", sf::Style::Titlebar);
        f.emplace(*window, VisitParam{}, sf::Vector2i{3, -2}, &host);
        GuiManager::get().clear();
    }
    void TearDown() override {
        GuiManager::get().clear();
        // The GUI draws into the process's never-opened window again.
        GuiManager::get().setRenderWindow(land_support::testWindow());
        Success::get().resetForTests();
        DisplayTest::TearDown();
    }

    // The GUI alone over the flat background, kept in build/snapshots/<name>.
    sf::Image picture(const std::string& name) {
        for (int i = 0; i < 3; ++i) {
            window->clear(kBackground);
            GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f / 60.f)));
            GuiManager::get().draw();
            window->display();
        }
        window->clear(kBackground);
        GuiManager::get().draw();
        sf::Texture texture;
        EXPECT_TRUE(texture.create(1280, 720));
        texture.update(*window);
        const sf::Image image = texture.copyToImage();
        const std::filesystem::path dir = std::filesystem::path(QM_SUPPORT_BINARY_DIR) / "snapshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(image.saveToFile((dir / name).string())) << name;
        return image;
    }
    static void expectAt(const sf::Image& image, sf::Vector2f at, sf::Color expected, const char* what) {
        const sf::Color seen = image.getPixel(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y));
        EXPECT_TRUE(near(seen, expected))
            << what << " at " << at.x << ", " << at.y << ": " << str(seen) << " instead of " << str(expected);
    }
    // The background left of the window, the window's own colour below its close button, and a row's colour
    // just inside its left edge at mid-height (left of any text).
    static void expectFrame(const sf::Image& image, const gui::Widget& w, const gui::Widget& row) {
        const sf::FloatRect r = rectOf(w);
        expectAt(image, {r.left / 2.f, r.top + r.height / 2.f}, kBackground, "background");
        // The window's scroll area covers its lower part.
        const sf::Color area = over("MyScrollablePanel", over("Panel", kBackground));
        expectAt(image, {r.left + r.width * 0.97f, r.top + r.height * 0.985f}, area, "Panel");
        const sf::FloatRect rr = rectOf(row);
        expectAt(image, {rr.left + rr.width * 0.01f + 3.f, rr.top + rr.height / 2.f}, over("PanelDarkRound", area),
                 "PanelDarkRound");
    }

    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    std::optional<sf::RenderWindow> window;
    std::optional<land_support::SceneFixture> f;
};

TEST_F(BoardsPictures, LeaderBoards) {
    client.answer(GameService::kGetProfitLeaderBoard, reply(200, leadersBody({{"Trader_A", 982340},
                                                                              {"Second", 41200},
                                                                              {"Bronze_Bee", 8800},
                                                                              {"Fourth", -1500},
                                                                              {"Fifth", 1234567}})));
    auto w = LeaderBoards::create(*f->scene);
    openWindow(w, w->onClose, {.size = gui::Layout2d{"50%", "95%"}});
    replies();
    const auto rows = w->get<MyScrollablePanel>("listLeaders")->getWidgets();
    ASSERT_EQ(rows.size(), 5u);
    const sf::Image image = picture("leaderboards.png");
    EXPECT_EQ(image.getSize(), sf::Vector2u(1280, 720));
    expectFrame(image, *w, *rows[3]);
}

TEST_F(BoardsPictures, Successes) {
    client.answer(GameService::kGetSuccesses,
                  reply(200, successesBody({{"Good buyer", {{"TRUCK", 1}}, false, false},
                                            {"Discord", {{"VESPERINE_DRESS", 1}, {"VESPERINE_DRESS", 1}}, true, false},
                                            {"Tutorial", {{"SHIRT", 1}, {"PANTS", 1}}, true, true}})));
    auto w = SuccessPanel::create();
    openWindow(w, w->onClose, {.size = gui::Layout2d{"50%", "70%"}});
    replies();
    std::shared_ptr<gui::Panel> achieved;
    for (const auto& child : w->getWidgets())
        if (const auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(child))
            achieved = sp->get<gui::Panel>("Discord");
    ASSERT_TRUE(achieved);
    const sf::Image image = picture("successes.png");
    EXPECT_EQ(image.getSize(), sf::Vector2u(1280, 720));
    expectFrame(image, *w, *achieved);

    // The medal's colour at a point of data/ui/medal.png whose neighbourhood is one colour.
    sf::Image medal;
    ASSERT_TRUE(medal.loadFromFile("data/ui/medal.png"));
    const sf::Vector2u size = medal.getSize();
    const int radius = static_cast<int>(size.x / 20);
    std::optional<sf::Vector2u> flat;
    for (unsigned y = static_cast<unsigned>(radius); y + radius < size.y && !flat; ++y)
        for (unsigned x = static_cast<unsigned>(radius); x + radius < size.x && !flat; ++x) {
            const sf::Color c = medal.getPixel(x, y);
            bool same = c.a == 255;
            for (int dy = -radius; dy <= radius && same; ++dy)
                for (int dx = -radius; dx <= radius && same; ++dx)
                    same = medal.getPixel(x + dx, y + dy) == c;
            if (same)
                flat = sf::Vector2u{x, y};
        }
    ASSERT_TRUE(flat) << "no flat area in the medal picture";
    const sf::FloatRect m = rectOf(*achieved->get("medal"));
    const sf::Vector2f at{m.left + m.width * (static_cast<float>(flat->x) + 0.5f) / static_cast<float>(size.x),
                          m.top + m.height * (static_cast<float>(flat->y) + 0.5f) / static_cast<float>(size.y)};
    expectAt(image, at, medal.getPixel(flat->x, flat->y), "medal");
}

} // namespace
