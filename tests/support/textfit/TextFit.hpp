#pragma once

// The check that every text of the GUI fits its widget and can be read. The GUI is drawn once into a render
// texture; each text's drawn (ink) bounds are taken as it is drawn, with the widget that drew it, the clip its
// parents set, and the pixels already drawn behind it. A text is then checked for:
// - bounds: within its widget (unless the widget is sized by its text: an auto-sized label, a radio button) and
//   within its parents' clip, 2 px allowed for a descender's edge (free up and down inside a scrolling parent or a
//   label with a scroll bar, sideways for an edit box's typed text, both ways in a list of item tiles);
// - overlap: no text of a sibling widget over it, and no sibling that draws no text (a picture, a button's frame)
//   over more than 2 px of it;
// - contrast: its colour against the pixels behind it (or against its outline, when it has one of 1 px or more)
//   at least 4.5 : 1, or 3 : 1 from 24 px on, as WCAG asks of body and large text;
// - glyphs: every character drawn exists in its font, a blank (U+00A0...) has no ink, and no character but the
//   space and the tab has an empty glyph, which SFML draws as a dot.
//
// A Shard runs the cases of one window in one language and compares what it finds to the list of known findings
// beside the check's tests (lines "<finding> | <reason>"): it fails on any finding not on the list and on any line
// of its window and language that no longer occurs, so that the list only shrinks.

#include <SFML/System/Vector2.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gui {
class Gui;
}

namespace textfit_support {

// The window sizes and screen densities every window is checked at.
const std::vector<sf::Vector2u>& sizes();
const std::vector<int>& densities();
// The languages' names as LanguageManager loads them, with the short form printed in findings.
struct Language {
    const char* name;
    const char* shortName;
};
const std::vector<Language>& languages();
// The language of that short form; throws for another.
const Language& language(const std::string& shortName);

struct Finding {
    // Named ancestors and the widget, unnamed ones by their type, with the start of the text.
    std::string widget;
    // "out of its widget", "cut by its parents", "overlaps ...", "contrast", "missing glyph U+...", ...
    std::string kind;
    // What was measured.
    std::string figure;
};

// The texts of the GUI as drawn at its size; the picture is kept in `picture` when given.
std::vector<Finding> measure(gui::Gui& gui, const std::filesystem::path& picture = {});

// Longest data the server allows, for fixtures.
inline constexpr std::size_t kLandNameLength = 40;
inline constexpr std::size_t kPseudoLength = 20;
inline constexpr std::size_t kChatMessageLength = 1500;
// Wide characters first, so that the width is the widest such a name can be.
std::string longestName(std::size_t length);

class Shard {
public:
    // Reads the known list's lines of this window and language.
    Shard(std::string window, std::string language, std::filesystem::path known = defaultKnownList());
    // The GUI in `state` at that size and density. At 1280 x 720 and 96 dpi its picture is kept in
    // build/snapshots/textfit/.
    void check(const std::string& state, sf::Vector2u size, int dpi, gui::Gui& gui);
    // Test failures for the findings not on the list and for the list's lines that did not occur; prints both.
    // With TEXTFIT_WRITE set to a file, appends this shard's findings to it as known lines instead.
    void expectKnown();

    static std::filesystem::path defaultKnownList();

private:
    std::string m_window;
    std::string m_language;
    std::map<std::string, std::string> m_known; // finding -> reason
    std::set<std::string> m_seen;
    std::vector<std::string> m_new; // with their figures
    std::map<std::string, std::string> m_figures;
    int m_cases = 0;
};

// Each size and density: the GUI and the scene resized, the state reached afresh, checked, and left; the density
// of 96 dpi is restored at the end.
void everySize(Shard& shard, const std::string& state, const std::function<void(sf::Vector2u)>& resize,
               const std::function<void()>& reach, const std::function<void()>& leave);

} // namespace textfit_support
