#include "Chat/ChatMarkup.hpp"

#include "Core/LanguageManager.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Base64.hpp"
#include "Utils/ChatText.hpp"
#include "Utils/FunctionToString.hpp"

#include <gui/RichTextLabel.hpp>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>

namespace {

// Green, magenta and blue links, dark enough to read at 4.5 : 1 on the light message card.
const gui::String openBoldTag = "<clickable><color=#006400><b>";
const gui::String closeBoldTag = "</b></color></clickable>";
const gui::String openBracketTag = "<clickable><color=#a000a0><b>[";
const gui::String closeBracketTag = "]</b></color></clickable>";
const gui::String openBraceTag = "<clickable><color=blue><b>{";
const gui::String closeBraceTag = "}</b></color></clickable>";

// std::stoi's reading without its exceptions: white space, an optional sign, digits; the rest is ignored.
std::optional<std::int32_t> readInt(const std::string& piece) {
    const char* p = piece.data();
    const char* end = p + piece.size();
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r'))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || *p < '0' || *p > '9')
        return std::nullopt;
    // Read as a magnitude so that the sign is taken once and INT32_MIN still fits.
    std::int64_t magnitude = 0;
    const auto [last, ec] = std::from_chars(p, end, magnitude);
    if (ec != std::errc())
        return std::nullopt;
    (void)last;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Finds `marker` from `from`, remembering where it stopped occurring: once absent from a position, it is absent
// from every later one, so each marker is searched over the text at most once in all.
class MarkerSearch {
public:
    MarkerSearch(const std::u32string& text, std::u32string marker) : m_text(text), m_marker(std::move(marker)) {}

    std::size_t find(std::size_t from) {
        if (from >= m_absentFrom)
            return std::u32string::npos;
        const std::size_t at = m_text.find(m_marker, from);
        if (at == std::u32string::npos)
            m_absentFrom = from;
        return at;
    }

private:
    const std::u32string& m_text;
    std::u32string m_marker;
    std::size_t m_absentFrom = std::u32string::npos;
};

std::function<void()> doNothing() {
    return [] {};
}

// The action bound to its argument; nothing without an action.
template <class Action, class Arg> std::function<void()> bound(const Action& action, Arg arg) {
    if (!action)
        return doNothing();
    return [action, arg = std::move(arg)] { action(arg); };
}

} // namespace

std::optional<sf::Vector2i> readChatLandLink(const std::string& content) {
    const std::vector<std::string> pieces = split(content, ",");
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<std::int32_t> x = readInt(pieces[0]);
    const std::optional<std::int32_t> y = readInt(pieces[1]);
    if (!x || !y)
        return std::nullopt;
    return sf::Vector2i(*x, *y);
}

std::optional<ItemStack> readChatItemLink(const std::string& content) {
    // The shortest JSON a stack reads from names its four keys, an item id and the values; Base64 gives at most
    // three bytes for four characters.
    constexpr std::string_view shortestStack = R"({"nb":0,"item_type_meta_data":{"item_enum":"X","meta_data":0}})";
    constexpr std::size_t shortestLink = (shortestStack.size() * 4 + 2) / 3;
    if (content.size() < shortestLink)
        return std::nullopt;
    // Base64, JSON and the stack reader each throw their own kind; any of them means no item.
    try {
        return nlohmann::json::parse(base64_decode(content, false)).get<ItemStack>();
    } catch (...) {
        return std::nullopt;
    }
}

std::string chatItemLink(const ItemStack& stack) {
    return "{" + base64_encode(nlohmann::json(stack).dump(), false) + "}";
}

ChatMarkup parseChatMessage(const std::string& message, const ChatLinkActions& actions) {
    const std::u32string text = gui::String(message).toUtf32();
    // What a link's content shows and does.
    using Read = std::function<std::pair<gui::String, std::function<void()>>(const gui::String& content)>;
    struct LinkKind {
        std::u32string opener;
        MarkerSearch closer;
        std::size_t closerSize;
        const gui::String& openTag;
        const gui::String& closeTag;
        Read read;
    };
    // In the order they are tried at each position.
    LinkKind kinds[] = {
        {U"**", MarkerSearch(text, U"**"), 2, openBoldTag, closeBoldTag,
         [&](const gui::String& name) { return std::pair(name, bound(actions.pseudoClick, name.toStdString())); }},
        {U"[", MarkerSearch(text, U"]"), 1, openBracketTag, closeBracketTag,
         [&](const gui::String& content) {
             const std::optional<sf::Vector2i> coo = readChatLandLink(content.toStdString());
             return std::pair(content, coo ? bound(actions.cooClick, *coo) : doNothing());
         }},
        {U"{", MarkerSearch(text, U"}"), 1, openBraceTag, closeBraceTag,
         [&](const gui::String& content) {
             const std::optional<ItemStack> stack = readChatItemLink(content.toStdString());
             if (!stack)
                 return std::pair(gui::String("???"), doNothing());
             return std::pair(gui::String(tr(stack->getIT()->getTypeEnum())), bound(actions.itemClick, *stack));
         }},
    };

    ChatMarkup out;
    gui::String plain;
    std::size_t p = 0;
    while (p < text.size()) {
        if (out.linkFunctions.size() == kMaxChatLinks) {
            plain += text.substr(p);
            break;
        }
        LinkKind* kind = nullptr;
        for (LinkKind& k : kinds)
            if (text.compare(p, k.opener.size(), k.opener) == 0) {
                kind = &k;
                break;
            }
        if (!kind) {
            plain += text[p++];
            continue;
        }
        const std::size_t contentStart = p + kind->opener.size();
        const std::size_t e = kind->closer.find(contentStart);
        if (e == std::u32string::npos) {
            plain += kind->opener;
            p = contentStart;
            continue;
        }
        auto [shown, action] = kind->read(std::u32string(text, contentStart, e - contentStart));
        out.markup +=
            gui::RichTextLabel::escape(plain) + kind->openTag + gui::RichTextLabel::escape(shown) + kind->closeTag;
        plain.clear();
        out.linkFunctions.push_back(std::move(action));
        p = e + kind->closerSize;
    }
    out.markup += gui::RichTextLabel::escape(plain);
    return out;
}

ChatInput readChatInput(const gui::String& text) {
    if (text.empty())
        return {};
    const std::u32string& all = text.toUtf32();
    std::size_t start = 0;
    while (start < all.size() && chat_text::isWhiteSpace(all[start]))
        ++start;
    const std::u32string trimmed = all.substr(start);
    const std::u32string command = chat_text::kModerationCommand;
    if (trimmed.rfind(command, 0) == 0) {
        const std::vector<gui::String> words = gui::String(trimmed).split(U' ');
        if (words[0] == command) {
            if (words.size() >= 3 && words[2] == "clear")
                return {ChatInput::Kind::Clear, words[1].toStdString()};
            if (words.size() == 2)
                return {ChatInput::Kind::ShowDeleteBtns, words[1].toStdString()};
            return {};
        }
        // The command word followed by any other white space, or the end, is never posted either.
        if (trimmed.size() == command.size() || chat_text::isWhiteSpace(trimmed[command.size()]))
            return {};
    }
    return {ChatInput::Kind::Post, {}};
}
