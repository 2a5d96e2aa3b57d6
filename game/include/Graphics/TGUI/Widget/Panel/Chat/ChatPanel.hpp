#pragma once

// The chat window of the base scene: the chat model's messages as a column of cards, polled every two seconds of
// its time updates while it is open, and an input row to post. The row's buttons append link markup (an item
// stack composed in an item creator, the current land, a player-name template); a click on a link or a pseudo
// goes to the world map (closing the chat) or opens the encyclopedia over it.
//
// What the edit box asks for is readChatInput's: a text is posted whole, or it is the moderation command, which
// is never posted; "/moderation <password>" shows every card's delete button at the next rebuild. A refused post
// keeps its text; an accepted one empties the box only when it still holds what was posted. At most one poll or
// post is outstanding; a delete starts even so. A poll whose reply cannot be read lets the next one go.
//
// The opener (the base scene) sizes, places and layers it and removes the layer on onClose, which the close
// button, Escape and the world-map links emit. Its chains are owned by the window: nothing runs once it is gone.
// Main thread only.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include "Chat/Chat.hpp"
#include "Chat/ChatMarkup.hpp"
#include "http/Types.hpp"

#include <SFML/System/Time.hpp>
#include <gui/Duration.hpp>
#include <gui/EditBox.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class SceneBase;

class ChatPanel : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<ChatPanel>;

    // The time of updates between two polls.
    static constexpr gui::Duration pollPeriod = std::chrono::milliseconds(2000);
    static constexpr unsigned int maxMessageLength = 1500;

    ChatPanel(std::reference_wrapper<SceneBase> scene, const char* typeName = "ChatPanel", bool initRenderer = true);
    ~ChatPanel() override;
    // Sends nothing: the first time update polls.
    static Ptr create(std::reference_wrapper<SceneBase> scene);

    // The children's update, then the poll once a period has gathered (the excess is dropped).
    bool updateTime(gui::Duration elapsed) override;
    // Polls unless a request of the window is outstanding.
    void fetchMessages();
    // Rebuilds the column from the model and marks its newest message as seen.
    void updateMessages();

    const gui::EditBox::Ptr& getEditBox() const { return m_ebMessage; }
    bool isRequesting() const { return m_requesting; }

private:
    void send();
    void requestDelete(sf::Time timePost);
    void openItemCreator();
    void appendToMessage(const gui::String& text);
    // The reply to a post (posted holds the text sent) or a clear.
    bool readSendReply(const http::Response& r, std::string_view route, const std::optional<gui::String>& posted);
    ChatLinkActions linkActions();
    gui::Widget::Ptr buildCard(const Chat::Message& message, const ChatLinkActions& actions, bool showDelete);

    std::reference_wrapper<SceneBase> m_sc;
    gui::Duration m_bufferTime = pollPeriod;
    bool m_requesting = false;
    gui::EditBox::Ptr m_ebMessage;
};
