#pragma once

// The chat's own markup inside a message text, and what the chat window does with the edit box's text.
//
// Markup: "**name**" is a player link (green), "[x,y]" a land link (magenta, shown as typed), "{Base64 of an item
// stack's compact JSON}" an item link (blue, "{" + the item's translated name + "}"). parseChatMessage turns a
// raw message into the markup of a LinkTextLabel, one bold clickable per link, and one action per clickable in
// text order. The message comes from other players: every piece of it goes into the markup escaped, so typed
// tags, pictures and entities are shown as typed, and a link whose content does not read shows as its clickable
// ("{???}" for an item) doing nothing. Nothing in a message can throw out of it, and it reads the text in one
// linear pass. A message makes at most kMaxChatLinks links: past them, the rest shows as typed, so one message's
// markup is at most a few times its text.
//
// Input: readChatInput decides what the edit box's text asks for; the moderation command is recognised after
// leading white space (the local server skips the same), so the command is never posted. Main thread only (tr, the
// catalogue).

#include "Item/ItemStack.hpp"

#include <SFML/System/Vector2.hpp>
#include <gui/String.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ChatLinkActions {
    std::function<void(const std::string& pseudo)> pseudoClick;
    std::function<void(sf::Vector2i cooLand)> cooClick;
    std::function<void(const ItemStack& stack)> itemClick;
};

struct ChatMarkup {
    gui::String markup;
    // One per clickable of markup, in text order; bound to their content, or doing nothing.
    std::vector<std::function<void()>> linkFunctions;
};

inline constexpr std::size_t kMaxChatLinks = 32;

ChatMarkup parseChatMessage(const std::string& message, const ChatLinkActions& actions);

// A land link's content: two pieces split at ",", each read as std::stoi reads it and fitting 32 bits.
std::optional<sf::Vector2i> readChatLandLink(const std::string& content);
// An item link's content: Base64 of an item stack whose item the catalogue holds. A content too short to hold a
// stack is refused before any decoding.
std::optional<ItemStack> readChatItemLink(const std::string& content);
// The item link of a stack, braces included, as the item button writes it.
std::string chatItemLink(const ItemStack& stack);

struct ChatInput {
    enum class Kind {
        Nothing,        // nothing is sent and the text stays
        Post,           // the text is posted whole, as typed
        Clear,          // "/moderation <password> clear ..."
        ShowDeleteBtns, // exactly "/moderation <password>": the cards' delete buttons show
    };
    Kind kind = Kind::Nothing;
    std::string password; // Clear and ShowDeleteBtns
};

ChatInput readChatInput(const gui::String& text);
