/*
 * Gives the toolkit one time type that std::chrono durations and sf::Time both convert to
 * implicitly, so a function taking a Duration accepts either. Arithmetic and comparison work on a
 * single signed nanosecond count, and conversion operators lead back to each library's type.
 */
#pragma once

#include <SFML/System/Time.hpp>

#include <chrono>
#include <cstdint>

namespace gui {
// A signed count of nanoseconds.
class Duration {
public:
    constexpr Duration() = default;
    // Units finer than a nanosecond are truncated towards zero.
    template <typename Rep, typename Period>
    constexpr Duration(std::chrono::duration<Rep, Period> d)
        : m_ns(std::chrono::duration_cast<std::chrono::nanoseconds>(d)) {}
    Duration(sf::Time t) : m_ns(std::chrono::microseconds(t.asMicroseconds())) {}

    // sf::Time is given whole microseconds, so the rest is cut off: 1999 ns becomes 1 µs.
    operator sf::Time() const {
        return sf::microseconds(std::chrono::duration_cast<std::chrono::microseconds>(m_ns).count());
    }
    constexpr operator std::chrono::nanoseconds() const { return m_ns; }

    constexpr float asSeconds() const { return static_cast<float>(m_ns.count()) / 1e9f; }
    constexpr std::int64_t nanoseconds() const { return m_ns.count(); }

    constexpr Duration& operator+=(Duration o) {
        m_ns += o.m_ns;
        return *this;
    }
    constexpr Duration& operator-=(Duration o) {
        m_ns -= o.m_ns;
        return *this;
    }
    friend constexpr Duration operator+(Duration a, Duration b) { return Duration(a.m_ns + b.m_ns); }
    friend constexpr Duration operator-(Duration a, Duration b) { return Duration(a.m_ns - b.m_ns); }
    // Computed in double, then truncated towards zero: 5 ns * 0.5 gives 2 ns. Counts beyond 2^53
    // ns, about 104 days, may already be rounded by the conversion.
    friend constexpr Duration operator*(Duration a, double s) {
        return Duration(std::chrono::nanoseconds(static_cast<std::int64_t>(static_cast<double>(a.m_ns.count()) * s)));
    }
    friend constexpr Duration operator*(double s, Duration a) { return a * s; }
    // s must not be zero, since the quotient has to fit the 64-bit count.
    friend constexpr Duration operator/(Duration a, double s) {
        return Duration(std::chrono::nanoseconds(static_cast<std::int64_t>(static_cast<double>(a.m_ns.count()) / s)));
    }
    friend constexpr auto operator<=>(Duration a, Duration b) = default;
    friend constexpr bool operator==(Duration a, Duration b) = default;

private:
    std::chrono::nanoseconds m_ns{0};
};
} // namespace gui
