// The leaderboards window drawn with the real pictures into build/snapshots/leaderboards.png for reviewers: the
// "Profit" tab with the podium names, a negative value and a long one; probes of the background beside the window,
// an empty area of the window ("Panel" under its scroll area) and of a row ("PanelDarkRound").
#include "../BoardsSupport.hpp"

#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameService.hpp"

#include <gtest/gtest.h>

namespace {

using client_support::reply;
using namespace social_test;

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

} // namespace
