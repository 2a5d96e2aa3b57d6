/*
 * Encodes bytes as Base64 in the standard or URL alphabet and decodes them again. Both encoders
 * share encode and differ in alphabet and padding sign. There are two decoders:
 * base64_decode_strict accepts one alphabet and returns nullopt on bad input, while base64_decode
 * takes both alphabets mixed and throws.
 */
#include "Utils/Base64.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace {
constexpr char standardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char urlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Accepts the signs of both alphabets, so + and - are both 62. A padding sign is not a value and
// throws, so callers test isPad first where padding may stand.
std::uint32_t valueOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint32_t>(c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0') + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    throw std::runtime_error("Input is not valid base64-encoded data.");
}

bool isPad(char c) {
    // The dot is the padding that base64_encode writes for the URL alphabet.
    return c == '=' || c == '.';
}

// pad 0: the last group is cut short instead of padded.
std::string encode(std::string_view s, const char* alphabet, char pad) {
    std::string out;
    // Four signs for every three bytes begun: 4 bytes give 4 * (6 / 3) = 8.
    out.reserve(4 * ((s.size() + 2) / 3));

    std::size_t i = 0;
    // Compared as i + 2 < size because size - 2 would wrap for inputs shorter than two bytes.
    for (; i + 2 < s.size(); i += 3) {
        // Going through unsigned char keeps bytes from 0x80 up from being sign-extended over the
        // rest of the group.
        const std::uint32_t group = (static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) << 16) |
                                    (static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 1])) << 8) |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 2]));
        out.push_back(alphabet[(group >> 18) & 0x3F]);
        out.push_back(alphabet[(group >> 12) & 0x3F]);
        out.push_back(alphabet[(group >> 6) & 0x3F]);
        out.push_back(alphabet[group & 0x3F]);
    }
    const std::size_t left = s.size() - i;
    // One leftover byte gives two signs and two give three, with the missing low bits zero. "M" is
    // 01001101, so its signs are 19 and 16: "TQ==", "TQ.." or plain "TQ".
    if (left > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) << 16;
        if (left == 2)
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + 1])) << 8;
        out.push_back(alphabet[(group >> 18) & 0x3F]);
        out.push_back(alphabet[(group >> 12) & 0x3F]);
        if (left == 2)
            out.push_back(alphabet[(group >> 6) & 0x3F]);
        else if (pad != 0)
            out.push_back(pad);
        if (pad != 0)
            out.push_back(pad);
    }
    return out;
}

// Symbol values of one alphabet, -1 outside it.
std::array<std::int8_t, 256> valueTable(const char* alphabet) {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
} // namespace

std::string base64_encode(std::string_view s, bool url) {
    return url ? encode(s, urlAlphabet, '.') : encode(s, standardAlphabet, '=');
}

std::string base64url_encode_unpadded(std::string_view s) {
    return encode(s, urlAlphabet, 0);
}

std::optional<std::string> base64_decode_strict(std::string_view s, Base64Form form) {
    static const auto standardValues = valueTable(standardAlphabet);
    static const auto urlValues = valueTable(urlAlphabet);
    const bool standard = form == Base64Form::Standard;
    // A single leftover sign holds 6 bits, too few for a byte, so that length is impossible even
    // without padding.
    if (standard ? s.size() % 4 != 0 : s.size() % 4 == 1)
        return std::nullopt;
    if (standard) {
        // At most two padding signs are removed. A further one stays in the text and fails the
        // table lookup below.
        for (int pad = 0; pad < 2 && !s.empty() && s.back() == '='; ++pad)
            s.remove_suffix(1);
        if (s.size() % 4 == 1)
            return std::nullopt;
    }
    const auto& values = standard ? standardValues : urlValues;
    std::string out;
    out.reserve(s.size() / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (const char c : s) {
        const int v = values[static_cast<unsigned char>(c)];
        if (v < 0)
            return std::nullopt;
        // Fewer than 8 bits are pending between signs, so 24 bits are ample and the mask just
        // stops old bits from piling up.
        acc = ((acc << 6) | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // The unused low bits must be zero, so that a value has one accepted spelling. "TQ==" leaves
    // 0000 and passes; "TR==" leaves 0001 and is refused.
    if ((acc & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    return out;
}

std::string base64_decode(const std::string& input, bool remove_linebreaks) {
    std::string withoutBreaks;
    if (remove_linebreaks) {
        withoutBreaks = input;
        // Removes '\n' alone; a '\r' stays and makes valueOf throw.
        withoutBreaks.erase(std::remove(withoutBreaks.begin(), withoutBreaks.end(), '\n'), withoutBreaks.end());
    }
    const std::string& s = remove_linebreaks ? withoutBreaks : input;
    const std::size_t length = s.size();

    std::string out;
    out.reserve(3 * (length / 4));
    // A group may be cut short by padding or by the end of the text, and decoding goes on with the
    // next group after padding. "TQ==TQ==" therefore gives "MM".
    for (std::size_t p = 0; p < length; p += 4) {
        if (p + 1 >= length)
            throw std::out_of_range("Base64 text ends with a single character of a group");
        const std::uint32_t v0 = valueOf(s[p]);
        const std::uint32_t v1 = valueOf(s[p + 1]);
        // The first byte takes all 6 bits of v0 and the top 2 of v1: for "TQ", 19 * 4 + 1 = 77,
        // which is 'M'.
        out.push_back(static_cast<char>(((v0 << 2) + (v1 >> 4)) & 0xFF));
        if (p + 2 < length && !isPad(s[p + 2])) {
            const std::uint32_t v2 = valueOf(s[p + 2]);
            out.push_back(static_cast<char>((((v1 & 0x0F) << 4) + (v2 >> 2)) & 0xFF));
            if (p + 3 < length && !isPad(s[p + 3])) {
                const std::uint32_t v3 = valueOf(s[p + 3]);
                out.push_back(static_cast<char>((((v2 & 0x03) << 6) + v3) & 0xFF));
            }
        }
    }
    return out;
}
