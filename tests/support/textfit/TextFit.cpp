#include "textfit/TextFit.hpp"
#include "textfit/Contrast.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/CloudStorageList.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/BackendRenderTargetSFML.hpp>
#include <gui/ComboBox.hpp>
#include <gui/EditBox.hpp>
#include <gui/Gui.hpp>
#include <gui/Label.hpp>
#include <gui/RadioButton.hpp>
#include <gui/ScrollablePanel.hpp>
#include <gui/Slider.hpp>
#include <gui/Tabs.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/OpenGL.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace textfit_support {

namespace {

struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    float width() const { return right - left; }
    float height() const { return bottom - top; }
};

Rect rectOf(const gui::FloatRect& r) {
    return {r.left, r.top, r.left + r.width, r.top + r.height};
}

Rect intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

std::string show(const Rect& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.1f..%.1f x %.1f..%.1f", r.left, r.right, r.top, r.bottom);
    return buffer;
}

std::string show(sf::Color c) {
    return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

std::string utf8(const std::u32string& text) {
    return gui::String(text).toStdString();
}

// How far `inner` reaches out of `outer` on its worst side; the vertical sides count unless `vertical` is false,
// the horizontal ones unless `horizontal` is false.
float reachOut(const Rect& inner, const Rect& outer, bool horizontal, bool vertical) {
    float out = 0;
    if (horizontal)
        out = std::max({out, outer.left - inner.left, inner.right - outer.right});
    if (vertical)
        out = std::max({out, outer.top - inner.top, inner.bottom - outer.bottom});
    return out;
}

bool blank(char32_t c) {
    return c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// FreeType faces of the fonts texts are drawn with, by file, to ask which characters they have.
class Faces {
public:
    Faces() {
        if (FT_Init_FreeType(&m_library) != 0)
            throw std::runtime_error("FreeType did not start");
    }
    ~Faces() {
        for (auto& [path, face] : m_faces)
            if (face)
                FT_Done_Face(face);
        FT_Done_FreeType(m_library);
    }
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;

    // Null when the file cannot be read.
    FT_Face face(const std::string& path) {
        auto [it, added] = m_faces.try_emplace(path, nullptr);
        if (added && FT_New_Face(m_library, path.c_str(), 0, &it->second) != 0)
            it->second = nullptr;
        return it->second;
    }

private:
    FT_Library m_library = nullptr;
    std::map<std::string, FT_Face> m_faces;
};

Faces& faces() {
    static Faces all;
    return all;
}

// One text as drawn.
struct Drawn {
    const gui::Widget* widget = nullptr;
    std::u32string text;
    std::string fontPath;
    unsigned int characterSize = 0;
    sf::Color fill;
    sf::Color outline;
    float outlineThickness = 0;
    Rect ink;
    Rect clip;
    // The pixels under the visible ink before the text was drawn, row by row from the top left of `behindRect`.
    std::vector<sf::Color> behind;
    Rect behindRect;
    // Where a later drawing of the same text by the same widget, in another colour, covers this one (a progress
    // bar redraws its text over its filled part).
    std::vector<Rect> redrawn;
    // This is such a redrawing: its own clip is the part recoloured, not a cut; it stands on what was behind the
    // first drawing.
    bool recolouring = false;
};

// Draws like the SFML target and keeps each text with what lay behind it.
class InkRecorder : public gui::BackendRenderTargetSFML {
public:
    explicit InkRecorder(sf::RenderTexture& texture) : BackendRenderTargetSFML(texture), m_texture(texture) {}

    void drawText(const gui::RenderStates& states, const gui::Text& text) override {
        // One SFML text per run of a font: the characters the main font lacks come from a fallback.
        const std::vector<sf::Text> none;
        for (const sf::Text& run : text.getString().empty() ? none : text.getSfmlTexts()) {
            Drawn d;
            d.widget = getDrawnWidget();
            for (const sf::Uint32 c : run.getString())
                d.text.push_back(static_cast<char32_t>(c));
            d.fontPath = fontOf(text.getFont(), run.getFont()).toStdString();
            d.characterSize = text.getCharacterSize();
            d.fill = run.getFillColor();
            d.outline = run.getOutlineColor();
            d.outlineThickness = run.getOutlineThickness();
            const sf::FloatRect bounds = run.getGlobalBounds();
            gui::Transform t = states.transform;
            t.translate(text.getPosition());
            d.ink = rectOf(t.transformRect({bounds.left, bounds.top, bounds.width, bounds.height}));
            d.clip = rectOf(getClip());
            readBehind(d);
            m_texts.push_back(std::move(d));
        }
        BackendRenderTargetSFML::drawText(states, text);
    }

    std::vector<Drawn>& texts() { return m_texts; }

private:
    // The path of the font a run is drawn with: the text's own, or the fallback it took.
    static const gui::String& fontOf(const gui::Font& main, const sf::Font* drawn) {
        for (const gui::Font& fallback : gui::Font::getFallbackFonts())
            if (drawn != nullptr && fallback.getSfmlFont() == drawn && main.getSfmlFont() != drawn)
                return fallback.getId();
        return main.getId();
    }

    // The pixels a clip lets through: the target puts its edges on the nearest pixel edges, so that a text cut by
    // the clip draws nothing in a pixel row the clip covers less than half.
    static Rect drawnPixels(const Rect& clip) {
        return {std::round(clip.left), std::round(clip.top), std::round(clip.right), std::round(clip.bottom)};
    }

    void readBehind(Drawn& d) {
        const sf::Vector2u size = m_texture.getSize();
        const Rect visible = intersect(intersect(d.ink, drawnPixels(d.clip)), {0, 0, float(size.x), float(size.y)});
        if (visible.empty())
            return;
        const int x = static_cast<int>(std::floor(visible.left)), y = static_cast<int>(std::floor(visible.top));
        const int w = std::max(1, static_cast<int>(std::ceil(visible.right)) - x);
        const int h = std::max(1, static_cast<int>(std::ceil(visible.bottom)) - y);
        std::vector<sf::Uint8> pixels(static_cast<std::size_t>(w * h * 4));
        if (!m_texture.setActive(true))
            return;
        // The render texture's rows go from the bottom up.
        glReadPixels(x, static_cast<GLint>(size.y) - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        d.behindRect = {float(x), float(y), float(x + w), float(y + h)};
        d.behind.reserve(static_cast<std::size_t>(w * h));
        // Bottom row first in GL's order: turned to top first.
        for (int row = h - 1; row >= 0; --row)
            for (int col = 0; col < w; ++col) {
                const std::size_t i = static_cast<std::size_t>((row * w + col) * 4);
                d.behind.emplace_back(pixels[i], pixels[i + 1], pixels[i + 2]);
            }
    }

    sf::RenderTexture& m_texture;
    std::vector<Drawn> m_texts;
};

std::string widgetPath(const gui::Widget* widget, const std::u32string& text) {
    std::vector<std::string> parts;
    for (const gui::Widget* w = widget; w && w->getParent(); w = w->getParent()) {
        const gui::String& name = w->getWidgetName();
        parts.push_back(name.empty() ? w->getWidgetType().toStdString() : name.toStdString());
    }
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        path += (path.empty() ? "" : "/") + *it;
    if (text.empty())
        return path;
    std::u32string start = text.substr(0, 24);
    for (char32_t& c : start)
        if (c == U'\n' || c == U'|')
            c = U' ';
    return path + " \"" + utf8(start) + (text.size() > 24 ? "…" : "") + "\"";
}

bool insideScrollingParent(const gui::Widget* widget) {
    for (const gui::Widget* w = widget->getParent(); w; w = w->getParent())
        if (dynamic_cast<const gui::ScrollablePanel*>(w))
            return true;
    return false;
}

// Whether the widget drew a text itself.
bool drewText(const std::vector<Drawn>& texts, const gui::Widget* widget) {
    return std::any_of(texts.begin(), texts.end(), [&](const Drawn& d) { return d.widget == widget; });
}

Rect widgetRect(const gui::Widget& w) {
    const gui::Vector2f p = w.getAbsolutePosition();
    return {p.x, p.y, p.x + w.getSize().x, p.y + w.getSize().y};
}

void checkGlyphs(const Drawn& d, std::vector<Finding>& findings, const std::string& path) {
    const FT_Face face = faces().face(d.fontPath);
    if (!face)
        return;
    // Each kind of fault once per text, with the characters it has.
    std::map<std::string, std::string> codes;
    std::set<char32_t> seen;
    for (const char32_t c : d.text) {
        if (c < 0x20 || !seen.insert(c).second)
            continue;
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned int>(c));
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0) {
            codes["missing glyph (the font's box is drawn)"] += code;
            continue;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        const int points = face->glyph->outline.n_points;
        if (blank(c) && points > 0)
            codes["blank drawn with ink"] += code;
        // SFML draws every glyph but the space and the tab as a quad a pixel wider than its ink on each side: an
        // empty glyph shows the font texture's white corner, a dot on the baseline.
        else if (points == 0 && c != U' ' && c != U'\t')
            codes["empty glyph drawn as a dot"] += code;
    }
    for (const auto& [kind, list] : codes)
        findings.push_back({path, kind, "characters" + list});
}

void checkContrast(const Drawn& d, std::vector<Finding>& findings, const std::string& path) {
    if (d.fill.a == 0 || d.behind.empty())
        return;
    const double needed = d.characterSize >= 24 ? 3.0 : 4.5;
    std::vector<double> ratios;
    std::vector<sf::Color> backs;
    ratios.reserve(d.behind.size());
    const int width = static_cast<int>(d.behindRect.width());
    for (std::size_t i = 0; i < d.behind.size(); ++i) {
        const sf::Color& b = d.behind[i];
        // What a recolouring covers is measured with it.
        const float x = d.behindRect.left + static_cast<float>(static_cast<int>(i) % std::max(width, 1)) + 0.5f;
        const float y = d.behindRect.top + static_cast<float>(static_cast<int>(i) / std::max(width, 1)) + 0.5f;
        const auto inside = [&](const Rect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        if (std::any_of(d.redrawn.begin(), d.redrawn.end(), inside) || (d.recolouring && !inside(d.clip)))
            continue;
        // An outline of a pixel or more is what the glyph's fill stands against.
        const sf::Color back = d.outlineThickness >= 1 ? over(d.outline, b) : b;
        ratios.push_back(contrast(over(d.fill, back), back));
        backs.push_back(back);
    }
    if (ratios.empty())
        return;
    // The tenth worst of a hundred pixels, so that a panel's rounded corner or a lone icon pixel does not decide.
    std::vector<std::size_t> order(ratios.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::size_t at = order.size() / 10;
    std::nth_element(order.begin(), order.begin() + static_cast<long>(at), order.end(),
                     [&](std::size_t a, std::size_t b) { return ratios[a] < ratios[b]; });
    const double ratio = ratios[order[at]];
    if (ratio >= needed)
        return;
    char figure[160];
    std::snprintf(figure, sizeof figure, "%.2f : 1 < %.1f : 1 (%u px, %s text on %s%s)", ratio, needed, d.characterSize,
                  show(d.fill).c_str(), show(backs[order[at]]).c_str(),
                  d.outlineThickness >= 1 ? ", its outline" : " drawn behind");
    findings.push_back({path, "contrast", figure});
}

// What the player acts on.
bool isControl(const gui::Widget& w) {
    return dynamic_cast<const ComboButton*>(&w) || dynamic_cast<const PictureTextWidget*>(&w) ||
           dynamic_cast<const gui::EditBox*>(&w) || dynamic_cast<const gui::ComboBox*>(&w) ||
           dynamic_cast<const gui::Slider*>(&w) || dynamic_cast<const gui::Tabs*>(&w) ||
           dynamic_cast<const gui::RadioButton*>(&w);
}

bool within(const Rect& inner, const Rect& outer) {
    const Rect both = intersect(inner, outer);
    return !inner.empty() && both.width() >= inner.width() - 0.5f && both.height() >= inner.height() - 0.5f;
}

void addCovered(const std::string& control, const Rect& own, const gui::Widget& cover, std::vector<Finding>& findings) {
    findings.push_back({control, "covered by the layer kept on top " + widgetPath(&cover, U""),
                        "control " + show(own) + " under " + show(widgetRect(cover))});
}

// The tiles of a list, each a control of its own, that are shown and wholly under `cover`; false for another widget.
template <class List>
bool findCoveredTiles(const gui::Widget& w, const Rect& shown, const gui::Widget& cover,
                      std::vector<Finding>& findings) {
    const auto* list = dynamic_cast<const List*>(&w);
    if (!list)
        return false;
    const gui::Vector2f origin = list->getAbsolutePosition() + list->getChildWidgetsOffset() -
                                 gui::Vector2f(static_cast<float>(list->getHorizontalScrollbarValue()),
                                               static_cast<float>(list->getVerticalScrollbarValue()));
    const auto& tiles = list->getListDisplayed();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const sf::Vector2f p = tiles[i].picText.getPosition(), size = tiles[i].picText.getSize();
        const Rect tile{origin.x + p.x, origin.y + p.y, origin.x + p.x + size.x, origin.y + p.y + size.y};
        if (list->isEnabled() && within(tile, intersect(shown, widgetRect(w))) && within(tile, widgetRect(cover)))
            addCovered(widgetPath(&w, U"") + " tile " + std::to_string(i), tile, cover, findings);
    }
    return true;
}

// Each enabled control shown under `cover` (within every parent, so not scrolled away) and wholly inside it.
void findCovered(const gui::Widget& w, const Rect& shown, const gui::Widget& cover, std::vector<Finding>& findings) {
    if (!w.isVisible())
        return;
    if (findCoveredTiles<InventoryList>(w, shown, cover, findings) ||
        findCoveredTiles<CloudStorageList>(w, shown, cover, findings))
        return;
    const Rect own = widgetRect(w);
    const Rect seen = intersect(own, shown);
    if (!within(own, shown))
        return;
    if (isControl(w)) {
        if (w.isEnabled() && within(own, widgetRect(cover)))
            addCovered(widgetPath(&w, U""), own, cover, findings);
        return;
    }
    if (const auto* container = dynamic_cast<const gui::Container*>(&w))
        for (const gui::Widget::Ptr& child : container->getWidgets())
            findCovered(*child, seen, cover, findings);
}

} // namespace

const std::vector<sf::Vector2u>& sizes() {
    static const std::vector<sf::Vector2u> all{{1280, 720}, {1024, 768}, {1920, 1080}};
    return all;
}

const std::vector<int>& densities() {
    static const std::vector<int> all{96, 157};
    return all;
}

const std::vector<Language>& languages() {
    static const std::vector<Language> all{{"english", "en"}, {"french", "fr"}};
    return all;
}

const Language& language(const std::string& shortName) {
    for (const Language& l : languages())
        if (shortName == l.shortName)
            return l;
    throw std::runtime_error("no language " + shortName);
}

void everySize(Shard& shard, const std::string& state, const std::function<void(sf::Vector2u)>& resize,
               const std::function<void()>& reach, const std::function<void()>& leave) {
    for (const sf::Vector2u size : sizes())
        for (const int dpi : densities()) {
            GuiManager::get().applyScaleForDpi(dpi);
            GuiManager::get().getGui().setSize({static_cast<float>(size.x), static_cast<float>(size.y)});
            resize(size);
            reach();
            shard.check(state, size, dpi, GuiManager::get().getGui());
            leave();
        }
    GuiManager::get().applyScaleForDpi(96);
}

std::string longestName(std::size_t length) {
    std::string name;
    for (std::size_t i = 0; i < length; ++i)
        name += i % 10 == 9 ? 'M' : 'W';
    return name;
}

std::vector<Finding> measure(gui::Gui& gui, const std::filesystem::path& picture) {
    const gui::Vector2f guiSize = gui.getSize();
    sf::RenderTexture texture;
    if (!texture.create(static_cast<unsigned int>(guiSize.x), static_cast<unsigned int>(guiSize.y)))
        throw std::runtime_error("Couldn't create a render texture (is there a display?)");
    // The game's clear colour under its land, which windows over the land let through.
    texture.clear(sf::Color(40, 44, 52));
    std::vector<Drawn> texts;
    {
        InkRecorder recorder(texture);
        gui.draw(recorder);
        texts = std::move(recorder.texts());
    }
    texture.display();
    if (!picture.empty()) {
        std::filesystem::create_directories(picture.parent_path());
        if (!texture.getTexture().copyToImage().saveToFile(picture.string()))
            throw std::runtime_error("Couldn't write " + picture.string());
    }

    // A text drawn again by its widget at the same place in another colour, within its first clip, recolours a part
    // of it.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            Drawn& first = texts[j];
            Drawn& again = texts[i];
            if (!again.widget || again.widget != first.widget || again.text != first.text || first.recolouring ||
                again.fill == first.fill || std::abs(again.ink.left - first.ink.left) > 0.5f ||
                std::abs(again.ink.top - first.ink.top) > 0.5f)
                continue;
            const Rect inFirst = intersect(again.clip, first.clip);
            if (inFirst.width() < again.clip.width() - 0.5f || inFirst.height() < again.clip.height() - 0.5f)
                continue;
            again.recolouring = true;
            again.behind = first.behind;
            again.behindRect = first.behindRect;
            first.redrawn.push_back(again.clip);
            break;
        }

    std::vector<Finding> findings;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Drawn& d = texts[i];
        if (!d.widget)
            continue;
        const std::string path = widgetPath(d.widget, d.text);
        checkGlyphs(d, findings, path);
        const bool inked = std::any_of(d.text.begin(), d.text.end(), [](char32_t c) { return c > 0x20 && !blank(c); });
        const Rect visible = intersect(d.ink, d.clip);
        // Scrolled out of view, or nothing to see.
        if (!inked || visible.empty() || d.ink.empty())
            continue;

        const auto* edit = dynamic_cast<const gui::EditBox*>(d.widget);
        const auto* label = dynamic_cast<const gui::Label*>(d.widget);
        // A list of item tiles scrolls its row; typed text scrolls sideways in its box; a label with a scroll bar, or
        // any text in a scrolling panel, up and down.
        const bool list = dynamic_cast<const InventoryList*>(d.widget) != nullptr;
        const bool sideways = !list && !(edit && !edit->getText().empty());
        const bool labelScrolls =
            label && !label->getAutoSize() && label->getScrollbarPolicy() != gui::Scrollbar::Policy::Never;
        const bool upDown = !list && !labelScrolls && !insideScrollingParent(d.widget);
        const Rect own = widgetRect(*d.widget);
        // An auto-sized label is as large as its text, and a radio button's text lies beside its box: their parents'
        // clip and their siblings tell whether they fit.
        const bool sizedByItsText =
            (label && label->getAutoSize()) || dynamic_cast<const gui::RadioButton*>(d.widget) != nullptr;
        const float outOfWidget = sizedByItsText ? 0 : reachOut(d.ink, own, sideways, !labelScrolls && !list);
        const float cut = d.recolouring ? 0 : reachOut(d.ink, d.clip, sideways, upDown);
        // Up to 2 px: a descender's antialiased edge past a box sized to the line spacing.
        if (outOfWidget > 2)
            findings.push_back({path, "out of its widget",
                                "text " + show(d.ink) + " in widget " + show(own) + ", " +
                                    std::to_string(static_cast<int>(std::ceil(outOfWidget))) + " px out"});
        else if (cut > 2)
            findings.push_back({path, "cut by its parents",
                                "text " + show(d.ink) + " in clip " + show(d.clip) + ", " +
                                    std::to_string(static_cast<int>(std::ceil(cut))) + " px cut"});

        for (std::size_t j = 0; j < i && !d.recolouring; ++j) {
            const Drawn& e = texts[j];
            if (!e.widget || e.widget == d.widget || e.widget->getParent() != d.widget->getParent())
                continue;
            const Rect both = intersect(visible, intersect(e.ink, e.clip));
            if (both.width() > 1 && both.height() > 1) {
                char figure[64];
                std::snprintf(figure, sizeof figure, "by %.1f x %.1f px", both.width(), both.height());
                findings.push_back({path, "overlaps " + widgetPath(e.widget, e.text), figure});
            }
        }
        // A sibling that is not a text of its own, such as a picture or a tile, laid over the text.
        // A group draws nothing of its own: what it holds is not the text's sibling.
        if (const gui::Container* parent = d.recolouring ? nullptr : d.widget->getParent())
            for (const gui::Widget::Ptr& sibling : parent->getWidgets()) {
                if (sibling.get() == d.widget || !sibling->isVisible() || drewText(texts, sibling.get()) ||
                    sibling->getWidgetType() == "Group")
                    continue;
                const Rect both = intersect(visible, widgetRect(*sibling));
                if (both.width() > 2 && both.height() > 2) {
                    char figure[64];
                    std::snprintf(figure, sizeof figure, "by %.1f x %.1f px", both.width(), both.height());
                    findings.push_back({path, "runs into " + widgetPath(sibling.get(), U""), figure});
                }
            }
        checkContrast(d, findings, path);
    }

    // The tutorial's panel is the layer kept on top of the others: what it hides of the layers below.
    const std::vector<gui::Widget::Ptr> layers = gui.getWidgets();
    for (std::size_t top = 0; top < layers.size(); ++top) {
        if (!layers[top]->isVisible() || !dynamic_cast<const Tutorial::ClickThroughPanel*>(layers[top].get()))
            continue;
        for (std::size_t below = 0; below < top; ++below)
            findCovered(*layers[below], {0, 0, guiSize.x, guiSize.y}, *layers[top], findings);
    }
    return findings;
}

