// Provisional: replaced by the chat.
#include "Graphics/TGUI/Widget/Panel/Chat/ChatPanel.hpp"

#include "Core/LanguageManager.hpp"

ChatPanel::ChatPanel() : TitledPanel("ChatPanel", tr("Chat")) {}

ChatPanel::Ptr ChatPanel::create(SceneBase& scene) {
    (void)scene;
    return std::make_shared<ChatPanel>();
}
