// The chat window drawn with the real pictures over a land into build/snapshots/chat.png for reviewers: own and
// other players' cards, a deleted message, every link kind with a broken item link, outside markup written out,
// and the delete buttons of the moderation command; checked at a few pixels.

#include "../ChatSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Chat/Chat.hpp"
#include "Chat/ChatMarkup.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"
#include "Graphics/TGUI/Widget/Panel/Chat/ChatPanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/WorldMapService.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>
#include <gui/Deserializer.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using social_test::ChatLine;

// Opens the chat panel over a land scene, copies the drawn window into an image, and checks that
// image together with the widgets behind it. The colour helpers serve the one test: blending
// predicts the card's colour, a tolerance comparison matches it with a drawn pixel, and a contrast
// ratio judges each text colour against that pixel. Shared singletons are reset and the server
// replies scripted before the scene exists, and the singletons are restored after the scene's
// block has closed.
std::string str(sf::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// `top` at alpha a over `under`.
sf::Color over(sf::Color top, sf::Color under) {
    // Weights each channel by alpha and rounds to nearest: 200 at alpha 128 over 100 gives (25600
    // + 12700) / 255 = 150.2, so 150. The alpha of `under` is ignored, so it has to be opaque; the
    // result is opaque too.
    const auto mix = [&](sf::Uint8 t, sf::Uint8 u) {
        return static_cast<sf::Uint8>(std::lround((t * top.a + u * (255 - top.a)) / 255.0));
    };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b)};
}

