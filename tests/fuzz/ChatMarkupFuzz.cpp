// A chat message as another player posted it, turned into the chat window's markup, and the same text read as
// the edit box's input. Nothing throws, a message brings no picture and no tag of its own, each clickable has
// one action that calls at most one link action, text without link marks shows as typed, and an input that
// would post begins with no moderation command.

#include "FuzzSupport.hpp"
#include "RichTextParsing.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Chat/ChatMarkup.hpp"
#include "Core/LanguageManager.hpp"
#include "Utils/ChatText.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/Font.hpp>
#include <gui/RichTextLabel.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::current_path(build_paths::binaryDir() / "run");
    catalogue_support::loadFixture();
    LanguageManager::loadLanguage("english");
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const gui::String text(bytes);

    int calls = 0;
    const ChatLinkActions actions{[&](const std::string&) { ++calls; }, [&](sf::Vector2i) { ++calls; },
                                  [&](const ItemStack&) { ++calls; }};
    ChatMarkup chat;
    try {
        chat = parseChatMessage(text.toStdString(), actions);
        for (const auto& link : chat.linkFunctions) {
            const int before = calls;
            link();
            fuzz::require(calls - before <= 1, "a clickable calls at most one link action");
        }
    } catch (...) {
        fuzz::fail("a message threw out of the chat markup");
    }

    const std::string markup = chat.markup.toStdString();
    fuzz::require(fuzz::occurrences(markup, "<clickable>") == chat.linkFunctions.size(), "one action per clickable");
    fuzz::require(fuzz::occurrences(markup, "<img") == 0, "a message brings no picture");
    fuzz::ParsingLabel parser;
    fuzz::require(parser.parse(chat.markup).images == 0, "the markup shows no picture");
    if (bytes.find_first_of("*[{") == std::string::npos) {
        fuzz::require(chat.linkFunctions.empty(), "no link without its marks");
        fuzz::require(fuzz::withoutLineBreaks(parser.parse(chat.markup).text) ==
                          fuzz::withoutLineBreaks(text.toUtf32()),
                      "text without link marks shows as typed");
    }

    ChatInput input;
    try {
        input = readChatInput(text);
    } catch (...) {
        fuzz::fail("an input threw out of the input rule");
    }
    if (input.kind == ChatInput::Kind::Post) {
        const std::u32string& all = text.toUtf32();
        std::size_t start = 0;
        while (start < all.size() && chat_text::isWhiteSpace(all[start]))
            ++start;
        const std::u32string command = chat_text::kModerationCommand;
        const bool commandFirst =
            all.compare(start, command.size(), command) == 0 &&
            (start + command.size() == all.size() || chat_text::isWhiteSpace(all[start + command.size()]));
        fuzz::require(!commandFirst, "a moderation command is never posted");
    }
    return 0;
}
