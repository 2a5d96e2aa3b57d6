// The game's button: layouts of its forms, one click per press and release, disabled look, clone.
#include "gui/GuiTestSupport.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"
#include "gui/TestWidgets.hpp"

#include <gui/Label.hpp>
#include <gui/Picture.hpp>
#include <gui/RecordingRenderTarget.hpp>

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Fixture that gives each test a fresh 800 x 600 GUI and a log of the sounds played. Buttons are
// added to m_gui and driven by events handed to it, and m_sounds then serves as evidence of how
// many clicks took effect.
class ComboButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        m_gui.setSize({800, 600});
        // The hook captures this, so TearDown has to replace it with an empty one. Otherwise a
        // sound played after the test would write to the vector of a destroyed fixture.
        SoundManager::setPlayHook([this](SoundEnum s) { m_sounds.push_back(s); });
    }
    void TearDown() override { SoundManager::setPlayHook({}); }

    // A picture of the size written to a temporary file, loaded as a GUI texture.
    static gui::Texture picture(unsigned int width, unsigned int height, const std::string& name) {
        sf::Image image;
        image.create(width, height, sf::Color(200, 40, 40));
        // The name is part of the file name, so pictures of different sizes within a run do not
        // overwrite each other.
        const auto path = std::filesystem::temp_directory_path() / ("qm_combo_" + name + ".png");
        // EXPECT is used because ASSERT macros return without a value, which does not compile in a
        // function that returns one.
        EXPECT_TRUE(image.saveToFile(path.string()));
        return gui::Texture(path.string());
    }
    // Two frames of 50 x 100.
    static std::shared_ptr<const SpriteSheetTGUI> tallAnimation() {
        sf::Image image;
        image.create(100, 100, sf::Color(40, 200, 40));
        const auto path = std::filesystem::temp_directory_path() / "qm_combo_anim.png";
        EXPECT_TRUE(image.saveToFile(path.string()));
        // Cutting the 100 pixel width in two and leaving the height whole gives frames half as
        // wide as high. The 40 x 80 icon size expected below rests on that ratio.
        return SpriteSheetTGUI::loadFromSpriteSheet(path.string(), false, {2, 1}, 1.f);
    }

    gui::Gui m_gui;
    std::vector<SoundEnum> m_sounds;
};

// The 0.1 passed to create is a margin on each side, as a fraction of the button. A 100 x 100
// button leaves 80 x 80, and the 1:2 frame fits into that as 40 x 80. Position (50, 50) with
// origin (0.5, 0.5) puts the icon's middle on the button's middle.
TEST_F(ComboButtonTest, IconAloneAndPictureAreCentred) {
    auto icon = ComboButton::create(tallAnimation(), 0.1f, {0, 0});
    icon->setSize({100, 100});
    m_gui.add(icon);
    ASSERT_EQ(icon->getWidgets().size(), 1u);
    const auto sprite = icon->get("icon");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSize(), gui::Vector2f(40, 80));
    EXPECT_EQ(sprite->getPosition(), gui::Vector2f(50, 50));
    EXPECT_EQ(sprite->getOrigin(), gui::Vector2f(0.5f, 0.5f));

    auto pic = ComboButton::create(false, picture(64, 64, "square"), 0.1f, {0, 0});
    pic->setSize({200, 100});
    m_gui.add(pic);
    ASSERT_EQ(pic->getWidgets().size(), 1u);
    const auto square = pic->get("picture");
    ASSERT_NE(square, nullptr);
    // The button leaves 200 - 40 = 160 by 100 - 20 = 80, so the height limits the square picture
    // to 80.
    EXPECT_EQ(square->getSize(), gui::Vector2f(80, 80));
    EXPECT_EQ(square->getPosition(), gui::Vector2f(100, 50));

    // Layouts follow a later size change.
    pic->setSize({100, 300});
    // Now the width is the limit: 100 - 20 = 80 against 300 - 60 = 240. The size comes out the
    // same as before, so the position is what shows that the layout ran again.
    EXPECT_EQ(square->getSize(), gui::Vector2f(80, 80));
    EXPECT_EQ(square->getPosition(), gui::Vector2f(50, 150));

    // Offsets are fractions of the button's size.
    auto moved = ComboButton::create(tallAnimation(), 0.1f, {0.1f, -0.2f});
    moved->setSize({100, 100});
    ASSERT_NE(moved->get("icon"), nullptr);
    // 50 + 0.1 * 100 = 60 and 50 - 0.2 * 100 = 30. This button is never added to the GUI, so its
    // layout must work without a parent.
    EXPECT_EQ(moved->get("icon")->getPosition(), gui::Vector2f(60, 30));
}

