/*
 * Shows the chat as a scrolling column of message cards above a form for writing. updateTime polls
 * the server through m_scope; a reply goes into the shared Chat object, and updateMessages redraws
 * the cards from there, not from the reply itself. The text in the message box has several uses:
 * readChatInput decides whether it is a post, a request to clear the chat or the password that
 * reveals the delete buttons. Panels must come from create, which supplies the scope that requests
 * and child windows need.
 */
#include "Graphics/TGUI/Widget/Panel/Chat/ChatPanel.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"
#include "Graphics/WindowScope.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/TextId.h"
#include "Utils/TimeArithmetic.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <string>
#include <vector>

namespace {

ComboButton::Ptr pictureButton(TextureGUIEnum texture, bool isBackground = false) {
    return ComboButton::create(isBackground, texture, 0.07f, {0.f, 0.f});
}

// A card's top row holds the pseudo, its age and the delete button in the corner, 2 % of the card's width apart:
// a pseudo of any length is cut with "…" to the room the others leave.
void fitCardHeader(gui::Label& pseudo, const gui::Label& age, const gui::String& text, float cardWidth) {
    // A card without a width cannot be fitted yet; its onSizeChange handler calls this again once
    // it has one.
    if (cardWidth <= 0)
        return;
    // Four gaps of 2 % and the button's 5 % leave 87 %. On a card 500 wide with an age 60 wide,
    // the pseudo gets 435 - 60 = 375.
    const float room = cardWidth * (1.f - 4 * 0.02f - 0.05f) - age.getSize().x;
    // The floor keeps the width positive when a long age takes all the room.
    pseudo.setTextElided(text, std::max(room, 1.f));
}

} // namespace

ChatPanel::ChatPanel(std::reference_wrapper<SceneBase> scene, const char* typeName, bool initRenderer)
    : TitleScrollPanel(tr("Chat"), typeName, initRenderer), m_sc(scene) {
    // The 22 % kept free hold the form, which takes the last 20 %, and a small gap above it.
    m_sp->setSize({"100%", gui::Layout("100%") - gui::bindHeight(m_title) - m_margin * 2 - gui::Layout("22%")});
    // The cards wrap to the column's width.
    m_sp->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);

    auto groupForm = gui::Group::create({"100%", "20%"});
    groupForm->setPosition({0, "80%"});

    m_ebMessage = gui::EditBox::create();
    m_ebMessage->setRenderer(GuiManager::get().getTheme().getRenderer("EditBox"));
    m_ebMessage->setDefaultText(tr("Message") + "...");
    m_ebMessage->setMaximumCharacters(maxMessageLength);
    m_ebMessage->setSize({"88%", "48%"});
    m_ebMessage->setPosition({"1%", "1%"});

    auto sendBtn = pictureButton(TextureGUIEnum::SEND);
    sendBtn->setSize({"8%", "48%"});
    sendBtn->setPosition({"91%", "1%"});

    auto itemBtn = pictureButton(TextureGUIEnum::EDIT_ITEM);
    itemBtn->setSize({"10%", "48%"});
    itemBtn->setPosition({"1%", "51%"});

    auto currLandBtn = pictureButton(TextureGUIEnum::HEXA_COO);
    currLandBtn->setSize({"10%", "48%"});
    currLandBtn->setPosition({gui::bindRight(itemBtn) + gui::Layout("1%"), "51%"});

    auto pseudoBtn = pictureButton(TextureGUIEnum::PERSON);
    pseudoBtn->setSize({"10%", "48%"});
    pseudoBtn->setPosition({gui::bindRight(currLandBtn) + gui::Layout("1%"), "51%"});

    groupForm->add(m_ebMessage, messageBoxName);
    groupForm->add(sendBtn, sendName);
    groupForm->add(itemBtn, itemName);
    groupForm->add(currLandBtn, landName);
    groupForm->add(pseudoBtn, pseudoName);
    add(groupForm, formName);

    m_ebMessage->setFocused(true);
    // Return goes through the button's click, so both ways of sending share one handler.
    m_ebMessage->onReturnKeyPress.connect([sendBtn] { sendBtn->onClick.emit(sendBtn.get(), gui::Vector2f(0.f, 0.f)); });
    // The row's handlers live inside the window.
    sendBtn->onClick.connect([this] { send(); });
    itemBtn->onClick.connect([this] { openItemCreator(); });
    currLandBtn->onClick.connect([this] {
        const sf::Vector2i coo = m_sc.get().getCooWorldMap();
        // For the land at 3, -7 this appends "[3,-7]".
        appendToMessage("[" + std::to_string(coo.x) + "," + std::to_string(coo.y) + "]");
    });
    pseudoBtn->onClick.connect([this] { appendToMessage("**pseudo**"); });
}

