#pragma once

// The white space that may stand before a chat command: the client and the server skip the same set, so
// a command the client recognises is the one the server refuses to post. And the bounds of the chat both keep.

namespace chat_text {

// The ASCII blanks (space, tab, line feed, carriage return, vertical tab, form feed) and the Unicode space
// separators (no-break space included).
constexpr bool isWhiteSpace(char32_t c) {
    switch (c) {
        case U' ':
        case U'\t':
        case U'\n':
        case U'\r':
        case U'\v':
        case U'\f':
        case U'\u00A0':
        case U'\u1680':
        case U'\u202F':
        case U'\u205F':
        case U'\u3000':
            return true;
        default:
            return c >= U'\u2000' && c <= U'\u200A';
    }
}

// The command word that is never posted.
inline constexpr char32_t kModerationCommand[] = U"/moderation";

// The longest message the server posts, in code points, and the most messages a chat reply holds (the newest):
// the client reads no reply past them.
inline constexpr unsigned kMaxMessageCodePoints = 1500;
inline constexpr unsigned kMessagesPerReply = 30;

} // namespace chat_text
