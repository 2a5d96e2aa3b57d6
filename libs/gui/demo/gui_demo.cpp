// gui_demo [--theme FILE] [--font FILE] [--size WxH] --out FILE.png
// Renders one themed window holding every widget of the toolkit into a PNG picture.
#include "gui/BackendRenderTargetSFML.hpp"
#include "gui/CanvasSFML.hpp"
#include "gui/ChildWindow.hpp"
#include "gui/ComboBox.hpp"
#include "gui/EditBox.hpp"
#include "gui/Exception.hpp"
#include "gui/Gui.hpp"
#include "gui/Label.hpp"
#include "gui/Panel.hpp"
#include "gui/Picture.hpp"
#include "gui/ProgressBar.hpp"
#include "gui/RadioButton.hpp"
#include "gui/RichTextLabel.hpp"
#include "gui/ScrollablePanel.hpp"
#include "gui/Slider.hpp"
#include "gui/Tabs.hpp"
#include "gui/Theme.hpp"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {
// An empty `theme` makes main use the theme that writeOwnTheme writes. An empty `out` means the
// option was not given, which parse rejects.
struct Options {
    std::string theme;
    std::string font = GUI_DEMO_FONT;
    unsigned int width = 1280;
    unsigned int height = 720;
    std::string out;
};

// A nine-sliced button background and an icon, drawn here so that the demo needs no asset.
void writeOwnTheme(const std::filesystem::path& folder) {
    sf::Image button;
    button.create(30, 30, sf::Color(70, 90, 140));
    // Paints a bevel 3 pixels wide, light at the top and left, dark at the bottom and right: b =
    // 0..2 covers pixels 0 to 2 and 27 to 29. The width has to match the `Middle(3, 3, 24, 24)` in
    // the theme text and the same numbers in build, since 3 + 24 + 3 = 30.
    for (unsigned int i = 0; i < 30; ++i)
        for (unsigned int b = 0; b < 3; ++b) {
            button.setPixel(i, b, sf::Color(200, 210, 240));
            button.setPixel(i, 29 - b, sf::Color(30, 40, 70));
            button.setPixel(b, i, sf::Color(200, 210, 240));
            button.setPixel(29 - b, i, sf::Color(30, 40, 70));
        }
    button.saveToFile((folder / "button.png").string());
    sf::Image icon;
    icon.create(24, 24, sf::Color::Transparent);
    // A disc around (12, 12) with a radius just under 11: at x = 12, y = 2 gives 100 and is
    // filled, while y = 1 gives 121 and stays transparent. The coordinates are signed because x -
    // 12 goes below zero; they are cast only for setPixel.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 12) * (x - 12) + (y - 12) * (y - 12) < 121)
                icon.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), sf::Color(250, 200, 40));
    icon.saveToFile((folder / "icon.png").string());
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before main loads it as a theme.
    std::ofstream(folder / "demo_theme.txt") << R"(// The demo's own look
