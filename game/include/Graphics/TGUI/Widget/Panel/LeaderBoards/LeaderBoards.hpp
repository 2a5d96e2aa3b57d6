#pragma once

// The window of the server's three leaderboards: the tabs "Profit", "Best seller" and "Best buyer", each one
// ranking as the server computes it, shown in the order received (the first three pseudos in gold, silver and
// bronze). The window keeps nothing: every tab selection asks the server again, and creating the window asks for
// "Profit". A row click shows the scene's world map (opening its screen when closed), runs its land search for
// that pseudo and emits onClose.
//
// Input it trusts: none of the reply. "leaders" is read entry by entry ([text, signed 64-bit] each) and reading
// stops at the first bad entry, keeping the rows before it; a body that is not JSON or has no "leaders" array
// gives no row. While a request runs, the window's onClose and every child are disabled (Escape, the close
// button and the tabs do nothing); the end of the request enables them, whatever the reply held.
//
// Its children by name: the tabs "tabsLeaderBoards" and the scroll list "listLeaders", whose row panels hold the
// labels "name" and "value". Its requests are its scope's. The opener (the base scene's HUD, the world-map
// screen) sizes, places and layers it and removes its layer on onClose. Main thread only.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/WindowScope.hpp"
#include "Network/Reply.hpp"

#include <gui/String.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SceneBase;

class LeaderBoards : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<LeaderBoards>;

    // One row of a board.
    struct Leader {
        std::string pseudo;
        std::int64_t value = 0;
        bool operator==(const Leader&) const = default;
    };

    // The layout with the tab handler connected; nothing is sent yet.
    LeaderBoards(std::reference_wrapper<SceneBase> scene, const char* typeName = "LeaderBoards",
                 bool initRenderer = true);
    ~LeaderBoards() override;
    // The window, once owned, with the "Profit" tab selected and its request sent.
    static Ptr create(std::reference_wrapper<SceneBase> scene);

    // onClose first, then every child; the window itself keeps its state.
    void setEnabled(bool enabled) override;

    // The rows of a board reply, up to the first entry that is not [text, integer] and at most kMaxLeaders
    // (Utils/InputBounds.hpp); an unusable reply or entry is logged against `route`.
    static std::vector<Leader> readLeaders(std::string_view route, const std::string& body);
    static std::vector<Leader> readLeaders(std::string_view route, const Reply::Body& body);

private:
    void tabSelected(const gui::String& text);
    void showLeaders(const std::vector<Leader>& leaders);
    void rowClicked(const std::string& pseudo);

    SceneBase& m_sc;
    std::unique_ptr<WindowScope> m_scope;
};
