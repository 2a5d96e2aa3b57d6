#pragma once

#include "gui/RendererData.hpp"
#include "gui/String.hpp"

#include <map>
#include <memory>
#include <vector>

namespace gui {
// Renderer sections read from a theme file (format: libs/gui/THEME_FORMAT.md).
class Theme {
public:
    Theme() = default;
    explicit Theme(const String& path) { load(path); }

    // Throws gui::Exception ("path:line: reason", or "Couldn't load <path>") and then leaves the theme
    // as it was. On success the sections the file defines get its properties in place (objects handed
    // out stay the same) and new sections are added.
    void load(const String& path);

    // The same object on every call. A section absent from a theme that loaded a file throws; a theme
    // that never loaded one creates the section empty and warns.
    std::shared_ptr<RendererData> getRenderer(const String& section);
    std::shared_ptr<RendererData> getRendererNoThrow(const String& section) const;
    void addRenderer(const String& section, std::shared_ptr<RendererData> data);
    bool removeRenderer(const String& section);
    std::vector<String> getSections() const;
    const String& getPath() const { return m_path; }

    // Never null: an empty theme until set.
    static void setDefault(std::shared_ptr<Theme> theme);
    static std::shared_ptr<Theme> getDefault();

private:
    std::map<String, std::shared_ptr<RendererData>> m_sections;
    String m_path;
    bool m_loaded = false;
};
} // namespace gui
