// Theme files: each input is loaded over a theme that already holds a file. A refused file leaves every section
// as it was; a taken one holds the sections it names, and loading it again into a fresh theme gives the same
// properties.

#include "FuzzSupport.hpp"

#include <gui/Exception.hpp>
#include <gui/Theme.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

std::filesystem::path folder;

using Snapshot = std::map<gui::String, gui::RendererData::Properties>;

Snapshot snapshot(const gui::Theme& theme) {
    Snapshot s;
    for (const gui::String& section : theme.getSections())
        s[section] = theme.getRendererNoThrow(section)->propertyValuePairs();
    return s;
}

// Nested renderers are new objects on each load: compare what they hold, not where.
bool sameContent(const gui::RendererData::Properties& a, const gui::RendererData::Properties& b);
bool sameValue(const gui::PropertyValue& a, const gui::PropertyValue& b) {
    if (a.getType() == gui::PropertyValue::Type::RendererData && b.getType() == gui::PropertyValue::Type::RendererData)
        return sameContent(a.getRenderer()->propertyValuePairs(), b.getRenderer()->propertyValuePairs());
    return a == b;
}
bool sameContent(const gui::RendererData::Properties& a, const gui::RendererData::Properties& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !sameValue(i->second, j->second))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz::makeFolder("theme");
    std::ofstream(folder / "base.txt") << "Label { TextColor = red; Padding = (1, 2); }\n"
                                          "Panel { BackgroundColor = #102030; Scrollbar { TrackColor = blue; } }\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = folder / "theme.txt";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    const gui::String path(file.string());

    gui::Theme theme((folder / "base.txt").string());
    const Snapshot before = snapshot(theme);
    bool overBase = true;
    try {
        theme.load(path);
    } catch (const gui::Exception&) {
        overBase = false;
        const Snapshot after = snapshot(theme);
        fuzz::require(after.size() == before.size(), "a refused file adds no section");
        for (const auto& [section, properties] : before)
            fuzz::require(sameContent(after.at(section), properties), "a refused file changes no section");
    }

    // A file that stands alone means the same over another theme and over itself.
    gui::Theme fresh;
    try {
        fresh.load(path);
    } catch (const gui::Exception&) {
        return 0;
    }
    fuzz::require(overBase, "a file that loads alone loads over another theme");
    const Snapshot alone = snapshot(fresh);
    for (const auto& [section, properties] : alone) {
        const auto loaded = theme.getRendererNoThrow(section);
        fuzz::require(loaded != nullptr && sameContent(loaded->propertyValuePairs(), properties),
                      "over another theme the file's sections hold its properties");
    }
    try {
        fresh.load(path);
    } catch (const gui::Exception&) {
        fuzz::fail("a file taken once is taken again");
    }
    const Snapshot twice = snapshot(fresh);
    fuzz::require(twice.size() == alone.size(), "loading a file again adds no section");
    for (const auto& [section, properties] : alone)
        fuzz::require(sameContent(twice.at(section), properties), "loading a file again changes nothing");
    return 0;
}
