/*
 * Holds text as one char32_t per code point, so lengths and positions count code points rather
 * than bytes. UTF-8 is decoded on the way in and encoded on the way out, and malformed input
 * becomes a replacement character instead of an error. The editing methods accept positions past
 * the end where the standard string would throw. Number parsing reports failure through its
 * result, and the toInt() family turns that into a default. Warnings go to one process-wide
 * handler, or to std::cerr when none is set.
 */
#include "gui/String.hpp"

#include "gui/Exception.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <mutex>

namespace gui {
namespace {
constexpr char32_t replacement = 0xFFFD;

// Only ASCII white space counts, so trim() leaves other Unicode spaces in place.
bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v';
}

// The trimmed text as ASCII, or empty when it holds anything else (no number can read then).
std::string numberText(const std::u32string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isSpace(text[first]))
        ++first;
    while (last > first && isSpace(text[last - 1]))
        --last;
    std::string out;
    out.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        if (text[i] >= 0x80)
            break;
        out.push_back(static_cast<char>(text[i]));
    }
    return out;
}
} // namespace

// The lead byte tells how many bytes follow and gives the top bits; each following byte adds six
// more. C3 A9 starts with 3, and (3 << 6) | 0x29 gives 0xE9.
std::u32string decodeUtf8(const char* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // Plain ASCII (every property name, most texts) widens byte for byte.
    if (std::all_of(bytes, bytes + size, [](unsigned char c) { return c < 0x80; }))
        return std::u32string(bytes, bytes + size);
    std::u32string out;
    out.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t code = 0;
        // The smallest code point that needs a sequence of this length, used below to refuse
        // overlong forms.
        char32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            // A stray continuation byte or an impossible lead byte costs one replacement, and
            // decoding goes on at the next byte.
            out.push_back(replacement);
            ++i;
            continue;
        }
        std::size_t j = 1;
        for (; j <= extra; ++j) {
            // The bounds test must come first, so that a sequence cut off by the end of the data
            // is not read past it.
            if (i + j >= size || (bytes[i + j] & 0xC0) != 0x80)
                break;
            code = (code << 6) | (bytes[i + j] & 0x3F);
        }
        if (j <= extra) {
            // Truncated sequence: one replacement, resume at the byte that broke it.
            out.push_back(replacement);
            // For E2 82 41 the loop stops with j at 2, so decoding resumes at 41 and the letter A
            // is kept.
            i += j;
            continue;
        }
        // A complete sequence can still be invalid: C0 80 decodes to 0, below its minimum of 0x80.
        // Surrogates and values above 0x10FFFF are no code points of text either.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            out.push_back(replacement);
        else
            out.push_back(code);
        i += extra + 1;
    }
    return out;
}

// Writes one to four bytes per code point, the top bits in the lead byte and six bits in each one
// after it: 0x20AC becomes E2 82 AC.
std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // The same values that decodeUtf8() refuses are replaced here, since a string built from
        // wide text may hold them.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = replacement;
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A null pointer gives an empty string.
String::String(const char* utf8) {
    if (utf8)
        m_string = decodeUtf8(utf8, std::char_traits<char>::length(utf8));
}

String::String(const std::string& utf8) : m_string(decodeUtf8(utf8.data(), utf8.size())) {}

String::String(const std::wstring& text) {
    m_string.reserve(text.size());
    for (wchar_t c : text)
        m_string.push_back(static_cast<char32_t>(c));
}

String::String(const wchar_t* text) : String(std::wstring(text ? text : L"")) {}

String::String(const sf::String& text) {
    m_string.assign(text.begin(), text.end());
}

String::operator sf::String() const {
    std::basic_string<sf::Uint32> data(m_string.begin(), m_string.end());
    return sf::String(data);
}

std::string String::toStdString() const {
    return encodeUtf8(m_string);
}

std::wstring String::toWideString() const {
    return std::wstring(m_string.begin(), m_string.end());
}

String String::substr(std::size_t pos, std::size_t count) const {
    // std::u32string::substr() throws for a start past the end; this returns an empty string.
    if (pos >= m_string.size())
        return {};
    return String(m_string.substr(pos, count));
}

String& String::replace(const String& what, const String& with) {
    // An empty search text is found at every position, so the loop below would never end.
    if (what.empty())
        return *this;
    std::size_t pos = 0;
    while ((pos = m_string.find(what.m_string, pos)) != npos) {
        m_string.replace(pos, what.size(), with.m_string);
        // Steps over the inserted text so that it is not searched again: replacing a with aa in
        // aba gives aabaa and stops.
        pos += with.size();
    }
    return *this;
}

