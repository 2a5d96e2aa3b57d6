#pragma once

// Provisional: replaced by the leaderboards.
// The window's frame and title only.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

class SceneBase;

class LeaderBoards : public TitledPanel {
public:
    using Ptr = std::shared_ptr<LeaderBoards>;

    LeaderBoards();
    static Ptr create(SceneBase& scene);
};
