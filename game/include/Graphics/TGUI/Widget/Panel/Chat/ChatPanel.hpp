#pragma once

// The chat window of the base scene: the chat model's messages as a column of cards, polled every two seconds of
// its time updates while it is open, and an input row to post. The row's buttons append link markup (an item
// stack composed in an item creator, the current land, a player-name template); a click on a link or a pseudo
// goes to the world map (closing the chat) or opens the encyclopedia over it.
//
// What the edit box asks for is readChatInput's: a text is posted whole, or it is the moderation command, which
// is never posted; "/moderation <password>" shows every card's delete button at the next rebuild. A refused post
// keeps its text; an accepted one empties the box only when it still holds what was posted. At most one poll or
// post is outstanding; a delete starts even so, and a poll still running is then superseded. One delete at a time:
// a delete button pressed before the last delete's reply does nothing. A poll whose reply cannot be read lets the
// next one go. Markup that would not fit in the box is refused with a toast.
//
// The opener (the base scene) sizes, places and layers it and removes the layer on onClose, which the close
// button, Escape and the world-map links emit. Its requests and child windows are its scope's: once it is closed
// nothing of it runs, except that an accepted post or clear still updates the model and reaches the tutorial.
// Main thread only.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "Graphics/WindowScope.hpp"

#include "Chat/Chat.hpp"
#include "Chat/ChatMarkup.hpp"
#include "Utils/ChatText.hpp"

#include <SFML/System/Time.hpp>
#include <gui/Duration.hpp>
#include <gui/EditBox.hpp>
#include <gui/Label.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

class SceneBase;

class ChatPanel : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<ChatPanel>;

    // The time of updates between two polls.
    static constexpr gui::Duration pollPeriod = std::chrono::milliseconds(2000);
    static constexpr unsigned int maxMessageLength = chat_text::kMaxMessageCodePoints;
    // The input row (a group) and its widgets, by name.
    static constexpr const char* formName = "form";
    static constexpr const char* messageBoxName = "messageBox";
    static constexpr const char* sendName = "sendBtn";
    static constexpr const char* itemName = "itemBtn";
    static constexpr const char* landName = "currLandBtn";
    static constexpr const char* pseudoName = "pseudoBtn";
    // A message card's widgets, by name.
    static constexpr const char* cardPseudoName = "pseudo";
    static constexpr const char* cardDeleteName = "deleteBtn";
    static constexpr const char* cardAgeName = "age";
    static constexpr const char* cardTextName = "message";

    ChatPanel(std::reference_wrapper<SceneBase> scene, const char* typeName = "ChatPanel", bool initRenderer = true);
    ~ChatPanel() override;
    // Sends nothing: the first time update polls.
    static Ptr create(std::reference_wrapper<SceneBase> scene);

    // The children's update, then the poll once a period has gathered (the excess is dropped).
    bool updateTime(gui::Duration elapsed) override;
    // Polls unless a request of the window is outstanding.
    void fetchMessages();
    // Shows the model's messages and marks the newest as seen. A message already shown keeps its card, whose age
    // and delete button are brought up to date; only new or changed messages (a deletion) are parsed and laid out.
    void updateMessages();

    const gui::EditBox::Ptr& getEditBox() const { return m_ebMessage; }
    // A request of the window is outstanding.
    bool isRequesting() const;

private:
    // The requests whose reply replaces the column: a later one supersedes an earlier one.
    static constexpr const char* chatKind = "chat";

    void send();
    void requestDelete(sf::Time timePost);
    void openItemCreator();
    // Appends markup and focuses the box; false, with a toast, when it does not fit.
    bool appendToMessage(const gui::String& text);
    void showSnapshot(Chat::Snapshot& snapshot);
    ChatLinkActions linkActions();
    // A message's card, with the widgets each update sets again.
    struct Card {
        Chat::Message message;
        gui::Widget::Ptr panel;
        gui::Widget::Ptr deleteBtn;
        gui::Label::Ptr pseudo;
        gui::Label::Ptr age;
    };
    Card buildCard(const Chat::Message& message, const ChatLinkActions& actions);

    std::reference_wrapper<SceneBase> m_sc;
    gui::Duration m_bufferTime = pollPeriod;
    // From a delete's press to its reply, read or failed; no other request starts meanwhile, so none supersedes it.
    bool m_deleting = false;
    gui::EditBox::Ptr m_ebMessage;
    // The cards shown, by their message's time of post (the server's key of a message).
    std::map<sf::Int64, Card> m_cards;
    std::unique_ptr<WindowScope> m_scope;
};