String& String::insert(std::size_t pos, const String& text) {
    // A position past the end appends.
    m_string.insert(std::min(pos, m_string.size()), text.m_string);
    return *this;
}

String& String::erase(std::size_t pos, std::size_t count) {
    if (pos < m_string.size())
        m_string.erase(pos, count);
    return *this;
}

bool String::starts_with(const String& prefix) const {
    return m_string.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), m_string.begin());
}

bool String::ends_with(const String& suffix) const {
    // The size test comes first, because the subtraction would otherwise point before the start of
    // the text.
    return m_string.size() >= suffix.size() && std::equal(suffix.begin(), suffix.end(), m_string.end() - suffix.size());
}

String String::trim() const {
    std::size_t first = 0;
    std::size_t last = m_string.size();
    while (first < last && isSpace(m_string[first]))
        ++first;
    while (last > first && isSpace(m_string[last - 1]))
        --last;
    return String(m_string.substr(first, last - first));
}

// Changes only A to Z; accented and other letters stay as they are, and so equalIgnoreCase() still
// tells their cases apart.
String String::toLower() const {
    String out = *this;
    for (char32_t& c : out.m_string)
        if (c >= U'A' && c <= U'Z')
            c = c - U'A' + U'a';
    return out;
}

String String::toUpper() const {
    String out = *this;
    for (char32_t& c : out.m_string)
        if (c >= U'a' && c <= U'z')
            c = c - U'a' + U'A';
    return out;
}

bool String::equalIgnoreCase(const String& other) const {
    return size() == other.size() && toLower() == other.toLower();
}

// Gives one part more than there are delimiters, so empty parts are kept: a,,b gives a, an empty
// part and b, and an empty text gives one empty part. join() with the same delimiter restores the
// text.
std::vector<String> String::split(char32_t delimiter) const {
    std::vector<String> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t pos = m_string.find(delimiter, start);
        // Assigned in place: moving a fresh substring in trips a false -Wmaybe-uninitialized in GCC 12.
        parts.emplace_back().m_string.assign(m_string, start, pos == npos ? npos : pos - start);
        if (pos == npos)
            break;
        start = pos + 1;
    }
    return parts;
}

String String::join(const std::vector<String>& parts, const String& separator) {
    String out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

// Fails on empty text, on a leading plus sign and on numbers that do not fit, such as 3000000000
// in a 32-bit int. The output is written only on success, so a caller's value survives a failure.
bool String::attemptToInt(int& out) const {
    const std::string text = numberText(m_string);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr == text.data())
        return false;
    out = value;
    return true;
}

// As for int, but a minus sign also fails, because std::from_chars() takes none for unsigned
// types.
bool String::attemptToUInt(unsigned int& out) const {
    const std::string text = numberText(m_string);
    unsigned int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr == text.data())
        return false;
    out = value;
    return true;
}

// std::from_chars() ignores the locale, so the decimal separator is always a point.
bool String::attemptToFloat(float& out) const {
    const std::string text = numberText(m_string);
    float value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr == text.data())
        return false;
    out = value;
    return true;
}

int String::toInt(int defaultValue) const {
    int value = defaultValue;
    return attemptToInt(value) ? value : defaultValue;
}

unsigned int String::toUInt(unsigned int defaultValue) const {
    unsigned int value = defaultValue;
    return attemptToUInt(value) ? value : defaultValue;
}

float String::toFloat(float defaultValue) const {
    float value = defaultValue;
    return attemptToFloat(value) ? value : defaultValue;
}

namespace {
// Guards warningHandler, which is shared by all threads of the process.
std::mutex warningMutex;
std::function<void(const String&)> warningHandler;
} // namespace

// Passing an empty function brings back the output to std::cerr.
void setWarningHandler(std::function<void(const String&)> handler) {
    std::lock_guard lock(warningMutex);
    warningHandler = std::move(handler);
}

void warn(const String& message) {
    std::function<void(const String&)> handler;
    {
        // The handler is copied under the lock but called after it is released. A handler that
        // itself calls warn() or setWarningHandler() would otherwise lock the same mutex twice and
        // hang.
        std::lock_guard lock(warningMutex);
        handler = warningHandler;
    }
    if (handler)
        handler(message);
    else
        std::cerr << "gui warning: " << message << '\n';
}
} // namespace gui