Shard::Shard(std::string window, std::string language, std::filesystem::path known)
    : m_window(std::move(window)), m_language(std::move(language)) {
    std::ifstream in(known);
    if (!in)
        throw std::runtime_error("Couldn't read " + known.string());
    const std::string prefix = m_window + " / ";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || !line.starts_with(prefix))
            continue;
        // window / state / language / ...
        const std::size_t state = line.find(" / ", prefix.size());
        if (state == std::string::npos || line.compare(state + 3, m_language.size() + 3, m_language + " / ") != 0)
            continue;
        const std::size_t bar = line.rfind(" | ");
        if (bar == std::string::npos)
            throw std::runtime_error(known.string() + ": a line without its reason: " + line);
        m_known[line.substr(0, bar)] = line.substr(bar + 3);
    }
}

std::filesystem::path Shard::defaultKnownList() {
    return build_paths::sourceDir() / "tests/game/textfit/known-findings.txt";
}

void Shard::check(const std::string& state, sf::Vector2u size, int dpi, gui::Gui& gui) {
    ++m_cases;
    const std::string where = m_window + " / " + state + " / " + m_language + " / " + std::to_string(size.x) + "x" +
                              std::to_string(size.y) + " " + std::to_string(dpi) + " dpi / ";
    std::filesystem::path picture;
    if (size == sf::Vector2u(1280, 720) && dpi == 96) {
        std::string file = m_window + "_" + state + "_" + m_language + ".png";
        std::replace(file.begin(), file.end(), ' ', '_');
        picture = build_paths::binaryDir() / "snapshots" / "textfit" / file;
    }
    for (const Finding& f : measure(gui, picture)) {
        const std::string key = where + f.widget + " / " + f.kind;
        if (!m_seen.insert(key).second)
            continue;
        m_figures[key] = f.figure;
        if (!m_known.contains(key))
            m_new.push_back(key + ": " + f.figure);
    }
}

void Shard::expectKnown() {
    if (const char* out = std::getenv("TEXTFIT_WRITE")) {
        std::ofstream file(out, std::ios::app);
        for (const std::string& key : m_seen)
            file << key << " | not mended yet\n";
        std::cout << m_seen.size() << " findings of " << m_window << " / " << m_language << " written to " << out
                  << '\n';
        return;
    }
    EXPECT_GT(m_cases, 0) << m_window << " / " << m_language << ": no case was checked";
    for (const std::string& finding : m_new)
        ADD_FAILURE() << "new finding: " << finding;
    for (const auto& [key, reason] : m_known)
        if (!m_seen.contains(key))
            ADD_FAILURE() << "a known finding no longer occurs, take its line off the list: " << key;
    std::cout << m_cases << " cases, " << m_seen.size() << " findings (" << m_new.size() << " new)\n";
    for (const std::string& key : m_seen)
        std::cout << "  " << key << ": " << m_figures[key] << '\n';
}

} // namespace textfit_support
