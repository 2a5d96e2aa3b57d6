// The successes window drawn with the real pictures into build/snapshots/successes.png for reviewers: one row per
// state, the achieved one's reward of two stacks of one item merged into one tile; probes of the background, the
// window's and a row's colours, and the medal's own colour read from its picture.
#include "../BoardsSupport.hpp"

#include "Core/Success.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Success/SuccessPanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameService.hpp"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace {

using client_support::reply;
using namespace social_test;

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
