#pragma once

// The window of the player's successes (achievements): one row per success of the cache `Success`, in the
// cache's order, with its medal, title, description, reward button and, until the reward is received, the
// reward's items as one line of merged tiles without names. A claimable reward button asks the server for the
// reward, refreshes the cache and rebuilds the list.
//
// Input it trusts: the cache only (the cache reads the replies). The list is rebuilt at the end of a chain of
// this window (the fetch that create sends, a claim); a success reported elsewhere meanwhile does not change it.
// While a chain runs the children are disabled; onClose stays enabled, so Escape closes the window at any time.
// A refused or unreadable fetch or claim (logged by the cache) enables the window again with the cache as it
// stands, and shows nothing.
//
// Its chains have no owner: the cache's refill must run even when the window was closed meanwhile; their end
// step holds the window weakly and does nothing once it is gone. The base scene sizes, places and
// layers it and removes its layer on onClose. Main thread only.

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "Network/LinkedRequests.hpp"

#include <memory>
#include <string>

class SuccessPanel : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<SuccessPanel>;

    // What a row shows for a success's state.
    struct RowState {
        TextureGUIEnum medal;
        TextureGUIEnum rewardButton;
        bool claimable;
        bool showsTiles;
    };
    static RowState rowState(bool done, bool rewarded);

    // The frame with its children disabled and an empty list; nothing is sent yet.
    explicit SuccessPanel(const char* typeName = "SuccessPanel", bool initRenderer = true);
    ~SuccessPanel() override;
    // The window with its first fetch sent.
    static Ptr create();

    // Every child; the window itself and its onClose keep their state.
    void setEnabled(bool enabled) override;
    // Rebuilds the list from the cache. Each row is named after its success id and holds "medal", "btnReward",
    // "title", "description" and, while the reward is not received, "rewardTiles".
    void buildGui();

private:
    void claim(const std::string& successId);
    // The chain's end step: enable and rebuild when the window still lives.
    void showAgainAtTheEnd(LinkedRequests& chain);
};
