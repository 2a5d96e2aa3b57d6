#pragma once

// Texts of durations, numbers and coordinates as the interface shows them (not translated).

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

// Every unit down to seconds: "1h 2m 5s", "1m 0s", "59s", "3.25s" (1 to 9 s), "20ms"; "-" before a negative one.
std::string timeToStringAll(const sf::Time& time);
// The largest unit only, truncated: "1h", "59m", "9s", "999ms"; "-" before a negative one.
std::string timeToStringBigger(const sf::Time& time);

// Fixed notation with exactly n digits after the point: 3.5 with 2 gives "3.50".
template <typename T> std::string to_string_with_precision(const T a_value, const int n) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(n) << a_value;
    return out.str();
}

// "[3, -4]"
std::string vector2iToString(const sf::Vector2i& vec);
// "[1.500000, 2.000000]"
std::string vector2fToString(const sf::Vector2f& vec);

// The pieces between occurrences of delimiter, empty pieces kept; no delimiter gives the whole text.
std::vector<std::string> split(const std::string& s, const std::string& delimiter);