Panel { BackgroundColor = #20242c; BorderColor = #5a6a8a; Borders = 2; RoundedBorderRadius = 10; }
LabelOutline { TextColor = white; TextOutlineColor = black; TextOutlineThickness = 2; TextStyle = Bold; }
Label { TextColor = #e0e0e0; }
RichTextLabel { TextColor = #e0e0e0; }
EditBox { BackgroundColor = #f0f0f0; TextColor = #202020; DefaultTextColor = #909090; Borders = 1; }
CheckBox { TextColor = #e0e0e0; CheckColor = #40a0ff; }
RadioButton { TextColor = #e0e0e0; CheckColor = #40a0ff; }
Slider { TrackColor = #50586a; ThumbColor = #40a0ff; }
ProgressBar { BackgroundColor = #303844; FillColor = #30a050; TextColor = white; TextColorFilled = white; }
Tabs { BackgroundColor = #303844; SelectedBackgroundColor = #40a0ff; TextColor = #e0e0e0; }
ScrollablePanel { BackgroundColor = #2a303a; Borders = 1; BorderColor = #5a6a8a; Scrollbar { ThumbColor = #40a0ff; TrackColor = #202020; } }
ChildWindow { TitleBarColor = #40a0ff; TitleBarHeight = 24; BackgroundColor = #303844; }
SeparatorLine { Color = #5a6a8a; }
ComboBox { BackgroundColor = #f0f0f0; TextColor = #202020; }
Picture { Texture = "button.png" Middle(3, 3, 24, 24); }
)";
}

// Reads the arguments as pairs of a name and a value. An unknown name or a name without a value
// fails, a repeated option keeps its last value, and `--out` is mandatory. On failure `o` may be
// partly filled, so the caller must not use it.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string v = argv[++i];
        if (a == "--theme")
            o.theme = v;
        else if (a == "--font")
            o.font = v;
        else if (a == "--out")
            o.out = v;
        else if (a == "--size") {
            // Both numbers must be read: "1280x720" converts two, "1280" only one and is refused.
            // "0x720" also converts two, which is why zero is tested separately.
            if (std::sscanf(v.c_str(), "%ux%u", &o.width, &o.height) != 2 || o.width == 0 || o.height == 0)
                return false;
        } else
            return false;
    }
    return !o.out.empty();
}

// Fills the gui with one panel that holds all the other widgets. The default theme must be set
// already, and `assets` must hold button.png and icon.png. Main later finds two widgets by the
// names given here, "openCombo" and "canvas", so those names must agree in both places.
void build(gui::Gui& gui, const std::filesystem::path& assets) {
    auto window = gui::Panel::create({"96%", "94%"});
    window->setPosition("2%", "4%");
    gui.add(window);

    auto title = gui::Label::create("Quellmark widget toolkit");
    // This section name comes from the demo's own theme text; a file given with `--theme` need not
    // have it.
    title->setRenderer(gui::Theme::getDefault()->getRendererNoThrow("LabelOutline"));
    title->setTextSize(30);
    title->setPosition(20, 14);
    window->add(title);

    auto wrapped = gui::Label::create("A plain label wrapped at a maximum width, so that a long help text "
                                      "breaks after spaces and stays inside its column \u2192 \u2193.");
    wrapped->setMaximumTextWidth(360);
    wrapped->setPosition(20, 64);
    window->add(wrapped);

    // The tag holds the full path of the icon, so the file must exist even when another theme is
    // in use. The &lt; and &gt; entities show angle brackets as text instead of opening a tag.
    auto rich = gui::RichTextLabel::create("<b>Bold</b> <i>italic</i> <u>underlined</u> <s>struck</s> "
                                           "<color=#ff6060>red</color> <size=24>big</size> &lt;escaped&gt; "
                                           "<img=" +
                                           (assets / "icon.png").string() + "> icon");
    rich->setPosition(20, 130);
    window->add(rich);

    auto picture = gui::Picture::create(gui::Texture((assets / "button.png").string(), {}, {3, 3, 24, 24}));
    picture->setSize(160, 40);
    picture->setPosition(20, 175);
    window->add(picture);

    auto edit = gui::EditBox::create();
    edit->setDefaultText("E-mail address");
    edit->setPosition(20, 230);
    edit->setSize(220, 28);
    window->add(edit);
    auto password = gui::EditBox::create();
    password->setPasswordCharacter(U'*');
    password->setText("secret");
    password->setPosition(20, 266);
    password->setSize(220, 28);
    window->add(password);

    auto closed = gui::ComboBox::create();
    for (const char* item : {"English", "Fran\u00e7ais", "Deutsch"})
        closed->addItem(item);
    closed->setSelectedItemByIndex(0);
    closed->setPosition(20, 310);
    window->add(closed);
    auto open = gui::ComboBox::create();
    for (const char* item : {"Low", "Medium", "High", "Ultra"})
        open->addItem(item);
    open->setSelectedItem("High");
    open->setPosition(200, 310);
    // Named so that main can find it and click it open; the box to its left stays closed, so the
    // picture shows both states.
    window->add(open, "openCombo");

    auto check = gui::CheckBox::create("Checked");
    check->setChecked(true);
    check->setPosition(20, 360);
    window->add(check);
    auto uncheck = gui::CheckBox::create("Unchecked");
    uncheck->setPosition(140, 360);
    window->add(uncheck);
    auto radioA = gui::RadioButton::create("Radio A");
    radioA->setPosition(20, 390);
    window->add(radioA);
    auto radioB = gui::RadioButton::create("Radio B");
    radioB->setPosition(140, 390);
    window->add(radioB);
    radioB->setChecked(true);

    auto slider = gui::Slider::create(0, 100);
    slider->setValue(30);
    slider->setPosition(20, 430);
    window->add(slider);
    auto bar = gui::ProgressBar::create();
    bar->setSize(220, 24);
    bar->setValue(40);
    bar->setText("40%");
    bar->setPosition(20, 460);
    window->add(bar);

    auto tabs = gui::Tabs::create();
    tabs->add("Money");
    tabs->add("Level");
    tabs->add("Lands");
    tabs->select(0);
    tabs->setPosition(20, 500);
    window->add(tabs);

    // Mixed units: the length follows the width of the parent, the thickness is a fixed 2 pixels.
    auto separator = gui::SeparatorLine::create({"40%", 2});
    separator->setPosition("2%", 545);
    window->add(separator);

    auto scroll = gui::ScrollablePanel::create({300, 220});
    scroll->setPosition(460, 64);
    window->add(scroll);
    // Row 30 starts at 26 * 29 = 754, far below the panel's height of 220, so the content has to
    // scroll.
    for (int i = 0; i < 30; ++i) {
        auto row = gui::Label::create("Row " + std::to_string(i + 1));
        row->setPosition(8, 26 * i);
        scroll->add(row);
    }
    // Set after the rows are added, because the maximum depends on the height of the content. Half
    // of it shows the list scrolled to the middle.
    scroll->setVerticalScrollbarValue(scroll->getVerticalScrollbarMaxValue() / 2);

    auto child = gui::ChildWindow::create("Child window");
    child->setSize(300, 160);
    child->setPosition(800, 64);
    window->add(child);
    auto inside = gui::Label::create("Inside the child window");
    inside->setPosition(10, 10);
    child->add(inside);

    // Only placed here; main draws its content after build returns.
    auto canvas = gui::CanvasSFML::create({200, 150});
    canvas->setPosition(460, 320);
    window->add(canvas, "canvas");

    auto toast = gui::Panel::create({360, 60});
    toast->setPosition(800, 260);
    auto toastText = gui::RichTextLabel::create("<color=#ffd040>Toast</color> shown with a slide");
    toastText->setPosition(12, 18);
    toast->add(toastText);
    window->add(toast);
    // The effect takes 400 ms of gui time, so main has to advance the clock by at least that much
    // before drawing.
    toast->showWithEffect(gui::ShowEffectType::SlideFromTop, std::chrono::milliseconds(400));
}
} // namespace

// Returns 0 when the picture is written, 1 when a step throws, and 2 for bad arguments. The order
// matters: font and theme first, then the widgets, then the simulated time and clicks, and the
// drawing last.
int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: gui_demo [--theme FILE] [--font FILE] [--size WxH] --out FILE.png\n";
        return 2;
    }
    // The process id keeps demos running at the same time out of each other's folders. The folder
    // is removed after success and after a caught exception.
    const std::filesystem::path assets =
        std::filesystem::temp_directory_path() / ("gui_demo_" + std::to_string(::getpid()));
    try {
        std::filesystem::create_directories(assets);
        gui::Font::setGlobalFont(gui::Font(options.font));
        if (options.theme.empty()) {
            writeOwnTheme(assets);
            options.theme = (assets / "demo_theme.txt").string();
        } else
            writeOwnTheme(assets); // the pictures the demo shows
        // Must come before build, which takes a renderer from the default theme.
        gui::Theme::setDefault(std::make_shared<gui::Theme>(options.theme));

        gui::Gui gui;
        // Same size as the render texture below, so percentages resolve against the whole picture:
        // at 1280 wide, the panel's 96% is 1228.8 pixels.
        gui.setSize({static_cast<float>(options.width), static_cast<float>(options.height)});
        build(gui, assets);
        // Five steps of 100 ms make 500, which is past the 400 ms of the slide.
        for (int i = 0; i < 5; ++i)
            gui.updateTime(std::chrono::milliseconds(100)); // the toast's effect finishes

        auto canvas = gui.get<gui::CanvasSFML>("canvas");
        canvas->clear(gui::Color(20, 30, 60));
        // SFML positions a circle by the corner of its bounding box, so radius 50 at (50, 25) puts
        // the centre at (100, 75), the middle of the 200 by 150 canvas.
        sf::CircleShape circle(50);
        circle.setFillColor(sf::Color(250, 120, 60));
        circle.setPosition(50, 25);
        canvas->draw(circle);
        canvas->display();
        // Open the second combo box's list in the overlay.
        auto open = gui.get<gui::ComboBox>("openCombo");
        // The box's own position is relative to its panel, while mouse events use coordinates of
        // the whole gui. The 5 pixels move the point from the corner to the inside of the box.
        const gui::Vector2f at = open->getAbsolutePosition() + gui::Vector2f(5, 5);
        sf::Event press{};
        press.type = sf::Event::MouseButtonPressed;
        press.mouseButton = {sf::Mouse::Left, static_cast<int>(at.x), static_cast<int>(at.y)};
        gui.handleEvent(press);
        // Only the type changes; the button and the coordinates set for the press serve for the
        // release too, which completes the click.
        press.type = sf::Event::MouseButtonReleased;
        gui.handleEvent(press);

        // The picture is rendered off screen, so no window is opened. SFML reports failure here
        // through the return value, which is turned into an exception to reach the common cleanup.
        sf::RenderTexture texture;
        if (!texture.create(options.width, options.height))
            throw gui::Exception("Couldn't create a render texture");
        texture.clear(sf::Color(90, 100, 110));
        {
            // The inner block ends the target's life before the texture it refers to is finished
            // and read.
            gui::BackendRenderTargetSFML target(texture);
            gui.draw(target);
        }
        // SFML needs this call before the texture is read; it makes what was drawn so far
        // available there.
        texture.display();
        // Copies the pixels back from graphics memory; SFML picks the file format by the extension
        // of the name.
        if (!texture.getTexture().copyToImage().saveToFile(options.out))
            throw gui::Exception("Couldn't write " + options.out);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        std::filesystem::remove_all(assets);
        return 1;
    }
    std::filesystem::remove_all(assets);
    return 0;
}
