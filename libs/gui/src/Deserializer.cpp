/*
 * Turns the text form of a property into a typed value such as a colour, outline, texture, font or
 * text style. typeForProperty picks the expected type from a property's name, and deserialize
 * parses the text for a given type. The helpers report bad input with an empty optional, and
 * deserialize turns that into an Exception that quotes the text. The take helpers consume what
 * they read from the front of the string, so deserialize can call them in turn until nothing is
 * left.
 */
#include "gui/Deserializer.hpp"

#include "gui/Exception.hpp"

#include <array>
#include <cctype>
#include <filesystem>

namespace gui {
namespace {
// Being noreturn, it can end a case in deserialize without a return or break after it.
[[noreturn]] void fail(const String& what, const String& text) {
    throw Exception(("Cannot read " + what + " from \"" + text + "\"").toStdString());
}

// Splits "(a, b, c)" or "a" into its numbers; empty on a syntax error.
std::optional<std::vector<float>> parseNumberList(String text) {
    // The parentheses are optional but must come as a pair: "(1, 2" keeps its bracket and then
    // fails as a number. Callers that require or forbid them have to check for that themselves.
    text = text.trim();
    if (text.starts_with("(") && text.ends_with(")"))
        text = text.substr(1, text.length() - 2);
    std::vector<float> numbers;
    for (const String& part : text.split(U',')) {
        const String t = part.trim();
        float v = 0;
        const std::string s = t.toStdString();
        const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars stops at the first character it cannot use, so ptr must have reached the end:
        // "12px" stops after 12 and is refused. One bad or blank part fails the whole list.
        if (t.empty() || ec != std::errc{} || ptr != s.data() + s.size())
            return std::nullopt;
        numbers.push_back(v);
    }
    return numbers;
}

// Returns 0 to 15 for digits of either case and -1 for anything else, so the sign must be checked
// before the result is used.
int hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a' + 10);
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A' + 10);
    return -1;
}

// Reads "Name(l, t, w, h)" at the start of text; advances past it.
std::optional<UIntRect> takeRect(String& text, const String& name) {
    // text is only changed on success, so after a refusal deserialize can try the next option on
    // the same text.
    if (!text.toLower().starts_with(name.toLower()))
        return std::nullopt;
    String rest = text.substr(name.length()).trim();
    // The first closing bracket ends the rectangle and the remainder is kept for the caller.
    // "Part(0, 0, 16, 16) Smooth" parses "(0, 0, 16, 16)" and leaves "Smooth" in text.
    const std::size_t close = rest.find(U')');
    if (!rest.starts_with("(") || close == String::npos)
        return std::nullopt;
    auto numbers = parseNumberList(rest.substr(0, close + 1));
    if (!numbers || numbers->size() != 4)
        return std::nullopt;
    // Each must fit an unsigned int: a cast of anything else (or NaN) is undefined.
    for (float n : *numbers)
        if (!(n >= 0 && n < 4294967296.0f))
            return std::nullopt;
    text = rest.substr(close + 1).trim();
    return UIntRect(static_cast<unsigned int>((*numbers)[0]), static_cast<unsigned int>((*numbers)[1]),
                    static_cast<unsigned int>((*numbers)[2]), static_cast<unsigned int>((*numbers)[3]));
}

// Reads a quoted string at the start of text (with \" and \\ escapes); advances past it.
std::optional<String> takeQuoted(String& text) {
    if (!text.starts_with("\""))
        return std::nullopt;
    String out;
    for (std::size_t i = 1; i < text.length(); ++i) {
        const char32_t c = text[i];
        // A backslash makes the next character literal, whatever it is, so \n yields the letter n
        // and not a line break. This has to come before the quote test, or \" would end the
        // string.
        if (c == U'\\' && i + 1 < text.length()) {
            out += text[++i];
            continue;
        }
        if (c == U'"') {
            text = text.substr(i + 1).trim();
            return out;
        }
        out += c;
    }
    // The closing quote was never found; text is still as the caller passed it.
    return std::nullopt;
}

// Relative paths are joined to baseFolder, while absolute or empty ones come back unchanged. The
// ".." parts are folded purely as text, without looking at the disk: "themes" with "../img/a.png"
// gives "img/a.png".
String resolvePath(const String& path, const String& baseFolder) {
    if (baseFolder.empty() || path.empty())
        return path;
    const std::filesystem::path p(path.toStdString());
    if (p.is_absolute())
        return path;
    return String((std::filesystem::path(baseFolder.toStdString()) / p).lexically_normal().string());
}
} // namespace

