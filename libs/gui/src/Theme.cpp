/*
 * Loads theme files into named sections of renderer properties and keeps the process-wide default
 * theme. Loading runs in stages: the text is parsed into raw items, a data object is chosen for
 * each section, values are deserialized and "&Name" references resolved against those objects, and
 * sections that contain themselves are refused. The theme's own map and the existing data objects
 * are touched after all of that has succeeded, so a file with an error leaves the theme as it was.
 * Existing section objects are refilled, not replaced, so whoever already holds one sees the new
 * properties.
 */
#include "gui/Theme.hpp"

#include "gui/Deserializer.hpp"
#include "gui/Exception.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace gui {
namespace {
// One entry of a section: either a property, whose value holds the text up to the ';', or a nested
// section, whose children hold its entries. The nested flag tells which, since an empty nested
// section has no children either. The line is where the name stood and is used in later error
// messages.
struct Item {
    String name;
    std::size_t line = 0;
    String value;               // raw value text, for a property
    std::vector<Item> children; // items of a nested section
    bool nested = false;
};

struct Section {
    String name;
    std::size_t line = 0;
    std::vector<Item> items;
};

// Parses the file's structure; values stay raw text until every section name is known.
class Parser {
public:
    // Comments are removed once, up front, so none of the reading methods has to deal with them.
    // m_pos therefore indexes the stripped text, not the original.
    Parser(const std::u32string& text, String path) : m_text(stripComments(text)), m_path(std::move(path)) {}

    // Reads "Name { items }" until the text ends. An empty file gives an empty list. Section names
    // must be unique within the file, because load() later keys its objects by name.
    std::vector<Section> parse() {
        std::vector<Section> sections;
        std::set<String> names;
        while (true) {
            skipSpace();
            if (atEnd())
                break;
            Section section;
            section.line = m_line;
            section.name = readName();
            if (!names.insert(section.name).second)
                error(section.line, "duplicate section \"" + section.name + "\"");
            skipSpace();
            expect(U'{');
            section.items = readItems();
            sections.push_back(std::move(section));
        }
        return sections;
    }

    // Also used by load() after parsing, so that bad values and references are reported in the
    // same "path:line: reason" form as syntax errors.
    [[noreturn]] void error(std::size_t line, const String& reason) const {
        throw Exception((m_path + ":" + String::fromNumber(line) + ": " + reason).toStdString());
    }

private:
    // Replaces comments by blanks but keeps their newlines, so m_line still matches the file.
    // Comment marks inside quoted strings are left alone: "a//b" in quotes stays whole.
    static std::u32string stripComments(const std::u32string& in) {
        std::u32string out;
        out.reserve(in.size());
        bool quoted = false;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const char32_t c = in[i];
            if (quoted) {
                out += c;
                // The character after a backslash is copied unseen, so an escaped quote does not
                // end the string. A bare newline does end it here, so that one missing quote does
                // not hide the comments on the lines after it; readValue() then reports the
                // string.
                if (c == U'\\' && i + 1 < in.size())
                    out += in[++i];
                else if (c == U'"' || c == U'\n')
                    quoted = false;
                continue;
            }
            if (c == U'"')
                quoted = true;
            if (c == U'/' && i + 1 < in.size() && in[i + 1] == U'/') {
                while (i < in.size() && in[i] != U'\n')
                    ++i;
                if (i < in.size())
                    out += U'\n';
                continue;
            }
            if (c == U'/' && i + 1 < in.size() && in[i + 1] == U'*') {
                i += 2;
                while (i < in.size() && !(in[i] == U'*' && i + 1 < in.size() && in[i + 1] == U'/')) {
                    out += in[i] == U'\n' ? U'\n' : U' ';
                    ++i;
                }
                ++i;
                out += U' ';
                continue;
            }
            out += c;
        }
        return out;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }

    void skipSpace() {
        // 0xFEFF is the byte order mark; treating it as blank lets a file start with one.
        while (!atEnd() && (m_text[m_pos] == U' ' || m_text[m_pos] == U'\t' || m_text[m_pos] == U'\r' ||
                            m_text[m_pos] == U'\n' || m_text[m_pos] == 0xFEFF)) {
            if (m_text[m_pos] == U'\n')
                ++m_line;
            ++m_pos;
        }
    }

