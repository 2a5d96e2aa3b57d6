// A chat reply, as "/game/get_chat" and the post, clear and delete routes send it: read into the chat's model, then
// each message as the chat window shows it, its markup laid out in the card's label at two widths, and its text in
// the message box. A reply is read whole or not at all (the model stays), the model holds the reply's messages,
// every one unseen, and no card costs the window a link action before a click.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Chat/Chat.hpp"
#include "Chat/ChatMarkup.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"
#include "Network/GameService.hpp"
#include "Network/Reply.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/EditBox.hpp>
#include <gui/Font.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// The chat window's message box: 1 500 characters.
constexpr unsigned int kMessageBoxLength = 1500;

gui::EditBox::Ptr messageBox;
LinkTextLabel::Ptr cardText;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::current_path(build_paths::binaryDir() / "run");
    catalogue_support::loadFixture();
    LanguageManager::loadLanguage("english");
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    messageBox = gui::EditBox::create();
    messageBox->setMaximumCharacters(kMessageBoxLength);
    messageBox->setSize({600, 40});
    cardText = LinkTextLabel::create();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Chat& chat = Chat::get();
    chat.resetForTests();
    // A model from an earlier reply, which a reply that does not read leaves as it is.
    Chat::Message earlier;
    earlier.pseudo = "Earlier";
    earlier.message = "kept";
    chat.apply({sf::seconds(1), {earlier}});

    Reply::Body body;
    bool read = false;
    Chat::Snapshot snapshot;
    try {
        body = Reply::classify(text);
        read = Reply::guard(GameService::kGetChat, [&] { snapshot = Chat::readReply(body); });
        fuzz::require(chat.updateFromReply(body, GameService::kGetChat) == read, "the model takes what reads");
    } catch (...) {
        fuzz::fail("a chat reply threw past the reply guard");
    }
    if (!read) {
        fuzz::require(chat.getMessages().size() == 1 && chat.getMessages().front().message == "kept",
                      "a reply that does not read changes nothing");
        return 0;
    }
    fuzz::require(chat.getMessages().size() == snapshot.messages.size() && chat.getServerTime() == snapshot.serverTime,
                  "the model is the reply's");
    fuzz::require(chat.getNbUnseenMsg(std::nullopt) == snapshot.messages.size(), "every message unseen at first");

    int calls = 0;
    const ChatLinkActions actions{[&](const std::string&) { ++calls; }, [&](sf::Vector2i) { ++calls; },
                                  [&](const ItemStack&) { ++calls; }};
    for (const Chat::Message& message : chat.getMessages()) {
        if (message.deleted)
            continue;
        ChatMarkup markup;
        try {
            markup = parseChatMessage(message.message, actions);
        } catch (...) {
            fuzz::fail("a message threw out of the chat markup");
        }
        cardText->setText(markup.markup);
        for (const float width : {400.f, 80.f})
            cardText->setMaximumTextWidth(width);
        fuzz::require(cardText->getLinkBoxes().size() <= markup.linkFunctions.size(), "no link box without its link");
        messageBox->setText(gui::String(message.message));
        fuzz::require(messageBox->getText().length() <= kMessageBoxLength, "the message box keeps its length");
    }
    fuzz::require(calls == 0, "no link acts before a click");
    return 0;
}
