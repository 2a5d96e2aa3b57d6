/*
 * Handles orientations, each a pair of compass cards naming the side a path enters from and the
 * side it leaves by. Rotation counts come from three constant cycles of quarter turns, and
 * neighbour offsets from a single card lookup. The JSON form is the text of getString, and reading
 * it back goes through cardFromChar and buildFromCards, so data is checked before an Orientation
 * is made.
 */
#include "Utils/Orientation.hpp"

#include "Utils/Assert.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <stdexcept>

namespace {
using Cycle = std::array<Orientation, 4>;

// Each member is the previous one turned a quarter turn clockwise; the first follows the last.
constexpr Cycle PACK_90_ORIENTATION_0{Orientation::S_N, Orientation::W_E, Orientation::N_S, Orientation::E_W};
constexpr Cycle PACK_90_ORIENTATION_1{Orientation::E_N, Orientation::S_E, Orientation::W_S, Orientation::N_W};
constexpr Cycle PACK_90_ORIENTATION_2{Orientation::N_E, Orientation::E_S, Orientation::S_W, Orientation::W_N};

// y grows downwards, so north is -1.
sf::Vector2i relativeOffset(Orientation::Card card) {
    switch (card) {
        case Orientation::Card::N:
            return {0, -1};
        case Orientation::Card::S:
            return {0, 1};
        case Orientation::Card::W:
            return {-1, 0};
        case Orientation::Card::E:
            return {1, 0};
    }
    QM_ASSERT(false);
}
} // namespace

Orientation Orientation::buildFromCards(Card from, Card to) {
    QM_ASSERT(from != to);
    return Orientation(from, to);
}

// Counts clockwise quarter turns from this one to the other. W_N to N_E starts at index 3, wraps
// to index 0 and gives 1; S_N to N_S gives 2. No value means that no rotation does it, as between
// a straight piece and a bend.
std::optional<std::uint32_t> Orientation::getNb90Rot(const Orientation& to) const {
    if (*this == to)
        return 0u;
    for (const Cycle* cycle : {&PACK_90_ORIENTATION_0, &PACK_90_ORIENTATION_1, &PACK_90_ORIENTATION_2}) {
        for (std::size_t i = 0; i < cycle->size(); ++i) {
            if ((*cycle)[i] != *this)
                continue;
            for (std::uint32_t k = 1; k <= 3; ++k) {
                if ((*cycle)[(i + k) % 4] == to)
                    return k;
            }
            // The twelve orientations with two different cards each sit in exactly one cycle, so
            // searching the others would find nothing.
            return std::nullopt;
        }
    }
    // Reached when this orientation has two equal cards, which no cycle contains.
    return std::nullopt;
}

sf::Vector2i Orientation::getRelOutput() const {
    if (m_from == m_to)
        QM_ASSERT(false);
    return relativeOffset(m_to);
}

// The offset of the tile on the entry side: S_N gives (0, 1) here and (0, -1) from getRelOutput.
sf::Vector2i Orientation::getRelInput() const {
    if (m_from == m_to)
        QM_ASSERT(false);
    return relativeOffset(m_from);
}

std::string Orientation::getString() const {
    return std::string{getChar(m_from), '_', getChar(m_to)};
}

char Orientation::getChar(Card card) {
    switch (card) {
        case Card::S:
            return 'S';
        case Card::W:
            return 'W';
        case Card::N:
            return 'N';
        case Card::E:
            return 'E';
    }
    QM_ASSERT(false);
}

Orientation::Card Orientation::cardFromChar(char c) {
    switch (c) {
        case 'S':
            return Card::S;
        case 'W':
            return Card::W;
        case 'N':
            return Card::N;
        case 'E':
            return Card::E;
        default:
            throw std::invalid_argument(std::string("Not an orientation card: '") + c + "'");
    }
}

Orientation::Card Orientation::getOppositeCard(Card card) {
    switch (card) {
        case Card::S:
            return Card::N;
        case Card::N:
            return Card::S;
        case Card::W:
            return Card::E;
        case Card::E:
            return Card::W;
    }
    QM_ASSERT(false);
}

// The card that leads from one tile to another in the same row or column: (2, 5) to (2, 6) gives
// S. Equal and diagonal tiles give N, so a caller that must tell them from true north has to test
// for them first.
Orientation::Card Orientation::getCardFromCoos(const sf::Vector2i& from, const sf::Vector2i& to) {
    if (from == to)
        return Card::N;
    if (from.x != to.x && from.y != to.y)
        return Card::N;
    if (from.x == to.x)
        return from.y < to.y ? Card::S : Card::N;
    return from.x < to.x ? Card::E : Card::W;
}

void to_json(nlohmann::json& j, const Orientation& ori) {
    j = ori.getString();
}

void from_json(const nlohmann::json& j, Orientation& ori) {
    // Throws when the JSON value is not a string.
    const auto& s = j.get_ref<const nlohmann::json::string_t&>();
    if (s.size() < 3)
        throw std::invalid_argument("Orientation text too short: \"" + s + "\"");
    // Characters 0 and 2 are read; the separator and anything after the third character are
    // ignored.
    const Orientation::Card from = Orientation::cardFromChar(s[0]);
    const Orientation::Card to = Orientation::cardFromChar(s[2]);
    // Checked here so that bad data throws instead of reaching the assertion in buildFromCards.
    if (from == to)
        throw std::invalid_argument("Orientation with equal cards: \"" + s + "\"");
    ori = Orientation::buildFromCards(from, to);
}