ChatPanel::~ChatPanel() = default;

ChatPanel::Ptr ChatPanel::create(std::reference_wrapper<SceneBase> scene) {
    // The scope needs a shared pointer to the panel, which does not exist yet inside the
    // constructor, so it is attached afterwards.
    auto panel = std::make_shared<ChatPanel>(scene);
    // Polls run while the player types: busy marks nothing. A post outlives the window in the scene, so the
    // tutorial hears of it.
    panel->m_scope = std::make_unique<WindowScope>(panel, panel->onClose, scene.get().weak_from_this(),
                                                   WindowScope::BusyStyle{.disable = false});
    return panel;
}

bool ChatPanel::isRequesting() const {
    // Before create has attached the scope, the panel counts as idle.
    return m_scope && m_scope->busy();
}

bool ChatPanel::updateTime(gui::Duration elapsed) {
    // The children first: the caret blinks and the icons play.
    const bool changed = TitleScrollPanel::updateTime(elapsed);
    m_bufferTime += elapsed;
    if (m_bufferTime < pollPeriod)
        return changed;
    // Set to zero rather than reduced by a period, so one long frame covering several periods
    // leads to one poll, not a burst of them.
    m_bufferTime = gui::Duration();
    fetchMessages();
    return true;
}

void ChatPanel::fetchMessages() {
    // A poll that falls due during another request is skipped, not queued.
    if (isRequesting())
        return;
    // A poll that cannot be read is logged only; the next one goes a period later.
    m_scope->ask<Chat::Snapshot>({.route = GameService::kGetChat,
                                  .send = GameService::getChat,
                                  .read = Chat::readReply,
                                  .done = [this](Chat::Snapshot& snapshot) { showSnapshot(snapshot); },
                                  .failure = WindowScope::Failure::LogOnly,
                                  .kind = chatKind});
}

void ChatPanel::showSnapshot(Chat::Snapshot& snapshot) {
    // Must come before updateMessages, which reads the messages back from Chat.
    Chat::get().apply(std::move(snapshot));
    updateMessages();
}

// Appends the whole text or nothing. With 10 characters left, a text of 10 fits, while one of 11
// is refused with a toast and the box stays unchanged. The result tells the caller which it was.
bool ChatPanel::appendToMessage(const gui::String& text) {
    // Cut at the box's capacity, a link would be posted broken, as plain text.
    if (m_ebMessage->getText().length() + text.length() > maxMessageLength) {
        Reply::toastError(tr(QM_TEXT_ID("The link does not fit in the message")));
        return false;
    }
    m_ebMessage->setText(m_ebMessage->getText() + text);
    m_ebMessage->setFocused(true);
    return true;
}

void ChatPanel::openItemCreator() {
    auto creator = ItemCreator::create();
    // Connected before the scope's closing handlers: the link is added, then the creator closes.
    creator->onConfirm.connect([this](const ItemStack& stack) { appendToMessage(chatItemLink(stack)); });
    m_scope->open(creator, WindowKind::ItemPicker);
}