// Builds a button through each form of create and compares the kinds and order of its children.
// The background forms expect no children, because their texture goes into the button's renderer
// instead.
TEST_F(ComboButtonTest, FormsAndTheirChildren) {
    const gui::Texture wide = picture(80, 40, "wide");
    struct Case {
        const char* name;
        ComboButton::Ptr button;
        std::vector<std::string> kinds; // children in the order added
    };
    const Case cases[] = {
        {"text", ComboButton::create("Play"), {"label"}},
        {"text and animation",
         ComboButton::create("Trash", SpriteSheetTGUIEnum::TRASH, 0.07f, {0, -0.1f}),
         {"icon", "text"}},
        {"text and GUI picture", ComboButton::create("Lock", TextureGUIEnum::LOCK, 0.07f, {0, 0}), {"picture", "text"}},
        {"text and texture", ComboButton::create("Wide", wide, 0.07f, {0, 0}), {"picture", "text"}},
        {"animation", ComboButton::create(SpriteSheetTGUIEnum::OK_ANIM, 0.07f, {0, 0}), {"icon"}},
        {"texture as background", ComboButton::create(true, wide, 0.07f, {0, 0}), {}},
        {"texture centred", ComboButton::create(false, wide, 0.07f, {0, 0}), {"picture"}},
        {"GUI picture as background", ComboButton::create(true, TextureGUIEnum::CLOSE_BTN, 0.07f, {0, 0}), {}},
        {"GUI picture centred", ComboButton::create(false, TextureGUIEnum::HELP, 0.07f, {0, 0}), {"picture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->getWidgetType(), "Panel");
        std::vector<std::string> kinds;
        for (const auto& child : c.button->getWidgets()) {
            if (std::dynamic_pointer_cast<SpriteSheetWidget>(child))
                kinds.push_back("icon");
            else if (std::dynamic_pointer_cast<gui::Label>(child))
                kinds.push_back(child->getWidgetName() == "label" ? "label" : "text");
            else if (std::dynamic_pointer_cast<gui::Picture>(child))
                kinds.push_back("picture");
        }
        EXPECT_EQ(kinds, c.kinds);
        // The button's own look: no borders or padding, the shared "Panel" section untouched.
        EXPECT_NE(c.button->getSharedRenderer()->getData(),
                  gui_support::sharedManager().getTheme().getRenderer("Panel"));
        // Borders or padding would make the inner size smaller than the full one.
        EXPECT_EQ(c.button->getInnerSize(), c.button->getSize());
        EXPECT_FLOAT_EQ(c.button->getSharedRenderer()->getOpacityDisabled(), 0.5f);
    }
    // Checked after all the forms exist. Had one of them set its background on the theme's data,
    // the texture would show up here and on other panels.
    EXPECT_FALSE(
        gui_support::sharedManager().getTheme().getRenderer("Panel")->getProperty("TextureBackground").isSet());
    const auto background = ComboButton::create(true, wide, 0.07f, {0, 0});
    EXPECT_EQ(background->getSharedRenderer()->getTextureBackground(), wide);
    EXPECT_EQ(ComboButton::create("x")->getSharedRenderer()->getTextureBackground(),
              *gui_support::sharedManager().getTextureTGUI(TextureGUIEnum::BUTTON_BG));
}

// Caption at the bottom, picture centred in the room above it. With a label 20 high, the picture's
// side is min(160, 70 - 20) = 50 and its centre is at 70 / 2 + 10 = 45. It therefore spans 20 to
// 70 and ends where the label begins.
TEST_F(ComboButtonTest, TextAndPictureLayout) {
    auto button = ComboButton::create("Go", picture(50, 100, "tall"), 0.1f, {0.5f, 0.9f});
    button->setSize({200, 100});
    m_gui.add(button);
    const auto pic = button->get("picture");
    const auto label = button->getLabel();
    ASSERT_TRUE(pic && label);
    // The height depends on the font, so it is measured and the expected values are derived from
    // it.
    const float labelHeight = label->getSize().y;
    ASSERT_GT(labelHeight, 0.f);
    const float side = std::min(200.f - 40.f, (100.f - labelHeight - 10.f) - 20.f);
    EXPECT_FLOAT_EQ(pic->getSize().y, side);
    // The source picture is 50 x 100, and its ratio has to survive the scaling.
    EXPECT_FLOAT_EQ(pic->getSize().x, side * 0.5f);
    // Half of the width plus the x offset of 0.5 * 200.
    EXPECT_FLOAT_EQ(pic->getPosition().x, 100.f + 100.f);
    EXPECT_FLOAT_EQ(pic->getPosition().y, (100.f - labelHeight - 10.f) / 2 + 10.f); // y offset unused
    // With the origin at the bottom centre, this is the label's lower edge, 10% of the height
    // above the button's.
    EXPECT_FLOAT_EQ(label->getPosition().y, 90.f);
    EXPECT_EQ(label->getOrigin(), gui::Vector2f(0.5f, 1.f));
}

// The text is changed on the label itself, not through the button. The label grows but stays at
// the middle of the 300 x 80 button, and its centred origin makes it grow evenly to both sides.
TEST_F(ComboButtonTest, LabelNamedLabelFollowsItsText) {
    auto button = ComboButton::create("Short");
    button->setSize({300, 80});
    m_gui.add(button);
    auto label = button->get<gui::Label>("label");
    ASSERT_NE(label, nullptr);
    const float before = label->getSize().x;
    label->setText("A much longer caption");
    EXPECT_GT(label->getSize().x, before);
    EXPECT_EQ(label->getPosition(), gui::Vector2f(150, 40));
    EXPECT_EQ(label->getOrigin(), gui::Vector2f(0.5f, 0.5f));
}

// The label's lines that end inside a word of its text, which then reads as two words.
int linesEndingInsideAWord(const gui::Label& label) {
    // Walks the text in step with the label's lines, where at is the index of the first character
    // after the current line. For "Retirer l'apparence" wrapped after the space, at becomes 8 and
    // text[7] is a space, so nothing is counted. This relies on a wrapped line keeping its
    // trailing space.
    const gui::String& text = label.getText();
    int inside = 0;
    std::size_t at = 0;
    // The last line is left out because it ends with the text. Writing i + 1 < size also keeps the
    // unsigned count from wrapping round when there are no lines.
    for (std::size_t i = 0; i + 1 < label.getLines().size(); ++i) {
        for (const gui::Text& piece : label.getLines()[i])
            at += piece.getString().length();
        // A line break in the text belongs to no line's pieces, so it is stepped over to keep at
        // in line with the next one. In "Choisir\nle type d'objet" the first line ends at 7 and
        // the next starts at 8.
        if (text[at] == U'\n')
            ++at;
        else if (text[at - 1] != U' ')
            ++inside;
    }
    return inside;
}

// A text fits its button: the global size when it fits, smaller down to a floor, then on two lines, and a name
// of any length at last on one line cut with "…"; lines break inside a word only when no size lets them break between
// words; the button keeps its size. French texts of the game's buttons at the sizes they have at 1280 x 720.
TEST_F(ComboButtonTest, TextsShrinkThenWrapToFitTheirButton) {
    // Sizes are compared with the global setting, not a fixed number, so the test holds whatever
    // that setting is.
    const unsigned int full = gui::getGlobalTextSize();
    struct Case {
        const char* text;
        gui::Vector2f size;
        bool whole;             // shown whole, not elided
        bool wordSplit = false; // a line ends inside a word
    };
    const Case cases[] = {
        {"Ok", {200, 40}, true},
        {"Choisir la recette", {129.6f, 36}, true},
        {"Personnaliser", {129.6f, 36}, true},
        {"Ajouter une apparence", {154, 36}, true},
        {"Aidez-moi, je suis bloqué\u00A0!", {225, 36}, true},
        {"Aucun", {58.5f, 58.5f}, true},
        // The item creator's quality button in a small window: one word, smaller, never wrapped inside.
        {"Aucun", {40, 40}, true},
        {"Choisir\nle type d'objet", {129.6f, 54}, true},
        // A land name of 40 characters in its "My lands" row: smaller, on two lines.
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", {173.6f, 40}, true, true},
        // Too long for the lines the button can hold.
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", {100, 20}, false},
        // Words too wide for a line at the floor: smaller until each fits whole.
        {"Personnaliser", {80, 36}, true},
        {"Retirer l'apparence", {70, 40}, true},
        {"Choisir\nle type d'objet", {90, 54}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto button = ComboButton::create(gui::String(c.text));
        button->setSize({c.size.x, c.size.y});
        m_gui.add(button);
        const auto label = button->getLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(button->getSize(), c.size);
        // The text may use 90% of the width, for example 116.64 of 129.6. The small extra allows
        // for float rounding.
        EXPECT_LE(label->getSize().x, 0.9f * c.size.x + 1e-3f);
        EXPECT_LE(label->getSize().y, c.size.y);
        EXPECT_GE(label->getTextSize(), 8u);
        // An elided text differs from the caption it was given, so equality tells whether it is
        // shown whole.
        EXPECT_EQ(label->getText() == gui::String(c.text), c.whole) << label->getText().toStdString();
        EXPECT_EQ(linesEndingInsideAWord(*label) > 0, c.wordSplit) << label->getText().toStdString();
        // Only "Ok" at 200 x 40 meets these conditions. It is the case that surely needs no
        // shrinking.
        if (c.size.x >= 200 && c.whole && gui::String(c.text).length() < 5) {
            EXPECT_EQ(label->getTextSize(), full);
        }
        m_gui.remove(button);
    }
    // Made wider, or given a shorter text, a button shows its text at the global size again.
    auto button = ComboButton::create(gui::String("Choisir la recette"));
    button->setSize({129.6f, 36});
    m_gui.add(button);
    EXPECT_LT(button->getLabel()->getTextSize(), full);
    // Growing back shows that each fit starts from the global size and not from the last shrunken
    // one.
    button->setSize({400, 36});
    EXPECT_EQ(button->getLabel()->getTextSize(), full);
    button->setSize({129.6f, 36});
    // The button keeps its narrow width here, so the new text alone must trigger the fit.
    button->setText("Ok");
    EXPECT_EQ(button->getLabel()->getTextSize(), full);
    EXPECT_EQ(button->getLabel()->getText(), "Ok");
    // A copy fits its own text too.
    button->setText("Choisir la recette");
    const auto copy = std::dynamic_pointer_cast<ComboButton>(button->clone());
    m_gui.add(copy);
    // The original stays 129.6 wide. A copy whose fitting was still tied to it would not reach the
    // global size here.
    copy->setSize({400, 36});
    EXPECT_EQ(copy->getLabel()->getTextSize(), full);
    copy->setSize({100, 36});
    EXPECT_LE(copy->getLabel()->getSize().x, 90.f + 1e-3f);
}

// Feeds mouse events to a button and records its scale after each one. Holding the button down
// shrinks it to 0.9, moving off restores it, and only a press and a release both on the button
// make a click.
TEST_F(ComboButtonTest, EventSequencesClickOnceOrNever) {
    enum Kind { Press, Release, Move };
    struct Step {
        Kind kind;
        int x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<float> scales; // after each step
        int clicks;
        bool enabled = true;
        gui::Vector2f origin = {0, 0};
    };
    // The button covers (100, 100) to (300, 200) at scale 1.
    const std::vector<Case> cases = {
        {"press and release", {{Press, 150, 130}, {Release, 150, 130}}, {0.9f, 1}, 1},
        {"move off and back while held",
         {{Press, 150, 130}, {Move, 500, 500}, {Move, 160, 140}, {Release, 160, 140}},
         {0.9f, 1, 0.9f, 1},
         1},
        {"released off the button", {{Press, 150, 130}, {Move, 500, 500}, {Release, 500, 500}}, {0.9f, 1, 1}, 0},
        {"press and release in the outer band", {{Press, 298, 198}, {Release, 298, 198}}, {0.9f, 1}, 1},
        {"outer band of a centred button",
         {{Press, 101, 101}, {Move, 102, 102}, {Release, 102, 102}},
         {0.9f, 0.9f, 1},
         1,
         true,
         {0.5f, 0.5f}},
        {"release without a press on it", {{Press, 500, 500}, {Move, 150, 130}, {Release, 150, 130}}, {1, 1, 1}, 0},
        {"disabled", {{Press, 150, 130}, {Release, 150, 130}}, {1, 1}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buttons all take the same place, so the previous one must go before it can receive
        // the next case's events.
        m_gui.removeAllWidgets();
        m_sounds.clear();
        auto button = ComboButton::create("B");
        button->setOrigin(c.origin);
        // Moves the position along with the origin so that the covered area stays the same. Origin
        // (0.5, 0.5) gives position (200, 150), whose top left corner is again (100, 100).
        button->setPosition({100 + c.origin.x * 200, 100 + c.origin.y * 100});
        button->setSize({200, 100});
        button->setEnabled(c.enabled);
        m_gui.add(button);
        std::vector<gui::Vector2f> clicks;
        button->onClick.connect([&](gui::Vector2f pos) { clicks.push_back(pos); });
        int byName = 0;
        // Connects through the signal's name as well, since both routes must report the same
        // clicks.
        button->getSignal("Clicked").connect([&] { ++byName; });
        std::vector<float> scales;
        for (const Step& s : c.steps) {
            if (s.kind == Move)
                m_gui.handleEvent(gui_support::mouseMove(s.x, s.y));
            else
                m_gui.handleEvent(gui_support::mouseButton(s.kind == Press, s.x, s.y));
            scales.push_back(button->getScale().x);
        }
        // An exact comparison of floats, which works while the button's scale is exactly 0.9f or
        // 1. It also checks that there is one entry per step.
        EXPECT_EQ(scales, c.scales);
        EXPECT_EQ(static_cast<int>(clicks.size()), c.clicks);
        EXPECT_EQ(byName, c.clicks);
        // One sound for each click, and none for a cancelled press or a disabled button.
        EXPECT_EQ(static_cast<int>(m_sounds.size()), c.clicks);
    }
}

TEST_F(ComboButtonTest, ClickPositionIsRelativeToTheTopLeftAndUsesTheSound) {
    auto button = ComboButton::create("B");
    button->setPosition({100, 100});
    button->setSize({200, 100});
    button->setSound(SoundEnum::BUTTON_RETURN);
    m_gui.add(button);
    gui::Vector2f at;
    button->onClick.connect([&](gui::Vector2f pos) { at = pos; });
    m_gui.handleEvent(gui_support::mouseButton(true, 150, 130));
    m_gui.handleEvent(gui_support::mouseButton(false, 150, 130));
    // 150 - 100 = 50 and 130 - 100 = 30, in unscaled units. Dividing by the pressed scale of 0.9
    // would give about 55.6 for x.
    EXPECT_FLOAT_EQ(at.x, 50.f);
    EXPECT_FLOAT_EQ(at.y, 30.f);
    EXPECT_EQ(m_sounds, std::vector<SoundEnum>{SoundEnum::BUTTON_RETURN});
}

// Losing the window's focus must cancel the press, since the release may never arrive. The late
// release that follows here is then not a click, as the empty sound log shows.
TEST_F(ComboButtonTest, LostFocusWhilePressedRestoresTheScale) {
    auto button = ComboButton::create("B");
    button->setSize({200, 100});
    m_gui.add(button);
    m_gui.handleEvent(gui_support::mouseButton(true, 10, 10));
    ASSERT_FLOAT_EQ(button->getScale().x, 0.9f);
    sf::Event lost{};
    lost.type = sf::Event::LostFocus;
    m_gui.handleEvent(lost);
    EXPECT_FLOAT_EQ(button->getScale().x, 1.f);
    m_gui.handleEvent(gui_support::mouseButton(false, 10, 10));
    EXPECT_TRUE(m_sounds.empty());
}

TEST_F(ComboButtonTest, IconPlaysWhileHoveredAndFollowsTheEnabledState) {
    auto button = ComboButton::create("Trash", SpriteSheetTGUIEnum::TRASH, 0.07f, {0, -0.1f});
    button->setSize({200, 100});
    m_gui.add(button);
    auto icon = button->get<SpriteSheetWidget>("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->m_play);
    m_gui.handleEvent(gui_support::mouseMove(100, 50));
    EXPECT_TRUE(icon->m_play);
    EXPECT_FALSE(icon->m_waitFinish);
    m_gui.handleEvent(gui_support::mouseMove(600, 500));
    // Leaving does not stop the animation at once. m_play stays set and m_waitFinish is raised,
    // whereas hovering has m_play set and m_waitFinish clear.
    EXPECT_TRUE(icon->m_play);
    EXPECT_TRUE(icon->m_waitFinish);

    // Hovers again so that disabling starts from a playing icon with m_waitFinish clear. The check
    // below would otherwise pass on the value left by the move away.
    m_gui.handleEvent(gui_support::mouseMove(100, 50));
    button->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(icon->m_waitFinish);
    gui::RecordingRenderTarget target;
    m_gui.draw(target);
    // No drawn opacity is negative, so the check fails if the icon's sprite is not found among the
    // primitives.
    float iconOpacity = -1;
    for (const auto& p : target.getPrimitives())
        if (p.kind == gui::RecordingRenderTarget::Kind::Sprite && p.textureId == "data/ui/ss_trash.png")
            iconOpacity = p.opacity;
    // 0.5 from the icon times 0.5 from the button's disabled opacity.
    EXPECT_FLOAT_EQ(iconOpacity, 0.25f); // its own half opacity within the faded button

    button->setEnabled(true);
    // Removes the primitives of the faded drawing, so that only the new one is searched.
    target.clear();
    m_gui.draw(target);
    for (const auto& p : target.getPrimitives())
        if (p.kind == gui::RecordingRenderTarget::Kind::Sprite && p.textureId == "data/ui/ss_trash.png")
            iconOpacity = p.opacity;
    EXPECT_FLOAT_EQ(iconOpacity, 1.f);
}

TEST_F(ComboButtonTest, CloneCopiesChildrenAndSoundButNotHandlers) {
    auto button = ComboButton::create("Copy", SpriteSheetTGUIEnum::TRASH, 0.07f, {0, 0});
    button->setSize({200, 100});
    button->setSound(SoundEnum::BUTTON_RETURN);
    int originalClicks = 0;
    button->onClick.connect([&] { ++originalClicks; });
    auto copy = std::dynamic_pointer_cast<ComboButton>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidgets().size(), 2u);
    EXPECT_EQ(copy->getSound(), SoundEnum::BUTTON_RETURN);
    // Only the copy is in the GUI, so the events below cannot reach the original.
    m_gui.add(copy);
    m_gui.handleEvent(gui_support::mouseMove(100, 50));
    // The icon's clone is a fresh one, without the original's name.
    SpriteSheetWidget::Ptr icon;
    // Found by type, because looking up "icon" by name would not work on the copy.
    for (const auto& child : copy->getWidgets())
        if (auto sprite = std::dynamic_pointer_cast<SpriteSheetWidget>(child))
            icon = sprite;
    ASSERT_NE(icon, nullptr);
    // Hovering the copy must drive the copy's own icon, so the link between button and icon has to
    // be made anew when cloning.
    EXPECT_TRUE(icon->m_play);
    m_gui.handleEvent(gui_support::mouseButton(true, 100, 50));
    m_gui.handleEvent(gui_support::mouseButton(false, 100, 50));
    // The sound checked next proves that the copy was clicked, so a zero here means the handler
    // was not carried over.
    EXPECT_EQ(originalClicks, 0);
    EXPECT_EQ(m_sounds, std::vector<SoundEnum>{SoundEnum::BUTTON_RETURN});
    // The copy's look is its own.
    copy->getRenderer()->setOpacityDisabled(0.2f);
    EXPECT_FLOAT_EQ(button->getSharedRenderer()->getOpacityDisabled(), 0.5f);
}

} // namespace