// WCAG's contrast ratio of two opaque colours.
double contrast(sf::Color a, sf::Color b) {
    const auto luminance = [](sf::Color c) {
        const auto linear = [](sf::Uint8 v) {
            const double s = v / 255.0;
            // Undoes the sRGB curve, whose darkest part is a straight line: 10 / 255 = 0.039 takes
            // the first branch, 11 / 255 = 0.043 the second.
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the argument order does not matter. White and black give
    // 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each channel is compared on its own and alpha is left out: with the default, 100 matches 97 to
// 103 but not 104. The channels promote to int, so a negative difference does not wrap.
bool near(sf::Color a, sf::Color b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST(ChatPicture, ShowsCardsLinksAndOutsideMarkupAsTyped) {
    // The skip returns from the test before a window is opened or a singleton is touched.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
    client_support::loadCatalogue();
    GuiManager::get().clear();
    Chat::get().resetForTests();
    Settings::get().setFirstTimeGame(false);
    client_support::ScriptedClient client;
    const std::uint64_t own = world_support::kFixturePlayerId;
    GameClient::get()->setAuthData(own, "jwt");

    // One fixed time goes into both the messages and the reply, so the data does not depend on the
    // wall clock.
    const std::int64_t now = 1000 * social_test::kOneSecondUs;
    const std::vector<ChatLine> newestFirst = social_test::cardsOfEveryKind(now);
    // Index 1 of six, newest first, is index 6 - 1 - 1 = 4 among the cards, which run oldest
    // first.
    const std::string outside = newestFirst[1].message;
    client.answer("/game/get_chat", client_support::reply(200, social_test::chatReply(now, newestFirst).dump()));
    client.answer(WorldMapService::kGetAllMapCooForUser,
                  client_support::reply(200, R"({"main_land": [3, -2], "lands": [{"coo": [3, -2], "name": null}]})"));

    // Declared outside the block, so that the window outlives the scene drawing into it.
    sf::RenderWindow window(sf::VideoMode(1280, 720), "chat", sf::Style::Titlebar);
    {
        // The scene fixture receives this object's address, so the host comes first and is
        // destroyed after it.
        world_support::FakeWorldMapHost host;
        land_support::SceneFixture f(window, VisitParam{}, {3, -2}, &host);
        land_support::LandFixture land(20, 12);
        f.open(land_support::savedDocument(land.land));
        auto chat = ChatPanel::create(*f.scene);
        openWindow(chat, chat->onClose, {.size = gui::Layout2d{"60%", "85%"}});
        chat->getEditBox()->setText("/moderation pw");
        // The reply and the layout need some frames before the capture. The GUI's clock is
        // advanced by hand, by the same sixtieth of a second as the scene.
        for (int i = 0; i < 8; ++i) {
            f.frame(sf::seconds(1.f / 60.f));
            GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f / 60.f)));
        }
        // Fatal, because the fixed card indices below only make sense with all six messages.
        ASSERT_EQ(Chat::get().getMessages().size(), 6u);

        sf::Texture texture;
        // Updating a texture from a window does not resize it, so it must have the window's size
        // beforehand.
        ASSERT_TRUE(texture.create(window.getSize().x, window.getSize().y));
        texture.update(window);
        const sf::Image image = texture.copyToImage();
        const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(image.saveToFile((dir / "chat.png").string()));
        ASSERT_EQ(image.getSize(), sf::Vector2u(1280, 720));

        // The cards, oldest first: the last is the player's "Thanks!", at 28 % of the column.
        gui::Panel::Ptr last;
        std::vector<LinkTextLabel::Ptr> texts;
        for (const gui::Widget::Ptr& w : chat->getWidgets())
            if (auto column = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                for (const gui::Widget::Ptr& card : column->getWidgets()) {
                    last = std::dynamic_pointer_cast<gui::Panel>(card);
                    texts.push_back(last->get<LinkTextLabel>(ChatPanel::cardTextName));
                }
        // Also guarantees that `last` was set and that indices 3 and 4 exist.
        ASSERT_EQ(texts.size(), 6u);
        EXPECT_EQ(texts[3]->getLinkBoxes().size(), 4u);
        // The label holds the escaped form of the message, so its tags are shown as characters and
        // produce no link box.
        EXPECT_EQ(texts[4]->getText(), LinkTextLabel::escape(outside));
        EXPECT_TRUE(texts[4]->getLinkBoxes().empty());

        // GUI positions serve directly as picture pixels, truncated to whole numbers. getPixel
        // does not check its range, so a point must lie inside the image.
        const auto pixel = [&](gui::Vector2f p) {
            return image.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
        };
        // A flat area of the card, away from its text and its delete button: "PanelVeryRound", whose background
        // lies over its own border colour.
        const gui::Vector2f cardPos = last->getAbsolutePosition();
        const gui::Vector2f cardSize = last->getSize();
        const gui::Vector2f inside = cardPos + gui::Vector2f(0.8f * cardSize.x, 0.75f * cardSize.y);
        // 20 pixels left of the card at the same height: this stands for the chat window's own
        // colour in the last check.
        const gui::Vector2f beside = gui::Vector2f(cardPos.x - 20.f, inside.y);
        // Alpha is kept because the blend needs it. A property missing from the renderer makes
        // at() throw, which fails the test.
        const auto themeColour = [](const char* property) {
            const gui::Color c = GuiManager::get()
                                     .getTheme()
                                     .getRenderer("PanelVeryRound")
                                     ->propertyValuePairs()
                                     .at(property)
                                     .getColor();
            return sf::Color(c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
        };
        const sf::Color expected = over(themeColour("BackgroundColor"), themeColour("BorderColor"));
        EXPECT_TRUE(near(pixel(inside), expected)) << str(pixel(inside)) << " instead of " << str(expected);

        // Every text of a card reads on the card as drawn: pseudo, age, message (a deleted one's too) and every
        // link colour of the markup, at WCAG's 4.5 : 1 for body text.
        const sf::Color card = pixel(inside);
        std::vector<std::pair<std::string, gui::Color>> colours;
        for (const gui::Widget::Ptr& w : chat->getWidgets())
            if (auto column = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                for (const gui::Widget::Ptr& c : column->getWidgets()) {
                    const auto panel = std::dynamic_pointer_cast<gui::Panel>(c);
                    colours.emplace_back(
                        "pseudo", panel->get<gui::Label>(ChatPanel::cardPseudoName)->getRenderer()->getTextColor());
                    colours.emplace_back("age",
                                         panel->get<gui::Label>(ChatPanel::cardAgeName)->getRenderer()->getTextColor());
                    colours.emplace_back(
                        "message", panel->get<LinkTextLabel>(ChatPanel::cardTextName)->getRenderer()->getTextColor());
                }
        // A named string, since the regex iterators point into it and would dangle on a temporary.
        const std::string links = texts[3]->getText().toStdString();
        static const std::regex colourTag("<color=([^>]+)>");
        for (auto it = std::sregex_iterator(links.begin(), links.end(), colourTag); it != std::sregex_iterator();
             ++it) {
            // The captured text is what stands between "<color=" and ">"; a value that the GUI
            // library cannot parse stops the test.
            const std::optional<gui::Color> parsed = gui::Deserializer::parseColor((*it)[1].str());
            ASSERT_TRUE(parsed) << (*it)[1].str();
            colours.emplace_back("link " + (*it)[1].str(), *parsed);
        }
        // Six cards with three texts each make 18, plus at least three link colours: 21. Without
        // this, a pattern that matched no tag would pass unnoticed.
        ASSERT_GE(colours.size(), 6u * 3u + 3u);
        for (const auto& [what, colour] : colours)
            EXPECT_GE(contrast(sf::Color(colour.getRed(), colour.getGreen(), colour.getBlue()), card), 4.5)
                << what << " " << str(sf::Color(colour.getRed(), colour.getGreen(), colour.getBlue())) << " on "
                << str(card);
        // Beside the window, the land shows through, not the window.
        const gui::Vector2f chatPos = chat->getAbsolutePosition();
        // Halfway between the picture's left edge and the chat window, at the window's mid-height.
        const gui::Vector2f left(chatPos.x / 2.f, chatPos.y + chat->getSize().y / 2.f);
        EXPECT_FALSE(near(pixel(left), pixel(beside), 2)) << str(pixel(left));
    }
    GuiManager::get().clear();
    // The local window dies with this test, so the GUI is pointed back at the shared test window.
    GuiManager::get().setRenderWindow(land_support::testWindow());
    Chat::get().resetForTests();
}

} // namespace