std::optional<Color> Deserializer::parseColor(const String& input) {
    const String text = input.trim();
    const String lower = text.toLower();
    static const std::array<std::pair<const char*, Color>, 9> names{{{"black", Color::Black},
                                                                     {"white", Color::White},
                                                                     {"red", Color::Red},
                                                                     {"green", Color::Green},
                                                                     {"blue", Color::Blue},
                                                                     {"yellow", Color::Yellow},
                                                                     {"magenta", Color::Magenta},
                                                                     {"cyan", Color::Cyan},
                                                                     {"transparent", Color::Transparent}}};
    for (const auto& [name, color] : names)
        if (lower == name)
            return color;
    // All digits are collected before any is interpreted, because their count decides between the
    // short and long forms and whether there is an alpha channel.
    if (text.starts_with("#")) {
        std::vector<int> digits;
        for (std::size_t i = 1; i < text.length(); ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return std::nullopt;
            digits.push_back(d);
        }
        auto channel = [&](std::size_t i, bool shortForm) {
            // A short digit is doubled, and d * 16 + d equals d * 17: "#F80" gives 255, 136, 0.
            // The long form joins two digits per channel: "#FF8000" gives 255, 128, 0.
            return static_cast<std::uint8_t>(shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1]);
        };
        switch (digits.size()) {
            case 3:
                return Color(channel(0, true), channel(1, true), channel(2, true));
            case 4:
                return Color(channel(0, true), channel(1, true), channel(2, true), channel(3, true));
            case 6:
                return Color(channel(0, false), channel(1, false), channel(2, false));
            case 8:
                return Color(channel(0, false), channel(1, false), channel(2, false), channel(3, false));
            default:
                return std::nullopt;
        }
    }
    // The longer name must be tested first, since "rgba" also starts with "rgb".
    const bool rgba = lower.starts_with("rgba");
    if (rgba || lower.starts_with("rgb")) {
        auto numbers = parseNumberList(text.substr(rgba ? 4 : 3));
        const String rest = text.substr(rgba ? 4 : 3).trim();
        // parseNumberList accepts a bare list too, so the opening bracket is required here;
        // otherwise "rgb 1, 2, 3" would pass.
        if (!numbers || !rest.starts_with("(") || numbers->size() != (rgba ? 4u : 3u))
            return std::nullopt;
        // The last entry is the alpha, which stays opaque when only three numbers are given.
        std::array<std::uint8_t, 4> c{0, 0, 0, 255};
        for (std::size_t i = 0; i < numbers->size(); ++i) {
            const float v = (*numbers)[i];
            if (v < 0 || v > 255)
                return std::nullopt;
            // The cast drops any fraction, so 127.9 becomes 127. Alpha uses the same 0 to 255
            // scale as the colours, which makes an alpha of 1 nearly invisible, not opaque.
            c[i] = static_cast<std::uint8_t>(v);
        }
        return Color(c[0], c[1], c[2], c[3]);
    }
    return std::nullopt;
}

// The first matching rule wins. A name that matches none, such as "CaretWidth", gives None, for
// which deserialize works out the type from the text itself.
PropertyValue::Type Deserializer::typeForProperty(const String& name) {
    using Type = PropertyValue::Type;
    // "Color" may be followed by a state: BackgroundColorHover, TextColorFilled, ...
    if (name.find("Color") != String::npos)
        return Type::Color;
    if (name.ends_with("Borders") || name.ends_with("Padding"))
        return Type::Outline;
    if (name.starts_with("Texture"))
        return Type::Texture;
    if (name.ends_with("Style"))
        return Type::TextStyle;
    if (name == "Font")
        return Type::Font;
    return Type::None;
}

