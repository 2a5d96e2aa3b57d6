#pragma once

// Provisional: replaced by the chat.
// The window's frame and title only.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

class SceneBase;

class ChatPanel : public TitledPanel {
public:
    using Ptr = std::shared_ptr<ChatPanel>;

    ChatPanel();
    static Ptr create(SceneBase& scene);
};
