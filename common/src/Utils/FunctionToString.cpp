/*
 * Formats times and vectors as short texts and splits strings. Both time functions break the time
 * down with splitUnits and put the sign in front of the result; timeToStringAll shows the smaller
 * units too, timeToStringBigger only the largest one.
 */
#include "Utils/FunctionToString.hpp"

#include <cstdint>

namespace {
// The hours, minutes and seconds are parts of one time, whereas absolute and the two conversions
// from it cover the whole.
struct Units {
    bool negative;
    // Microseconds: every 64-bit time has its magnitude here, the most negative one included.
    std::uint64_t absolute;
    std::uint64_t hours;
    std::uint64_t minutes;
    std::uint64_t seconds;

    std::string prefix() const { return negative ? "-" : ""; }
    std::string milliseconds() const { return std::to_string(absolute / 1000); }
    float asSeconds() const { return static_cast<float>(absolute) / 1000000.f; }
};

Units splitUnits(const sf::Time& time) {
    Units u{};
    const std::int64_t us = time.asMicroseconds();
    u.negative = us < 0;
    // Negated as unsigned, because the most negative 64-bit value has no positive signed
    // counterpart and negating it would overflow.
    u.absolute = u.negative ? std::uint64_t{0} - static_cast<std::uint64_t>(us) : static_cast<std::uint64_t>(us);
    // 3,725,000,000 microseconds are 3725 seconds, which gives 1 hour, 2 minutes and 5 seconds.
    const std::uint64_t wholeSeconds = u.absolute / 1'000'000;
    u.hours = wholeSeconds / 3600;
    u.minutes = (wholeSeconds % 3600) / 60;
    u.seconds = wholeSeconds % 60;
    return u;
}

// Appended piece by piece: "[" + std::string makes GCC 12 at -O3 warn (-Wrestrict) about an overlap
// that cannot happen.
std::string bracketed(const std::string& x, const std::string& y) {
    std::string text;
    // The 4 covers the two brackets, the comma and the space.
    text.reserve(x.size() + y.size() + 4);
    text += '[';
    text += x;
    text += ", ";
    text += y;
    text += ']';
    return text;
}
} // namespace

std::string timeToStringAll(const sf::Time& time) {
    if (time == sf::Time::Zero)
        return "0ms";
    const Units u = splitUnits(time);
    if (u.hours > 0)
        return u.prefix() + std::to_string(u.hours) + "h " + std::to_string(u.minutes) + "m " +
               std::to_string(u.seconds) + "s";
    if (u.minutes > 0)
        return u.prefix() + std::to_string(u.minutes) + "m " + std::to_string(u.seconds) + "s";
    // No unit above was reached, so absolute / 1000 is the whole time, below 1000.
    if (u.seconds == 0)
        return u.prefix() + u.milliseconds() + "ms";
    if (u.seconds > 9)
        return u.prefix() + std::to_string(u.seconds) + "s";
    // From 1 to below 10 seconds a fraction is shown, so asSeconds supplies the unrounded time
    // instead of the whole seconds.
    return u.prefix() + to_string_with_precision(u.asSeconds(), 2) + "s";
}

std::string timeToStringBigger(const sf::Time& time) {
    if (time == sf::Time::Zero)
        return "0ms";
    // Smaller units are cut off, not rounded: 119 seconds give "1m".
    const Units u = splitUnits(time);
    if (u.hours > 0)
        return u.prefix() + std::to_string(u.hours) + "h";
    if (u.minutes > 0)
        return u.prefix() + std::to_string(u.minutes) + "m";
    if (u.seconds > 0)
        return u.prefix() + std::to_string(u.seconds) + "s";
    return u.prefix() + u.milliseconds() + "ms";
}

std::string vector2iToString(const sf::Vector2i& vec) {
    return bracketed(std::to_string(vec.x), std::to_string(vec.y));
}

std::string vector2fToString(const sf::Vector2f& vec) {
    return bracketed(to_string_with_precision(vec.x, 6), to_string_with_precision(vec.y, 6));
}

std::vector<std::string> split(const std::string& s, const std::string& delimiter) {
    // An empty delimiter is found at every position without moving last forward, so the loop below
    // would never end.
    if (delimiter.empty())
        return {s};
    std::vector<std::string> pieces;
    std::size_t last = 0;
    std::size_t next;
    // Resume after the whole delimiter, so a longer delimiter leaves none of itself in the pieces.
    while ((next = s.find(delimiter, last)) != std::string::npos) {
        pieces.push_back(s.substr(last, next - last));
        last = next + delimiter.size();
    }
    // The rest after the last delimiter is added even when empty: "a,,b" gives "a", "" and "b",
    // "a," gives "a" and "", and an empty text gives one empty piece.
    pieces.push_back(s.substr(last));
    return pieces;
}
