#include "Utils/FunctionToString.hpp"

#include <cstdint>

namespace {
struct Units {
    bool negative;
    sf::Time absolute;
    std::uint32_t hours;
    std::uint32_t minutes;
    std::uint32_t seconds;

    std::string prefix() const { return negative ? "-" : ""; }
    std::string milliseconds() const { return std::to_string(absolute.asMicroseconds() / 1000); }
};

Units splitUnits(const sf::Time& time) {
    Units u{};
    u.negative = time < sf::Time::Zero;
    u.absolute = u.negative ? -time : time;
    const auto wholeSeconds = static_cast<std::uint32_t>(u.absolute.asSeconds());
    u.hours = wholeSeconds / 3600;
    u.minutes = (wholeSeconds % 3600) / 60;
    u.seconds = wholeSeconds % 60;
    return u;
}

// Appended piece by piece: "[" + std::string makes GCC 12 at -O3 warn (-Wrestrict) about an overlap
// that cannot happen.
std::string bracketed(const std::string& x, const std::string& y) {
    std::string text;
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
    if (u.seconds == 0)
        return u.prefix() + u.milliseconds() + "ms";
    if (u.seconds > 9)
        return u.prefix() + std::to_string(u.seconds) + "s";
    return u.prefix() + to_string_with_precision(u.absolute.asSeconds(), 2) + "s";
}

std::string timeToStringBigger(const sf::Time& time) {
    if (time == sf::Time::Zero)
        return "0ms";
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
    pieces.push_back(s.substr(last));
    return pieces;
}
