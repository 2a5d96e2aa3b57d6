// gui_theme_check FILE [--require NAME,NAME,...]: loads a theme and lists its sections.
#include "gui/Exception.hpp"
#include "gui/Theme.hpp"

#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {
// The properties each toolkit widget reads, besides Opacity, OpacityDisabled and Font.
const std::map<std::string, std::set<std::string>>& knownProperties() {
    // Built on the first call and shared after that. An empty set is still an entry: for
    // ClickableWidget it means that only the three common properties pass, whereas a type absent
    // from the table is not checked at all.
    static const std::map<std::string, std::set<std::string>> table{
        {"Group", {"Padding"}},
        {"Panel", {"Padding", "Borders", "BorderColor", "BackgroundColor", "TextureBackground", "RoundedBorderRadius"}},
        {"ClickableWidget", {}},
        {"Label",
         {"TextColor", "TextStyle", "TextOutlineColor", "TextOutlineThickness", "BackgroundColor", "BorderColor",
          "Borders", "Padding", "TextureBackground", "ScrollbarWidth", "Scrollbar"}},
        {"RichTextLabel",
         {"TextColor", "TextStyle", "TextOutlineColor", "TextOutlineThickness", "BackgroundColor", "BorderColor",
          "Borders", "Padding", "TextureBackground", "ScrollbarWidth", "Scrollbar"}},
        {"Picture", {"Texture"}},
        {"EditBox",
         {"TextColor", "DefaultTextColor", "SelectedTextColor", "SelectedTextBackgroundColor", "CaretColor",
          "CaretWidth", "BackgroundColor", "BackgroundColorHover", "BackgroundColorDisabled", "BackgroundColorFocused",
          "BorderColor", "BorderColorHover", "BorderColorFocused", "Borders", "Padding", "RoundedBorderRadius",
          "TextureBackground", "TextStyle", "DefaultTextStyle"}},
        {"CheckBox",
         {"TextColor", "TextColorHover", "TextColorDisabled", "BackgroundColor", "BackgroundColorHover", "BorderColor",
          "BorderColorHover", "CheckColor", "CheckColorHover", "Borders", "TextDistanceRatio", "TextStyle",
          "TextureUnchecked", "TextureChecked", "TextureUncheckedHover", "TextureCheckedHover"}},
        {"Slider",
         {"TrackColor", "TrackColorHover", "ThumbColor", "ThumbColorHover", "BorderColor", "BorderColorHover",
          "Borders", "TextureTrack", "TextureTrackHover", "TextureThumb", "TextureThumbHover", "ThumbWithinTrack"}},
        {"ProgressBar",
         {"BackgroundColor", "FillColor", "TextColor", "TextColorFilled", "BorderColor", "Borders", "TextureBackground",
          "TextureFill", "TextStyle"}},
        {"Tabs",
         {"BackgroundColor", "BackgroundColorHover", "BackgroundColorDisabled", "SelectedBackgroundColor",
          "SelectedBackgroundColorHover", "TextColor", "TextColorHover", "TextColorDisabled", "SelectedTextColor",
          "SelectedTextColorHover", "BorderColor", "SelectedBorderColor", "Borders", "DistanceToSide",
          "RoundedBorderRadius", "TextureTab", "TextureSelectedTab", "TextureDisabledTab"}},
        {"Scrollbar",
         {"TrackColor", "TrackColorHover", "ThumbColor", "ThumbColorHover", "ArrowBackgroundColor",
          "ArrowBackgroundColorHover", "ArrowColor", "ArrowColorHover", "TextureTrack", "TextureThumb",
          "TextureArrowUp", "TextureArrowDown", "TextureArrowUpHover", "TextureArrowDownHover"}},
        {"ScrollablePanel",
         {"Padding", "Borders", "BorderColor", "BackgroundColor", "TextureBackground", "RoundedBorderRadius",
          "ScrollbarWidth", "Scrollbar"}},
        {"ChildWindow",
         {"TitleBarColor", "TitleColor", "TitleBarHeight", "BackgroundColor", "BorderColor", "BorderColorFocused",
          "Borders", "DistanceToSide", "TextureTitleBar", "TextureBackground", "CloseButton"}},
        {"SeparatorLine", {"Color"}},
        {"CanvasSFML", {}},
    };
    return table;
}

// Warnings go to the error stream and leave the exit status alone. Only the names of a renderer's
// own properties are checked, not their values or what a nested renderer holds.
void warnUnknownProperties(const gui::Theme& theme, const char* path) {
    for (const auto& [type, names] : knownProperties()) {
        auto data = theme.getRendererNoThrow(type);
        // A theme need not style every type; demanding a section is the job of --require.
        if (!data)
            continue;
        for (const auto& [name, value] : data->propertyValuePairs()) {
            const std::string n = name.toStdString();
            // For Picture, Texture is in the set and Font is common, so both pass, while Padding
            // draws a warning.
            if (!names.count(n) && n != "Opacity" && n != "OpacityDisabled" && n != "Font")
                std::cerr << path << ": warning: no " << type << " reads the property \"" << n << "\"\n";
        }
    }
}
} // namespace

// Exits with 2 for wrong usage, 1 when the theme fails to load or a required section is missing,
// and 0 otherwise, even after property warnings. Standard output carries the section names alone,
// so it can be piped apart from the diagnostics.
int main(int argc, char** argv) {
    // argc counts the program name: 2 is FILE alone, 4 is FILE with --require and its list.
    // Testing argc first keeps argv[2] from being read when it is absent; --require without a list
    // makes argc 3 and gets the usage text.
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--require")) {
        std::cerr << "usage: gui_theme_check FILE [--require NAME,NAME,...]\n";
        return 2;
    }
    gui::Theme theme;
    try {
        theme.load(argv[1]);
    } catch (const gui::Exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    for (const gui::String& section : theme.getSections())
        std::cout << section << '\n';
    warnUnknownProperties(theme, argv[1]);
    // A missing section sets this to 1 instead of returning at once, so one run reports every
    // missing name.
    int status = 0;
    if (argc == 4) {
        for (const gui::String& name : gui::String(argv[3]).split(U',')) {
            // Trimming allows spaces around the commas, and names left empty are skipped: "Label,
            // ,Tabs," asks for Label and Tabs only.
            const gui::String trimmed = name.trim();
            if (!trimmed.empty() && !theme.getRendererNoThrow(trimmed)) {
                std::cerr << argv[1] << ": missing section \"" << trimmed << "\"\n";
                status = 1;
            }
        }
    }
    return status;
}
