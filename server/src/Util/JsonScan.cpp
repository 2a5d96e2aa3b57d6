/*
 * Checks that a text is one well-formed JSON value and notes where its top-level parts lie,
 * without building a tree. A single cursor runs forward through a recursive descent: document
 * starts it, value picks a reader by the first byte, and object and array call value again for
 * what they hold. Lists to fill are handed down as pointers, null at levels where nothing is
 * collected, so deeper values are only checked. The first false travels straight up to scan, which
 * then empties the lists. The collected elements are views into the scanned text, which must
 * outlive them.
 */
#include "server/Util/JsonScan.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdlib>

namespace server::jsonscan {
namespace {

// Bytes that stand for themselves inside a string: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[c] = c != '"' && c != '\\';
    return t;
}();

// Holds the cursor for one pass over one text. A reader that succeeds leaves m_p just past what it
// read; after a failure m_p can stand anywhere, so callers must give up and not try another
// reader.
class Scanner {
public:
    Scanner(std::string_view text, int maxDepth, std::string_view elementsOf)
        : m_p(reinterpret_cast<const unsigned char*>(text.data())), m_end(m_p + text.size()), m_maxDepth(maxDepth),
          m_elementsOf(elementsOf) {}

    // Accepts a leading UTF-8 byte order mark and blanks around the value, but nothing else after
    // it. Elements come either from a top-level array or, when the top level is an object, from
    // the member named by m_elementsOf.
    bool document(Scan& out) {
        if (m_end - m_p >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_p += 3;
        skipBlanks();
        if (m_p == m_end)
            return false;
        out.isObject = *m_p == '{';
        out.isArray = *m_p == '[';
        // An empty m_elementsOf means that no member was asked for, so a member whose key is the
        // empty string is not collected either.
        m_memberElements = out.isObject && !m_elementsOf.empty() ? &out.elements : nullptr;
        if (!value(0, out.isObject ? &out.members : nullptr, nullptr, out.isArray ? &out.elements : nullptr))
            return false;
        skipBlanks();
        return m_p == m_end;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    const int m_maxDepth;
    const std::string_view m_elementsOf;
    std::vector<std::string_view>* m_memberElements = nullptr; // where the asked member's elements go

    static std::string_view text(const unsigned char* from, const unsigned char* to) {
        return {reinterpret_cast<const char*>(from), static_cast<size_t>(to - from)};
    }

    void skipBlanks() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool take(char c) {
        if (m_p == m_end || *m_p != static_cast<unsigned char>(c))
            return false;
        ++m_p;
        return true;
    }

    // depth: the containers around this value.
    // plain: set for a string without escapes.
    bool value(int depth, std::vector<Member>* members = nullptr, bool* plain = nullptr,
               std::vector<std::string_view>* elements = nullptr) {
        // Scalars count towards the depth too. With a maximum of 1, [1] and [[]] pass, but [[1]]
        // fails because its 1 sits at depth 2.
        if (depth > m_maxDepth || m_p == m_end)
            return false;
        bool ignored;
        switch (*m_p) {
            case '{':
                return object(depth, members);
            case '[':
                return array(depth, elements);
            case '"':
                return string(plain ? *plain : ignored);
            case 't':
                return word("true");
            case 'f':
                return word("false");
            case 'n':
                return word("null");
            default:
                return number();
        }
    }

    bool object(int depth, std::vector<Member>* members) {
        ++m_p;
        skipBlanks();
        if (take('}'))
            return true;
        for (;;) {
            // After a comma the loop comes back here, so {"a":1,} fails: a closing brace is not
            // the quote that must open a key.
            if (depth + 1 > m_maxDepth || m_p == m_end || *m_p != '"')
                return false;
            const unsigned char* keyStart = m_p;
            bool plainKey;
            if (!string(plainKey))
                return false;
            const unsigned char* keyEnd = m_p;
            skipBlanks();
            if (!take(':'))
                return false;
            skipBlanks();
            const unsigned char* valueStart = m_p;
            std::string key;
            std::vector<std::string_view>* elements = nullptr;
            if (members) {
                std::string_view rawKey = text(keyStart, keyEnd);
                key = plainKey ? std::string(rawKey.substr(1, rawKey.size() - 2))
                               : nlohmann::json::parse(rawKey).get<std::string>();
                // A repeated member counts as its last occurrence.
                if (m_memberElements && key == m_elementsOf) {
                    // For {"a":[1,2],"a":[3]} only 3 stays in the elements, while both occurrences
                    // are added to members. If the last occurrence is not an array, the elements
                    // end up empty.
                    m_memberElements->clear();
                    elements = m_memberElements;
                }
            }
            bool plainValue = false;
            // Passing null for members keeps the collecting to the outermost object.
            if (!value(depth + 1, nullptr, &plainValue, elements))
                return false;
            if (members)
                members->push_back({std::move(key), text(valueStart, m_p), plainValue});
            skipBlanks();
            if (take(','))
                skipBlanks();
            else
                return take('}');
        }
    }

    bool array(int depth, std::vector<std::string_view>* elements) {
        ++m_p;
        skipBlanks();
        if (take(']'))
            return true;
        for (;;) {
            const unsigned char* start = m_p;
            // A closing bracket after a comma reaches number, which refuses it, so [1,] is
            // invalid.
            if (!value(depth + 1))
                return false;
            if (elements)
                elements->push_back(text(start, m_p));
            skipBlanks();
            if (take(','))
                skipBlanks();
            else
                return take(']');
        }
    }

    // Looks only at the word's own length. In truex the word passes and the x is refused by the
    // caller, which expects a comma, a closing bracket or the end.
    bool word(std::string_view w) {
        if (static_cast<size_t>(m_end - m_p) < w.size() || text(m_p, m_p + w.size()) != w)
            return false;
        m_p += w.size();
        return true;
    }

    bool digits() {
        const unsigned char* start = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p != start;
    }

    // nlohmann refuses a number that overflows a double; only a long mantissa or a large exponent
    // can, so strtod runs just for those.
    bool number() {
        const unsigned char* start = m_p;
        take('-');
        const unsigned char* intStart = m_p;
        // A leading zero ends the integer part at once, so 01 leaves the cursor on the 1 and the
        // caller refuses it.
        if (take('0')) {
        } else if (m_p != m_end && *m_p >= '1' && *m_p <= '9') {
            digits();
        } else {
            return false;
        }
        // The absolute value is below ten to the power of magnitude: 12.5e3 gives 2 + 3 = 5, and
        // 12500 is under 10^5. Up to 300 the number surely fits a double, whose limit is about
        // 1.8e308, so strtod is skipped.
        long magnitude = *intStart == '0' ? 0 : m_p - intStart;
        if (take('.') && !digits())
            return false;
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            bool negative = false;
            if (!take('+'))
                negative = take('-');
            const unsigned char* expStart = m_p;
            if (!digits())
                return false;
            long exponent = 0;
            // The loop stops once the exponent has reached 100000, which keeps it below a million
            // and free of overflow however many digits follow. The cursor has already passed all
            // of them.
            for (const unsigned char* d = expStart; d != m_p && exponent < 100000; ++d)
                exponent = exponent * 10 + (*d - '0');
            magnitude += negative ? -exponent : exponent;
        }
        if (magnitude <= 300)
            return true;
        std::string token(text(start, m_p));
        return std::isfinite(std::strtod(token.c_str(), nullptr));
    }

    // Returns the value of four hex digits, or -1 when one is missing or wrong. Callers test the
    // range of the result, which also catches the -1.
    int hex4() {
        if (m_end - m_p < 4)
            return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned char c = *m_p++;
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0)
                return -1;
            v = v * 16 + d;
        }
        return v;
    }

