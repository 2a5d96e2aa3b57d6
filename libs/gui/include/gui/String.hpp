/*
 * Holds text as a sequence of 32-bit code points, so indexes, lengths and search results count
 * code points and not bytes. Other encodings are converted where text enters or leaves, through
 * the implicit constructors and the to... methods. Comparisons and concatenations with narrow
 * strings first build a temporary String and then use the operator for two Strings. The free UTF-8
 * functions and the hash specialisation at the end work on the same UTF-32 form.
 */
#pragma once

#include <SFML/System/String.hpp>

#include <charconv>
#include <cstddef>
#include <functional>
#include <iomanip>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace gui {
// Unicode text, UTF-32 inside. Conversions from UTF-8 never throw: an invalid
// byte sequence becomes U+FFFD.
class String {
public:
    using value_type = char32_t;
    using iterator = std::u32string::iterator;
    using const_iterator = std::u32string::const_iterator;
    // Equal to the underlying string's npos, so results of find and rfind can be compared with it
    // without translation.
    static constexpr std::size_t npos = std::u32string::npos;

    String() = default;
    String(const char* utf8);
    String(const std::string& utf8);
    // A null pointer gives an empty text; handing it to std::u32string directly would be undefined
    // behaviour.
    String(const char32_t* text) : m_string(text ? text : U"") {}
    // Taken by value and moved, so a temporary is stored without copying its characters.
    String(std::u32string text) : m_string(std::move(text)) {}
    String(const std::wstring& text);
    String(const wchar_t* text);
    String(char32_t c) : m_string(1, c) {}
    // The count comes first: String(3, U'-') holds three dashes.
    String(std::size_t count, char32_t c) : m_string(count, c) {}
    String(const sf::String& text);

    operator sf::String() const;

    std::string toStdString() const;
    // Refers to this object's own storage, so the reference must not outlive the String, and later
    // changes show through it.
    const std::u32string& toUtf32() const { return m_string; }
    std::wstring toWideString() const;

    bool empty() const { return m_string.empty(); }
    // Counts code points: a letter followed by a combining accent counts as 2, although it is
    // displayed as one character.
    std::size_t length() const { return m_string.length(); }
    std::size_t size() const { return m_string.size(); }
    void clear() { m_string.clear(); }

    // Unchecked, like std::u32string: i has to be below length() for a write.
    char32_t& operator[](std::size_t i) { return m_string[i]; }
    const char32_t& operator[](std::size_t i) const { return m_string[i]; }
    // back() and front() need a non-empty string; test empty() first.
    char32_t back() const { return m_string.back(); }
    char32_t front() const { return m_string.front(); }
    void push_back(char32_t c) { m_string.push_back(c); }

    iterator begin() { return m_string.begin(); }
    iterator end() { return m_string.end(); }
    const_iterator begin() const { return m_string.begin(); }
    const_iterator end() const { return m_string.end(); }

    String substr(std::size_t pos = 0, std::size_t count = npos) const;
    // Gives npos when nothing matches. An empty text matches at pos itself as long as pos is not
    // past the end.
    std::size_t find(const String& what, std::size_t pos = 0) const { return m_string.find(what.m_string, pos); }
    std::size_t find(char32_t c, std::size_t pos = 0) const { return m_string.find(c, pos); }
    // Finds the last match that starts at or before pos; the default searches the whole text.
    std::size_t rfind(const String& what, std::size_t pos = npos) const { return m_string.rfind(what.m_string, pos); }

    // Replaces every occurrence, left to right, without rescanning the replacement.
    String& replace(const String& what, const String& with);
    String& insert(std::size_t pos, const String& text);
    String& erase(std::size_t pos, std::size_t count = npos);

    bool starts_with(const String& prefix) const;
    bool ends_with(const String& suffix) const;
    bool startsWith(const String& prefix) const { return starts_with(prefix); }
    bool endsWith(const String& suffix) const { return ends_with(suffix); }

    String trim() const;
    String toLower() const;
    String toUpper() const;
    bool equalIgnoreCase(const String& other) const;

    std::vector<String> split(char32_t delimiter) const;
    static String join(const std::vector<String>& parts, const String& separator);

    int toInt(int defaultValue = 0) const;
    unsigned int toUInt(unsigned int defaultValue = 0) const;
    float toFloat(float defaultValue = 0) const;
    bool attemptToInt(int& out) const;
    bool attemptToUInt(unsigned int& out) const;
    bool attemptToFloat(float& out) const;

    // Integers go through std::to_string, so a character type gives its number: 'A' becomes "65"
    // in ASCII. Other types use the stream's default six significant digits, which turns
    // 3.14159265 into "3.14159" and 1234567.0 into "1.23457e+06".
    template <typename T> static String fromNumber(T value) {
        if constexpr (std::is_integral_v<T>)
            return String(std::to_string(value));
        else {
            std::ostringstream stream;
            // The classic locale keeps the point as decimal separator and adds no digit grouping,
            // whatever global locale the program has set.
            stream.imbue(std::locale::classic());
            stream << value;
            return String(stream.str());
        }
    }

    // Fixed notation keeps trailing zeros: 2.5 with 2 decimals gives "2.50".
    template <typename T> static String fromNumberRounded(const T& value, int decimals) {
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        stream << std::fixed << std::setprecision(decimals) << value;
        return String(stream.str());
    }

    String& operator+=(const String& other) {
        m_string += other.m_string;
        return *this;
    }
    String& operator+=(char32_t c) {
        m_string += c;
        return *this;
    }

    // Compares code points exactly, without case folding or normalisation, so a precomposed
    // accented letter differs from the same letter with a combining accent.
    friend bool operator==(const String& a, const String& b) { return a.m_string == b.m_string; }
    // Orders by code point value, not by language rules: "Z" sorts before "a".
    friend bool operator<(const String& a, const String& b) { return a.m_string < b.m_string; }
    // Wrapping b selects the overload for two Strings, so this does not call itself.
    friend bool operator==(const String& a, const char* b) { return a == String(b); }
    friend bool operator==(const String& a, const std::string& b) { return a == String(b); }
    friend bool operator!=(const String& a, const String& b) { return !(a == b); }
    friend bool operator!=(const String& a, const char* b) { return !(a == b); }
    friend bool operator!=(const String& a, const std::string& b) { return !(a == b); }
    friend bool operator<(const String& a, const char* b) { return a < String(b); }
    friend bool operator<(const String& a, const std::string& b) { return a < String(b); }

    friend String operator+(const String& a, const String& b) { return String(a.m_string + b.m_string); }
    friend String operator+(const String& a, const char* b) { return a + String(b); }
    friend String operator+(const char* a, const String& b) { return String(a) + b; }
    friend String operator+(const String& a, const std::string& b) { return a + String(b); }
    friend String operator+(const std::string& a, const String& b) { return String(a) + b; }
    friend String operator+(const String& a, char32_t b) { return String(a.m_string + b); }

    friend std::ostream& operator<<(std::ostream& os, const String& s) { return os << s.toStdString(); }

private:
    std::u32string m_string;
};

// Decodes UTF-8; every invalid or truncated sequence gives one U+FFFD.
std::u32string decodeUtf8(const char* data, std::size_t size);
std::string encodeUtf8(const std::u32string& text);
} // namespace gui

// Lets String be a key in unordered containers. It hashes the same code points that operator==
// compares, so equal strings get equal hashes; a change to one has to be matched in the other.
template <> struct std::hash<gui::String> {
    std::size_t operator()(const gui::String& s) const noexcept { return std::hash<std::u32string>()(s.toUtf32()); }
};