PropertyValue Deserializer::deserialize(PropertyValue::Type type, const String& input, const String& baseFolder) {
    using Type = PropertyValue::Type;
    String text = input.trim();
    const bool none = text.toLower() == "none";
    switch (type) {
        case Type::Color: {
            if (none)
                return Color();
            if (auto c = parseColor(text))
                return *c;
            fail("a colour", input);
        }
        case Type::Outline: {
            // One, two or four numbers are accepted, with or without brackets; three numbers are
            // an error.
            auto numbers = parseNumberList(text);
            if (!numbers)
                fail("borders or padding", input);
            const auto& n = *numbers;
            if (n.size() == 1)
                return Outline(n[0]);
            if (n.size() == 2)
                return Outline(n[0], n[1]);
            if (n.size() == 4)
                return Outline(n[0], n[1], n[2], n[3]);
            fail("borders or padding", input);
        }
        case Type::Texture: {
            if (none)
                return Texture();
            auto path = takeQuoted(text);
            if (!path || path->empty())
                fail("a texture", input);
            UIntRect part;
            UIntRect middle;
            bool smooth = Texture::getDefaultSmooth();
            // Options may come in any order, and a repeated one overrides the earlier. Each branch
            // must shorten text or throw, or this loop would never end.
            while (!text.empty()) {
                if (auto r = takeRect(text, "Part"))
                    part = *r;
                else if (auto m = takeRect(text, "Middle"))
                    middle = *m;
                else if (text.toLower().starts_with("nosmooth")) {
                    smooth = false;
                    text = text.substr(8).trim();
                } else if (text.toLower().starts_with("smooth")) {
                    smooth = true;
                    text = text.substr(6).trim();
                } else
                    fail("a texture", input);
            }
            return Texture(resolvePath(*path, baseFolder), part, middle, smooth);
        }
        case Type::TextStyle: {
            unsigned int bits = 0;
            // Words are combined as bit flags, so "Bold | Italic" sets both. An empty word, as
            // after a trailing bar, matches nothing and throws.
            for (const String& part : text.split(U'|')) {
                const String word = part.trim().toLower();
                if (word == "regular")
                    bits |= TextStyle::Regular;
                else if (word == "bold")
                    bits |= TextStyle::Bold;
                else if (word == "italic")
                    bits |= TextStyle::Italic;
                else if (word == "underlined")
                    bits |= TextStyle::Underlined;
                else if (word == "strikethrough")
                    bits |= TextStyle::StrikeThrough;
                else
                    fail("a text style", input);
            }
            return TextStyles(bits);
        }
        case Type::Font: {
            if (none)
                return Font();
            auto path = takeQuoted(text);
            if (!path || !text.empty())
                fail("a font", input);
            return Font(resolvePath(*path, baseFolder));
        }
        case Type::Bool: {
            if (text.toLower() == "true")
                return true;
            if (text.toLower() == "false")
                return false;
            fail("a boolean", input);
        }
        case Type::Number: {
            auto numbers = parseNumberList(text);
            // parseNumberList would strip the brackets from "(5)", so they are refused explicitly
            // here.
            if (!numbers || numbers->size() != 1 || text.starts_with("("))
                fail("a number", input);
            return (*numbers)[0];
        }
        case Type::String: {
            // Only a text that is one complete quoted string is unescaped. Anything else is
            // returned as given, with its outer whitespace, so this case never throws through
            // fail.
            if (auto s = takeQuoted(text); s && text.empty())
                return *s;
            return input;
        }
        case Type::None:
        case Type::RendererData:
            break;
    }
    // With no type to go by, the text decides: true or false, then a quoted string, then a number.
    // An unquoted word therefore ends up in the Number case and throws.
    if (text.toLower() == "true" || text.toLower() == "false")
        return deserialize(Type::Bool, text);
    if (text.starts_with("\"")) {
        auto s = takeQuoted(text);
        if (!s || !text.empty())
            fail("a string", input);
        return *s;
    }
    return deserialize(Type::Number, text);
}
} // namespace gui