    static bool nameStart(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_'; }
    static bool nameChar(char32_t c) { return nameStart(c) || (c >= U'0' && c <= U'9') || c == U'-' || c == U'.'; }

    // Expects blanks to be skipped already. A name starts with a letter or underscore and may go
    // on with digits, '-' and '.', so "Button.Hover-2" is one name while "2nd" is an error.
    String readName() {
        if (atEnd() || !nameStart(m_text[m_pos]))
            error(m_line, atEnd() ? String("name expected at the end of the file")
                                  : "name expected, found '" + String(m_text[m_pos]) + "'");
        const std::size_t start = m_pos;
        while (!atEnd() && nameChar(m_text[m_pos]))
            ++m_pos;
        return String(m_text.substr(start, m_pos - start));
    }

    void expect(char32_t c) {
        if (atEnd() || m_text[m_pos] != c)
            error(m_line,
                  "'" + String(c) + "' expected" +
                      (atEnd() ? String(" at the end of the file") : ", found '" + String(m_text[m_pos]) + "'"));
        ++m_pos;
    }

    // Called with the opening brace already consumed, and consumes the matching closing one.
    // Nested sections recurse, each call returning at its own '}'. Repeated names are not refused
    // here; when load() builds the properties, the later one overwrites the earlier.
    std::vector<Item> readItems() {
        std::vector<Item> items;
        while (true) {
            skipSpace();
            if (atEnd())
                error(m_line, "'}' expected at the end of the file");
            if (m_text[m_pos] == U'}') {
                ++m_pos;
                return items;
            }
            Item item;
            item.line = m_line;
            item.name = readName();
            skipSpace();
            if (!atEnd() && m_text[m_pos] == U'{') {
                ++m_pos;
                item.nested = true;
                item.children = readItems();
            } else {
                expect(U'=');
                item.value = readValue(item.line);
            }
            items.push_back(std::move(item));
        }
    }

    // Collects the text up to the first ';' outside quotes, then trims it. Quotes and escapes stay
    // in the result: the source "a;b"; gives the value "a;b" with its quotes. Errors about a
    // missing ';' use the item's line, because the scan may have moved on to later lines by the
    // time it notices.
    String readValue(std::size_t itemLine) {
        std::u32string value;
        bool quoted = false;
        while (true) {
            if (atEnd())
                error(itemLine, "';' expected after the value");
            const char32_t c = m_text[m_pos];
            if (c == U'\n') {
                if (quoted)
                    error(m_line, "unterminated string");
                ++m_line;
            }
            // An unquoted brace can't be part of a value, so it means the ';' was left out: for
            // "Width = 5 }" the error points at Width instead of swallowing the next section.
            if (!quoted && (c == U'}' || c == U'{'))
                error(itemLine, "';' expected after the value");
            ++m_pos;
            if (quoted) {
                value += c;
                if (c == U'\\' && !atEnd())
                    value += m_text[m_pos++];
                else if (c == U'"')
                    quoted = false;
                continue;
            }
            if (c == U';')
                break;
            if (c == U'"')
                quoted = true;
            value += c;
        }
        const String trimmed = String(value).trim();
        if (trimmed.empty())
            error(itemLine, "empty value");
        return trimmed;
    }

    std::u32string m_text;
    String m_path;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
};

// Guards the defaultTheme pointer, not the contents of the theme it points to.
std::mutex defaultMutex;
std::shared_ptr<Theme> defaultTheme;
} // namespace