void ChatPanel::send() {
    if (isRequesting())
        return;
    const gui::String text = m_ebMessage->getText();
    const ChatInput input = readChatInput(text);
    // Filled for a post only, so that clearing the chat leaves the box as it is.
    std::optional<gui::String> posted;
    std::string_view route;
    std::function<http::PendingResponse()> request;
    switch (input.kind) {
        case ChatInput::Kind::Post:
            posted = text;
            route = GameService::kPostChatMessage;
            // The message is captured by value, so typing on does not alter what is sent.
            request = [message = text.toStdString()] { return GameService::postChatMessage(message); };
            break;
        case ChatInput::Kind::Clear:
            route = GameService::kClearChat;
            request = [password = input.password] { return GameService::requestClearChat(password); };
            break;
        case ChatInput::Kind::Nothing:
        case ChatInput::Kind::ShowDeleteBtns:
            // Neither kind sends anything. For ShowDeleteBtns the text simply stays in the box,
            // where updateMessages and requestDelete read it.
            return;
    }
    // The server keeps a post: the tutorial hears of it even once the window is closed.
    m_scope->ask<Chat::Snapshot>({.route = route,
                                  .send = std::move(request),
                                  .read = Chat::readReply,
                                  .done =
                                      [this, posted](Chat::Snapshot&) {
                                          // The next poll comes a full period later.
                                          m_bufferTime = gui::Duration();
                                          // The player may have typed on meanwhile.
                                          if (posted && m_ebMessage->getText() == *posted)
                                              m_ebMessage->setText("");
                                          // Redraws from Chat, which the effects handler below
                                          // fills; the snapshot passed here is therefore left
                                          // unused.
                                          updateMessages();
                                      },
                                  .effects =
                                      [](Chat::Snapshot& snapshot) {
                                          // Captures nothing of the panel, so it can run after the
                                          // window is gone.
                                          Chat::get().apply(std::move(snapshot));
                                          Tutorial::get().receiveAction(TutorialAction::ChatMessageSent);
                                      },
                                  .action = true});
}

void ChatPanel::requestDelete(sf::Time timePost) {
    // Lets one deletion run at a time; both the done and the failed handler lift the block.
    if (m_deleting)
        return;
    // The password is read again at the click, since the box may have changed after the buttons
    // were shown.
    const ChatInput input = readChatInput(m_ebMessage->getText());
    if (input.kind != ChatInput::Kind::ShowDeleteBtns) {
        Reply::toastError(tr("You need a password"));
        return;
    }
    // Starts even while another request runs; a poll in flight is superseded by it.
    m_scope->ask<Chat::Snapshot>(
        {.route = GameService::kDeleteChatMessage,
         .send = [timePost, password = input.password] { return GameService::deleteChatMessage(timePost, password); },
         .read = Chat::readReply,
         .done =
             [this](Chat::Snapshot& snapshot) {
                 m_deleting = false;
                 showSnapshot(snapshot);
             },
         .kind = chatKind,
         .failed = [this](const Reply::Body&) { m_deleting = false; }});
    m_deleting = true;
}

ChatLinkActions ChatPanel::linkActions() {
    // The cards' labels hold these; the window is held weakly, so a label kept elsewhere keeps nothing alive.
    const std::weak_ptr<ChatPanel> weak = cast<ChatPanel>();
    // Shared path of the links that lead to the world map: enable the map, act on it, then close
    // the chat. The locked pointer keeps the panel alive until the closing handlers have returned.
    const auto toWorldMap = [weak](const std::function<void(WorldMap&)>& act) {
        const std::shared_ptr<ChatPanel> panel = weak.lock();
        if (!panel)
            return;
        SceneBase& scene = panel->m_sc.get();
        WorldMap& worldMap = scene.getWorldMap();
        worldMap.setEnabled(true, &scene);
        act(worldMap);
        panel->onClose.emit(panel.get());
    };
    ChatLinkActions actions;
    actions.pseudoClick = [toWorldMap](const std::string& pseudo) {
        // Capturing by reference is fine here, because toWorldMap calls the function before it
        // returns.
        toWorldMap([&](WorldMap& worldMap) { worldMap.setFilterLands(pseudo); });
    };
    actions.cooClick = [toWorldMap](sf::Vector2i coo) {
        toWorldMap([&](WorldMap& worldMap) { worldMap.goToPos(coo); });
    };
    // Unlike the two links above, this one leaves the chat open.
    actions.itemClick = [weak](const ItemStack& stack) {
        const std::shared_ptr<ChatPanel> panel = weak.lock();
        if (!panel)
            return;
        auto encyclopedia = Encyclopedia::create({}, true);
        encyclopedia->loadRoute(Encyclopedia::getRouteFor(stack));
        // Beside the chat, as a side window.
        panel->m_scope->open(encyclopedia, WindowKind::SideWindow);
    };
    return actions;
}

