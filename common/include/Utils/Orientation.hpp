#pragma once

// Which way a placed entity faces: the side things come in (from) and the side they leave (to).
// Cards follow each other clockwise on the screen: S (bottom), W (left), N (top), E (right).

#include <SFML/System/Vector2.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

class Orientation {
public:
    enum Card : std::int32_t { S = 0, W = 1, N = 2, E = 3 };

    Orientation() = default;
    constexpr Orientation(Card from, Card to) : m_from(from), m_to(to) {}

    // Asserts "from != to".
    static Orientation buildFromCards(Card from, Card to);

    Card getFrom() const { return m_from; }
    Card getTo() const { return m_to; }

    // Clockwise quarter turns from this orientation to `to`; empty when they lie in different cycles.
    std::optional<std::uint32_t> getNb90Rot(const Orientation& to) const;

    // Offset of the neighbouring tile on the output (to) side, and on the input (from) side.
    sf::Vector2i getRelOutput() const;
    sf::Vector2i getRelInput() const;

    // "S_N", "E_S", ...
    std::string getString() const;

    static char getChar(Card card);
    // Throws std::invalid_argument for anything but 'S', 'W', 'N', 'E'.
    static Card cardFromChar(char c);
    static Card getOppositeCard(Card card);
    // Side of `from` on which the tile `to` lies; N when equal or not in the same row or column.
    static Card getCardFromCoos(const sf::Vector2i& from, const sf::Vector2i& to);

    bool operator==(const Orientation& other) const = default;

    static const Orientation S_W;
    static const Orientation S_N;
    static const Orientation S_E;
    static const Orientation W_N;
    static const Orientation W_E;
    static const Orientation W_S;
    static const Orientation N_E;
    static const Orientation N_S;
    static const Orientation N_W;
    static const Orientation E_S;
    static const Orientation E_W;
    static const Orientation E_N;

private:
    Card m_from = Card::S;
    Card m_to = Card::N;
};

inline constexpr Orientation Orientation::S_W{Card::S, Card::W};
inline constexpr Orientation Orientation::S_N{Card::S, Card::N};
inline constexpr Orientation Orientation::S_E{Card::S, Card::E};
inline constexpr Orientation Orientation::W_N{Card::W, Card::N};
inline constexpr Orientation Orientation::W_E{Card::W, Card::E};
inline constexpr Orientation Orientation::W_S{Card::W, Card::S};
inline constexpr Orientation Orientation::N_E{Card::N, Card::E};
inline constexpr Orientation Orientation::N_S{Card::N, Card::S};
inline constexpr Orientation Orientation::N_W{Card::N, Card::W};
inline constexpr Orientation Orientation::E_S{Card::E, Card::S};
inline constexpr Orientation Orientation::E_W{Card::E, Card::W};
inline constexpr Orientation Orientation::E_N{Card::E, Card::N};

// JSON form: the text of getString(). Reading throws std::invalid_argument for a bad text.
void to_json(nlohmann::json& j, const Orientation& ori);
void from_json(const nlohmann::json& j, Orientation& ori);