void Theme::load(const String& path) {
    // Binary mode keeps the bytes as stored, without newline translation, before they are decoded
    // as UTF-8.
    std::ifstream file(path.toStdString(), std::ios::binary);
    if (!file)
        throw Exception("Couldn't load " + path.toStdString());
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw Exception("Couldn't load " + path.toStdString());

    Parser parser(decodeUtf8(bytes.data(), bytes.size()), path);
    const std::vector<Section> sections = parser.parse();
    // The folder of the theme file, "themes" for "themes/dark.txt", is handed to the deserializer
    // along with each value.
    const String folder(std::filesystem::path(path.toStdString()).parent_path().string());

    // Section objects: the existing ones are refilled in place, new ones are made.
    std::map<String, std::shared_ptr<RendererData>> targets;
    // All objects exist before any value is built, so "&Name" may refer to a section that comes
    // later in the file.
    for (const Section& section : sections) {
        auto it = m_sections.find(section.name);
        targets[section.name] = it != m_sections.end() ? it->second : RendererData::create();
    }

    // Turns items into properties, calling itself for nested sections, which get a new data object
    // of their own. It is a std::function because a lambda can't name itself.
    std::function<RendererData::Properties(const std::vector<Item>&)> build = [&](const std::vector<Item>& items) {
        RendererData::Properties properties;
        for (const Item& item : items) {
            if (item.nested) {
                properties[item.name] = RendererData::create(build(item.children));
                continue;
            }
            // "& Button" and "&Button" both refer to the section Button. Sections of this file are
            // looked up first, then those the theme already had. The property shares the section's
            // object rather than copying it, so later changes to that section show through it.
            if (item.value.starts_with("&")) {
                const String target = item.value.substr(1).trim();
                auto it = targets.find(target);
                if (it == targets.end()) {
                    auto old = m_sections.find(target);
                    if (old == m_sections.end())
                        parser.error(item.line, "unknown section \"" + target + "\"");
                    properties[item.name] = old->second;
                } else
                    properties[item.name] = it->second;
                continue;
            }
            // The deserializer knows nothing of the file, so its exception is rethrown with the
            // path, line and property name added.
            try {
                properties[item.name] =
                    Deserializer::deserialize(Deserializer::typeForProperty(item.name), item.value, folder);
            } catch (const Exception& e) {
                parser.error(item.line, item.name + ": " + String(e.what()));
            }
        }
        return properties;
    };

    // Kept in the same order as sections, so that index i means the same section in both lists;
    // the check for self-reference below relies on it.
    std::vector<std::pair<std::shared_ptr<RendererData>, RendererData::Properties>> filled;
    for (const Section& section : sections)
        filled.emplace_back(targets[section.name], build(section.items));

    // A section that reaches itself through "&Name" (directly, or through other sections old or new) would hold
    // itself: refused, as every walk over nested renderers would never end.
    std::map<const RendererData*, const RendererData::Properties*> newProperties;
    for (const auto& [data, properties] : filled)
        newProperties[data.get()] = &properties;
    // Existing objects still hold their old properties at this point. The walk must see what they
    // are about to hold, so the new properties take precedence, and an object this load does not
    // refill is read directly.
    const auto propertiesOf = [&](const RendererData* data) {
        const auto it = newProperties.find(data);
        return it != newProperties.end() ? it->second : &data->propertyValuePairs();
    };
    std::set<const RendererData*> seen;
    std::function<bool(const RendererData*, const RendererData*)> reaches = [&](const RendererData* from,
                                                                                const RendererData* to) {
        // Visiting an object once is enough, and it is what ends the walk on a cycle that does not
        // pass through the start: from A, with A -> B -> C -> B, the second visit to B returns
        // false.
        if (!seen.insert(from).second)
            return false;
        for (const auto& [name, value] : *propertiesOf(from))
            if (value.getType() == PropertyValue::Type::RendererData &&
                (value.getRenderer().get() == to || reaches(value.getRenderer().get(), to)))
                return true;
        return false;
    };
    for (std::size_t i = 0; i < sections.size(); ++i) {
        seen.clear();
        if (reaches(filled[i].first.get(), filled[i].first.get()))
            parser.error(sections[i].line, "section \"" + sections[i].name + "\" refers to itself");
    }

    // Everything read: only now is the theme changed.
    for (const auto& [name, data] : targets)
        m_sections[name] = data;
    // Sections the theme already had but the file does not name are left in place with their
    // properties.
    for (auto& [data, properties] : filled)
        data->replaceProperties(std::move(properties));
    m_path = path;
    m_loaded = true;
}

// Before a load, an unknown section is created empty and stored, so a later load() that names it
// fills the very object returned here. Once a file has been loaded, an unknown name throws
// instead.
std::shared_ptr<RendererData> Theme::getRenderer(const String& section) {
    auto it = m_sections.find(section);
    if (it != m_sections.end())
        return it->second;
    if (m_loaded)
        throw Exception(("No section \"" + section + "\" in the theme " + m_path).toStdString());
    warn("Theme section \"" + section + "\" requested before a theme file was loaded; it is created empty");
    auto data = RendererData::create();
    m_sections.emplace(section, data);
    return data;
}

// Returns null for an unknown section and creates nothing, which lets a caller fall back to data
// of its own.
std::shared_ptr<RendererData> Theme::getRendererNoThrow(const String& section) const {
    auto it = m_sections.find(section);
    return it != m_sections.end() ? it->second : nullptr;
}

// Replaces the map entry; the object stored there before is not altered, so its holders keep the
// old data. Null is turned into empty data, so the entry never stays null.
void Theme::addRenderer(const String& section, std::shared_ptr<RendererData> data) {
    m_sections[section] = data ? std::move(data) : RendererData::create();
}

// Drops the theme's reference only. Data still held elsewhere lives on, but later loads no longer
// refill it through this theme.
bool Theme::removeRenderer(const String& section) {
    return m_sections.erase(section) > 0;
}

std::vector<String> Theme::getSections() const {
    std::vector<String> names;
    for (const auto& [name, data] : m_sections)
        names.push_back(name);
    return names;
}

// Passing null resets the default: the next getDefault() makes a new, empty theme.
void Theme::setDefault(std::shared_ptr<Theme> theme) {
    std::lock_guard lock(defaultMutex);
    defaultTheme = std::move(theme);
}

// The check and the creation share one lock, so two threads asking first can't end up with
// different themes.
std::shared_ptr<Theme> Theme::getDefault() {
    std::lock_guard lock(defaultMutex);
    if (!defaultTheme)
        defaultTheme = std::make_shared<Theme>();
    return defaultTheme;
}
} // namespace gui