// Builds the widgets of one message; updateMessages later sets what changes between refreshes: the
// age, the place and whether the delete button shows. Sizes are bound to the card's width, so the
// content follows when the column is resized.
ChatPanel::Card ChatPanel::buildCard(const Chat::Message& message, const ChatLinkActions& actions) {
    gui::Theme& theme = GuiManager::get().getTheme();
    auto card = gui::Panel::create();
    card->setRenderer(theme.getRenderer("PanelVeryRound"));
    card->setWidth("70%");
    const gui::Layout margin = gui::bindWidth(card) * 0.02f;

    // Plain text: a pseudo is never markup.
    auto pseudoLabel = gui::Label::create(message.pseudo);
    // A dark green, as the player links: (0, 150, 0) reads at 3 : 1 only on the light card.
    pseudoLabel->getRenderer()->setTextColor({0, 100, 0, 255});
    pseudoLabel->getRenderer()->setTextStyle(gui::TextStyle::Bold);
    pseudoLabel->setPosition({margin, margin});
    pseudoLabel->onClick.connect([click = actions.pseudoClick, pseudo = message.pseudo] { click(pseudo); });

    auto deleteBtn = pictureButton(TextureGUIEnum::REMOVE_BTN, true);
    // The height is bound to the button's own width, which keeps it square.
    deleteBtn->setSize({gui::bindWidth(card) * 0.05f, gui::bindWidth(deleteBtn)});
    // Puts the origin at the top right corner, so the position below gives the button's right
    // edge.
    deleteBtn->setOrigin(1.f, 0.f);
    deleteBtn->setPosition({gui::bindWidth(card) - margin, margin});
    // A deleted message gets no handler, and updateMessages hides its button as well.
    if (!message.deleted)
        deleteBtn->onClick.connect([this, timePost = message.timePost] { requestDelete(timePost); });

    auto timeLabel = gui::Label::create();
    timeLabel->getRenderer()->setTextColor({50, 50, 50, 255});
    // Bound to the pseudo's right edge, so the age moves along when fitCardHeader shortens the
    // pseudo.
    timeLabel->setPosition({gui::bindRight(pseudoLabel) + margin, margin});

    auto msgLabel = LinkTextLabel::create();
    msgLabel->setRenderer(theme.getRenderer("LabelBlack"));
    msgLabel->setPosition({margin, gui::bindBottom(pseudoLabel) + margin});
    if (message.deleted) {
        // The label reads markup, so the translated text is escaped before it is put between tags.
        msgLabel->setText("<i>" + LinkTextLabel::escape(tr("Message deleted")) + "</i>");
    } else {
        ChatMarkup parsed = parseChatMessage(message.message, actions);
        msgLabel->setText(parsed.markup);
        // The label reports a link by its index, which selects the function stored at the same
        // place. With two links, 0 and 1 run and any higher index is ignored.
        msgLabel->onLinkClick.connect([fns = std::move(parsed.linkFunctions)](unsigned index) {
            if (index < fns.size())
                fns[index]();
        });
    }
    // Plain pointers are enough: the labels become children of the card whose signal holds this
    // handler.
    card->onSizeChange.connect([label = msgLabel.get(), pseudo = pseudoLabel.get(), age = timeLabel.get(),
                                text = gui::String(message.pseudo)](gui::Vector2f size) {
        // The full width less a 2 % margin on both sides: a card 500 wide wraps its text at 480.
        label->setMaximumTextWidth(size.x * 0.96f);
        fitCardHeader(*pseudo, *age, text, size.x);
    });
    // Follows the wrapped text. The new height triggers onSizeChange again, but with the same
    // width, so the wrapping settles.
    card->setHeight(gui::bindBottom(msgLabel) + margin);

    card->add(pseudoLabel, cardPseudoName);
    card->add(deleteBtn, cardDeleteName);
    card->add(timeLabel, cardAgeName);
    card->add(msgLabel, cardTextName);
    return {message, card, deleteBtn, pseudoLabel, timeLabel};
}