    bool escape() {
        ++m_p; // the backslash
        if (m_p == m_end)
            return false;
        switch (*m_p++) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                return true;
            case 'u': {
                int cp = hex4();
                if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF))
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (!take('\\') || !take('u'))
                        return false;
                    int low = hex4();
                    return low >= 0xDC00 && low <= 0xDFFF;
                }
                return true;
            }
            default:
                return false;
        }
    }

    // The bounds are narrowed for the byte after certain lead bytes, which is where overlong
    // forms, surrogates and too large values show.
    bool continuation(unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        if (m_p == m_end || *m_p < lo || *m_p > hi)
            return false;
        ++m_p;
        return true;
    }

    // One multi-byte UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, at most U+10FFFF).
    bool utf8() {
        // Called only with a byte of 0x80 or more at the cursor, since string has dealt with the
        // others. Stray continuation bytes, C0, C1 and anything above F4 fall through to false.
        unsigned char c = *m_p++;
        if (c >= 0xC2 && c <= 0xDF)
            return continuation();
        // E0 followed by less than A0 would encode a value below U+0800, which fits in two bytes.
        if (c == 0xE0)
            return continuation(0xA0) && continuation();
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return continuation() && continuation();
        // ED followed by A0 or more would encode a surrogate, from U+D800 on.
        if (c == 0xED)
            return continuation(0x80, 0x9F) && continuation();
        if (c == 0xF0)
            return continuation(0x90) && continuation() && continuation();
        if (c >= 0xF1 && c <= 0xF3)
            return continuation() && continuation() && continuation();
        if (c == 0xF4)
            return continuation(0x80, 0x8F) && continuation() && continuation();
        return false;
    }

    // Leaves plain true when the bytes between the quotes are already the string's content, so
    // that callers may use them undecoded. Multi-byte characters keep it true; only a backslash
    // clears it.
    bool string(bool& plain) {
        ++m_p; // the opening quote
        plain = true;
        for (;;) {
            while (m_p != m_end && kPlain[*m_p])
                ++m_p;
            if (m_p == m_end)
                return false;
            if (*m_p == '"') {
                ++m_p;
                return true;
            }
            if (*m_p == '\\') {
                plain = false;
                if (!escape())
                    return false;
            } else if (*m_p < 0x20 || !utf8()) {
                return false;
            }
        }
    }
};

} // namespace

// On failure the lists are emptied, so no half-read content gets out. The isObject and isArray
// flags stay as the first character set them, so valid has to be tested first.
Scan scan(std::string_view text, int maxDepth, std::string_view elementsOf) {
    Scan out;
    Scanner s(text, maxDepth, elementsOf);
    out.valid = s.document(out);
    if (!out.valid) {
        out.members.clear();
        out.elements.clear();
    }
    return out;
}

} // namespace server::jsonscan