// Rebuilds the column in message order, reusing the card of a message that has not changed, so
// unchanged text is not parsed again. Reused cards still get a new age, position and delete button
// state.
void ChatPanel::updateMessages() {
    const std::vector<Chat::Message>& messages = Chat::get().getMessages();
    // An open chat marks everything it shows as seen.
    if (!messages.empty())
        Settings::get().setTimeLastChatMessageSeen(messages.back().timePost);

    // Read before the widgets are removed, because emptying the panel changes the scrollbar.
    const unsigned int saveScrollValue = m_sp->getVerticalScrollbarValue();
    const bool wasBottom = saveScrollValue == m_sp->getVerticalScrollbarMaxValue();
    m_sp->removeAllWidgets();

    const bool showDelete = readChatInput(m_ebMessage->getText()).kind == ChatInput::Kind::ShowDeleteBtns;
    const ChatLinkActions actions = linkActions();
    const std::uint64_t ownId = GameClient::get()->getId();
    // The time is not compared here, since the lookup by key has already matched it. A message
    // that was deleted meanwhile differs in its flag and gets a new card.
    const auto same = [](const Chat::Message& a, const Chat::Message& b) {
        return a.idOwner == b.idOwner && a.pseudo == b.pseudo && a.message == b.message && a.deleted == b.deleted;
    };
    std::map<sf::Int64, Card> shown;
    gui::Widget::Ptr previous;
    for (const Chat::Message& message : messages) {
        const sf::Int64 key = message.timePost.asMicroseconds();
        Card card;
        // A card serves one message: a second message of the same time gets its own.
        if (const auto kept = m_cards.find(key); kept != m_cards.end() && same(kept->second.message, message)) {
            card = std::move(kept->second);
            m_cards.erase(kept);
        } else {
            card = buildCard(message, actions);
        }
        card.age->setText(timeToStringBigger(saturatingSub(Chat::get().getServerTime(), message.timePost)));
        // Has to follow the new age text, whose width decides how much room the pseudo has. "9"
        // turning into "10" already takes some of it.
        fitCardHeader(*card.pseudo, *card.age, message.pseudo, card.panel->getSize().x);
        card.deleteBtn->setVisible(showDelete && !message.deleted);
        const gui::Layout margin = gui::bindWidth(card.panel) * 0.02f;
        // Own messages sit on the right: starting at 28 % and 70 % wide, they end at 98 % of the
        // column. The others start at the left margin.
        card.panel->setPosition({message.idOwner == ownId ? gui::Layout("28%") : margin,
                                 previous ? gui::bindBottom(previous) + margin : margin});
        m_sp->add(card.panel, "");
        previous = card.panel;
        // If two messages share a time, the first card keeps the key. The second still shows in
        // the panel but is built anew at the next refresh.
        shown.try_emplace(key, std::move(card));
    }
    // Cards left in the old map belong to messages that are gone or have changed; they are dropped
    // here.
    m_cards = std::move(shown);
    // The maximum is read after the cards are added. A reader at the bottom, say 400 of 400,
    // follows to a new maximum of 460, while one at 150 stays at 150.
    m_sp->setVerticalScrollbarValue(wasBottom ? m_sp->getVerticalScrollbarMaxValue() : saveScrollValue);
}
