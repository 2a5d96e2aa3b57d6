// The choice and input dialogs on the window-less root: geometry at two root sizes, the choices' signals,
// the children's enabled state, typing into the input dialog opened as a layer, removal inside onChoice.
#include "gui/GuiTestSupport.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowInput.hpp"
#include "Graphics/WindowOpening.hpp"
#include "gui/TestWidgets.hpp"

#include <gui/EditBox.hpp>
#include <gui/Exception.hpp>
#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        // Label widths, and through them the dialog widths, depend on the global text size, so it
        // is fixed before a test builds anything.
        gui::setGlobalTextSize(18);
    }
    void TearDown() override {
        // The geometry tests leave the root at 800 x 600, while others count on figures taken at
        // 1280 wide.
        GuiManager::get().getGui().setSize({1280, 720});
        gui_support::sharedManager();
    }

    static gui::Gui& root() { return GuiManager::get().getGui(); }

    gui_support::GlobalGuiState m_state;
};

// Takes the origin into account, as a position is that of the origin point. With an origin of 0 in
// height it is simply y plus the height.
float bottomEdge(const gui::Widget& w) {
    return w.getPosition().y - w.getOrigin().y * w.getSize().y + w.getSize().y;
}

// The choice buttons, by their names, in the order of the choices.
std::vector<ComboButton::Ptr> buttonsOf(const DialogWindowChoice& dialog) {
    // The number of buttons found so far is the index of the next one to ask for. The search ends
    // at the first missing name, so a gap in the numbering would hide the buttons behind it.
    std::vector<ComboButton::Ptr> buttons;
    while (const auto b =
               dialog.get<ComboButton>(DialogWindowChoice::choiceName(static_cast<unsigned>(buttons.size()))))
        buttons.push_back(b);
    return buttons;
}

// Compares addresses among the root's direct children, which are the layers. A widget nested
// inside a layer is not found.
bool onStack(const gui::Widget* w) {
    for (const auto& layer : GuiManager::get().getGui().getWidgets())
        if (layer.get() == w)
            return true;
    return false;
}

// The centre of a child in root pixels.
std::pair<int, int> centreOf(const gui::Widget& w) {
    // The absolute position is the upper left corner with the origin already taken off, so half
    // the size is added even for the buttons, whose origin is at the middle of their top edge.
    const gui::Vector2f c = w.getAbsolutePosition() + w.getSize() / 2.f;
    return {static_cast<int>(c.x), static_cast<int>(c.y)};
}

// Narrow enough that the minimum width decides: 40 % of the root for the choice dialog, 35 % for
// the input dialog.
const char* const shortText = "Sure?";
const char* const longText = "A question long enough to make this dialog clearly wider than forty percent of the "
                             "root, at any of the sizes used here";
// The French question of abandoning a land, once wider than the window at every size.
const char* const wideText = "Êtes-vous sûr\u00A0?\nEn abandonnant votre terrain, vous perdrez tous les objets qu'il "
                             "contient, stockage cloud compris\u00A0!";

TEST_F(DialogsTest, ChoiceGeometryAtTwoRootSizes) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<gui::String> choices;
        bool midWidget;
    };
    const std::vector<Case> cases = {
        {"no choice", shortText, {}, false},
        {"one choice", shortText, {"Ok"}, false},
        {"two choices", shortText, {"Yes", "No"}, false},
        {"three choices", shortText, {"A", "B", "C"}, false},
        {"four choices", shortText, {"A", "B", "C", "D"}, false},
        {"middle widget", shortText, {"Yes", "No"}, true},
        {"long text", longText, {"Yes", "No"}, false},
        {"text wider than the root", wideText, {"Yes", "No"}, false},
    };
    for (const gui::Vector2f rootSize : {gui::Vector2f{1280, 720}, gui::Vector2f{800, 600}}) {
        // Set before the dialogs are made, as their widths are fractions of the root's.
        root().setSize(rootSize);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rootSize.x);
            // The width of the text on a single line, measured on a label of its own that nothing
            // forces to wrap.
            const float textWidth = gui::Label::create(c.text)->getSize().x;
            gui::Panel::Ptr mid;
            // Made anew for a case, since the dialog takes it in as a child.
            if (c.midWidget)
                mid = gui::Panel::create({200, 120});
            const auto dialog = DialogWindowChoice::create(c.text, c.choices, mid);
            openWindow(dialog, dialog->onChoice, {});

            // The text plus 15 %, held between 40 % and 90 % of the root: 512 to 1152 at 1280
            // wide, 320 to 720 at 800. A text 600 wide gives 690 at the larger root.
            const float width = std::min(std::max(0.4f * rootSize.x, 1.15f * textWidth), 0.9f * rootSize.x);
            EXPECT_FLOAT_EQ(dialog->getSize().x, width);
            const float spacing = 0.05f * width;
            // Percentages resolve inside the theme's borders; the spacing follows the outer width.
            const float inner = dialog->getInnerSize().x;
            EXPECT_EQ(dialog->getWidgetType(), "DialogWindowChoice");
            EXPECT_EQ(dialog->getText(), c.text);

            const auto label = dialog->get<gui::Label>("labelText");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getText(), c.text);
            // The text wraps inside the dialog: a line only when it would not fit.
            EXPECT_LE(label->getSize().x, 0.9f * width + 1e-3f);
            // Reads as two comparisons that must agree: the label is narrower than the single line
            // exactly when 1.15 times that line exceeds the 90 % limit. At 1280 wide this happens
            // from a text width of about 1002.
            EXPECT_EQ(label->getSize().x<textWidth, 1.15f * textWidth> 0.9f * rootSize.x);
            EXPECT_FLOAT_EQ(label->getPosition().x, inner / 2);
            EXPECT_FLOAT_EQ(label->getPosition().y, spacing);
            // The lower edge of whatever stands directly over the buttons: the label, or the
            // middle widget if there is one.
            float above = bottomEdge(*label);
            if (mid) {
                EXPECT_EQ(mid->getOrigin(), gui::Vector2f(0.5f, 0));
                EXPECT_FLOAT_EQ(mid->getPosition().x, inner / 2);
                EXPECT_FLOAT_EQ(mid->getPosition().y, bottomEdge(*label) + spacing);
                above = bottomEdge(*mid);
            }

            const auto buttons = buttonsOf(*dialog);
            // The loop below indexes the choices' buttons, so a wrong count ends the test here.
            ASSERT_EQ(buttons.size(), c.choices.size());
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                SCOPED_TRACE(i);
                // A single button is centred; otherwise even indices go to the left column and odd
                // ones to the right. The third of three buttons thus stands alone on the left of
                // the second row.
                const float x = buttons.size() == 1 ? 0.5f : (i % 2 == 0 ? 0.26f : 0.74f);
                EXPECT_EQ(buttons[i]->getOrigin(), gui::Vector2f(0.5f, 0));
                EXPECT_FLOAT_EQ(buttons[i]->getPosition().x, x * inner);
                // The integer division gives the row, two buttons to each: indices 0 and 1 are in
                // row 0, index 2 in row 1, one button height of 36 and one spacing further down.
                EXPECT_NEAR(buttons[i]->getPosition().y, above + spacing + static_cast<float>(i / 2) * (36 + spacing),
                            1e-3);
                EXPECT_FLOAT_EQ(buttons[i]->getSize().x, 0.44f * inner);
                EXPECT_FLOAT_EQ(buttons[i]->getSize().y, 36);
            }
            // The last button is in the lowest row even when their number is odd. Without choices
            // the dialog ends below the label.
            const float last = buttons.empty() ? above : bottomEdge(*buttons.back());
            // The outer height is the last lower edge plus one spacing. The difference between
            // width and inner is what the borders take from both sides, and the inner height loses
            // the same amount.
            EXPECT_NEAR(dialog->getInnerSize().y, last + spacing - (width - inner), 1e-3);
            // Centred on its layer.
            EXPECT_FLOAT_EQ(dialog->getAbsolutePosition().x, (rootSize.x - width) / 2);
            // Empties the stack, so the next dialog is opened and measured without this one
            // beneath it.
            GuiManager::get().clear();
        }
    }
}

TEST_F(DialogsTest, ChoiceFiguresAtTheDefaultRoot) {
    const auto make = [](std::vector<gui::String> choices) {
        auto dialog = DialogWindowChoice::create(shortText, std::move(choices));
        openWindow(dialog, dialog->onChoice, {});
        return dialog;
    };
    const auto two = make({"Yes", "No"});
    const auto three = make({"A", "B", "C"});
    // 40 % of the 1280 root.
    EXPECT_FLOAT_EQ(two->getSize().x, 512);
    // The spacing is 5 % of the width, 0.05 * 512 = 25.6.
    EXPECT_FLOAT_EQ(buttonsOf(*two)[0]->getPosition().y - bottomEdge(*two->get("labelText")), 25.6f);
    // The third choice opens a second row, which adds a button's 36 and a spacing of 25.6.
    EXPECT_NEAR(three->getSize().y - two->getSize().y, 61.6f, 1e-3);
}

// Clicks at the buttons' centres, through the opener: every choice emits its index once and takes the layer off.
TEST_F(DialogsTest, ChoiceSignalsTable) {
    struct Case {
        std::vector<gui::String> choices;
        unsigned int pressed;
    };
    const std::vector<Case> cases = {
        {{"Ok"}, 0}, {{"Yes", "No"}, 0}, {{"Yes", "No"}, 1}, {{"A", "B", "C"}, 2}, {{"A", "B", "C"}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choices.size() << " choices, pressing " << c.pressed);
        const auto dialog = DialogWindowChoice::create(shortText, c.choices);
        std::vector<unsigned int> emitted;
        // Shares the signal with the opener, so one click has to do both: record the index and
        // take the layer off.
        dialog->onChoice.connect([&](unsigned int i) { emitted.push_back(i); });
        openWindow(dialog, dialog->onChoice, {});
        // Without this, the later check that the layer is gone would also pass for a dialog that
        // had not been opened.
        ASSERT_TRUE(onStack(dialog.get()));
        // Worked out before the click, while the dialog is still laid out on its layer.
        const auto [x, y] = centreOf(*buttonsOf(*dialog)[c.pressed]);
        gui_support::click(root(), x, y);
        EXPECT_EQ(emitted, std::vector<unsigned int>{c.pressed});
        EXPECT_FALSE(onStack(dialog.get()));
        // The lookup accepts the name in lower case and yields the signal under its own spelling.
        // The dialog has left the stack but lives on through the local pointer.
        EXPECT_EQ(dialog->getSignal("onchoice").getName(), "onChoice");
    }
}

// Escape on the opened dialog answers its escape choice once and takes the layer off; with several choices and
// none named, it does nothing.
TEST_F(DialogsTest, EscapeAnswersTheEscapeChoice) {
    // With no escape choice given, a lone choice is still answered, with index 0. An empty emitted
    // list means that Escape must change nothing.
    struct Case {
        std::vector<gui::String> choices;
        std::optional<unsigned int> escapeChoice;
        std::vector<unsigned int> emitted;
    };
    const std::vector<Case> cases = {{{"Ok"}, std::nullopt, {0}},
                                     {{"Yes", "No"}, 1, {1}},
                                     {{"Yes", "Cancel"}, 1, {1}},
                                     {{"A", "B", "C"}, 0, {0}},
                                     {{"Yes", "No"}, std::nullopt, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.choices.size() << " choices");
        auto dialog = DialogWindowChoice::create(shortText, c.choices, nullptr, c.escapeChoice);
        std::vector<unsigned int> emitted;
        dialog->onChoice.connect([&](unsigned int i) { emitted.push_back(i); });
        openWindow(dialog, dialog->onChoice, {});
        const std::weak_ptr<DialogWindowChoice> weak = dialog;
        // The stack alone holds it: the close inside the handler releases it.
        dialog.reset();
        root().handleEvent(gui_support::key(sf::Keyboard::Escape));
        EXPECT_EQ(emitted, c.emitted);
        // Both ways are checked: an answered dialog must be gone, and one that ignored Escape must
        // still be alive on the stack.
        EXPECT_EQ(weak.expired(), !c.emitted.empty());
        // Takes off the dialog that the last case leaves open.
        GuiManager::get().clear();
    }
}

// The opener takes the layer off and drops the last reference inside onChoice: the dialog dies during its own
// button's click, and nothing of it may be touched afterwards (the sanitizer build checks the rest of the click).
TEST_F(DialogsTest, RemovedAndReleasedInItsOwnChoice) {
    for (unsigned int pressed : {0u, 1u}) {
        SCOPED_TRACE(pressed);
        auto dialog = DialogWindowChoice::create(shortText, {"Yes", "No"}, gui::Panel::create({100, 40}));
        std::optional<unsigned int> chosen;
        bool aliveInHandler = false;
        const std::weak_ptr<DialogWindowChoice> weak = dialog;
        // The handler holds a weak pointer because it is stored in the dialog's own signal: a
        // shared one would make the dialog own itself and keep it from expiring.
        dialog->onChoice.connect([&, weak](unsigned int i) {
            chosen = i;
            if (auto d = weak.lock()) {
                // Here d holds the last reference. The dialog therefore outlives this call and is
                // destroyed at the end of the block, with the button's click still under way.
                GuiManager::get().removeLayer(d);
                aliveInHandler = true;
            }
        });
        // Added without openWindow, so the removal is left to the handler above.
        GuiManager::get().addLayer(dialog, true, false, true, "", false);
        dialog->setOrigin(0.5f, 0.5f);
        dialog->setPosition({"50%", "50%"});
        // Must come before the reset below, which clears the pointer used here.
        const auto [x, y] = centreOf(*buttonsOf(*dialog)[pressed]);
        dialog.reset();
        // The stack now holds the only reference. Had the dialog died already, the check after the
        // click would prove nothing.
        ASSERT_FALSE(weak.expired());
        gui_support::click(root(), x, y);
        EXPECT_EQ(chosen, pressed);
        EXPECT_TRUE(aliveInHandler);
        // Nothing may have kept the dialog past its own click.
        EXPECT_TRUE(weak.expired());
        // The root goes on taking events.
        root().handleEvent(gui_support::mouseMove(x + 1, y));
        gui_support::click(root(), x, y);
    }
}

// The same for the input dialog: the opener reads the text, takes the layer off and drops the dialog in a button's
// handler.
TEST_F(DialogsTest, InputRemovedAndReleasedInItsOwnButton) {
    for (const char* name : {"btnConfirm", "btnCancel"}) {
        SCOPED_TRACE(name);
        auto dialog = DialogWindowInput::create("Name", "", gui::EditBox::Validator::All);
        const std::weak_ptr<DialogWindowInput> weak = dialog;
        std::vector<std::string> read;
        // Both buttons get a handler that notes its own name, so a click that reached the wrong
        // one, or both, would show in the list. The name is captured by value because the loop
        // variable changes.
        for (const char* button : {"btnConfirm", "btnCancel"})
            dialog->get<ComboButton>(button)->onClick.connect([&read, weak, button] {
                if (auto d = weak.lock()) {
                    // The text is read before the removal, while d still keeps the dialog and its
                    // edit box alive.
                    read.push_back(std::string(button) + ":" + d->getInput().toStdString());
                    GuiManager::get().removeLayer(d);
                }
            });
        openWindow(dialog, {});
        // Typed without clicking the box first: it arrives because the opened dialog's box has the
        // focus.
        root().handleEvent(gui_support::text('z'));
        const auto [x, y] = centreOf(*dialog->get<ComboButton>(name));
        // Leaves the stack as the sole owner, so the handler's removal really destroys the dialog.
        dialog.reset();
        gui_support::click(root(), x, y);
        EXPECT_EQ(read, std::vector<std::string>{std::string(name) + ":z"});
        EXPECT_TRUE(weak.expired());
        // The focused box and the button are gone by now; later text and clicks at the same spot
        // must cause no trouble.
        root().handleEvent(gui_support::text('y'));
        gui_support::click(root(), x, y);
    }
}

TEST_F(DialogsTest, SetEnabledActsOnTheChildrenOnly) {
    const auto mid = gui::Panel::create({100, 40});
    const auto dialog = DialogWindowChoice::create(shortText, {"Yes", "No", "Maybe"}, mid);
    ASSERT_EQ(buttonsOf(*dialog).size(), 3u);
    // Goes off, on and off again, so both directions are covered. The last value matters: the
    // click further down needs the buttons disabled.
    for (bool enabled : {false, true, false}) {
        dialog->setEnabled(enabled);
        // The dialog reports itself enabled even after setEnabled(false); the value is passed on
        // to its direct children, the middle widget included.
        EXPECT_TRUE(dialog->isEnabled());
        for (const auto& child : dialog->getWidgets())
            EXPECT_EQ(child->isEnabled(), enabled);
    }
    // A disabled button takes no click.
    std::vector<unsigned int> emitted;
    dialog->onChoice.connect([&](unsigned int i) { emitted.push_back(i); });
    openWindow(dialog, dialog->onChoice, {});
    const auto [x, y] = centreOf(*buttonsOf(*dialog)[0]);
    gui_support::click(root(), x, y);
    EXPECT_TRUE(emitted.empty());
    // With no choice emitted, nothing has closed the dialog either.
    EXPECT_TRUE(onStack(dialog.get()));
}

TEST_F(DialogsTest, InputGeometryAtTwoRootSizes) {
    for (const gui::Vector2f rootSize : {gui::Vector2f{1280, 720}, gui::Vector2f{800, 600}}) {
        root().setSize(rootSize);
        for (const char* text : {shortText, longText}) {
            SCOPED_TRACE(testing::Message() << text << " at " << rootSize.x);
            const float textWidth = gui::Label::create(text)->getSize().x;
            const auto dialog = DialogWindowInput::create(text, "name", gui::EditBox::Validator::All);
            openWindow(dialog, {});
            // Unlike the choice dialog there is no upper limit here. The minimum is 35 % of the
            // root: 448 at 1280 wide and 280 at 800.
            const float width = std::max(0.35f * rootSize.x, 1.15f * textWidth);
            const float spacing = 0.05f * width;
            const float inner = dialog->getInnerSize().x;
            EXPECT_FLOAT_EQ(dialog->getSize().x, width);
            EXPECT_EQ(dialog->getWidgetType(), "DialogWindowInput");
            ASSERT_NE(dialog->get("labelPrompt"), nullptr);
            const auto& prompt = *dialog->get("labelPrompt");
            EXPECT_FLOAT_EQ(prompt.getPosition().y, spacing);
            const auto box = dialog->get<gui::EditBox>("editBox");
            ASSERT_NE(box, nullptr);
            EXPECT_FLOAT_EQ(box->getPosition().x, inner / 2);
            EXPECT_FLOAT_EQ(box->getPosition().y, bottomEdge(prompt) + spacing);
            EXPECT_EQ(box->getSize(), gui::Vector2f(inner / 2, 36));
            const auto confirm = dialog->get<ComboButton>("btnConfirm");
            const auto cancel = dialog->get<ComboButton>("btnCancel");
            ASSERT_NE(confirm, nullptr);
            ASSERT_NE(cancel, nullptr);
            // The two positions add up to 1, so the buttons mirror each other about the middle of
            // the dialog.
            for (const auto& [button, x] : {std::pair{confirm, 0.27f}, std::pair{cancel, 0.73f}}) {
                EXPECT_FLOAT_EQ(button->getPosition().x, x * inner);
                EXPECT_FLOAT_EQ(button->getPosition().y, bottomEdge(*box) + spacing);
                EXPECT_EQ(button->getSize(), gui::Vector2f(0.35f * inner, 36));
            }
            // The same sum as for the choice dialog: the outer height ends one spacing below the
            // buttons, and the borders are taken off it.
            EXPECT_NEAR(dialog->getInnerSize().y, bottomEdge(*cancel) + spacing - (width - inner), 1e-3);
            GuiManager::get().clear();
        }
    }
}

// Opened over a layer whose own edit box had the focus: typing reaches the dialog's box without a click.
TEST_F(DialogsTest, InputTakesTypedTextOnceOpened) {
    const auto below = gui::Panel::create({"100%", "100%"});
    const auto otherBox = gui::EditBox::create();
    below->add(otherBox);
    GuiManager::get().addLayer(below, false, true, false, "groupSceneBase", false);
    // Gives the focus to the lower layer first, so the checks below show that opening the dialog
    // moves it.
    otherBox->setFocused(true);

    // The second argument is the placeholder and not a starting text, so the input is empty at
    // first. The third is the expression the text has to match: lower-case letters and spaces.
    const auto dialog = DialogWindowInput::create("Name of the land", "My land", "[a-z ]*");
    const auto box = dialog->get<gui::EditBox>("editBox");
    ASSERT_NE(box, nullptr);
    openWindow(dialog, {});
    EXPECT_EQ(dialog->getInput(), "");
    EXPECT_EQ(box->getDefaultText(), "My land");
    EXPECT_TRUE(box->isFocused());

    // The range runs over the literal's terminating null character too, which the condition skips.
    for (char32_t c : U"abc1 DEFd")
        if (c != 0)
            root().handleEvent(gui_support::text(c));
    // The digit and the capitals are refused.
    EXPECT_EQ(dialog->getInput(), "abc d");
    EXPECT_EQ(otherBox->getText(), "");

    // The box holds 100 characters at most. Five are in it already, so 95 of the 120 go in and the
    // other 25 are refused.
    for (int i = 0; i < 120; ++i)
        root().handleEvent(gui_support::text('x'));
    EXPECT_EQ(dialog->getInput().size(), 100u);
    EXPECT_EQ(dialog->getInput(), gui::String("abc d") + std::string(95, 'x'));

    // Back to empty: the placeholder shows and the input is empty.
    for (int i = 0; i < 100; ++i)
        root().handleEvent(gui_support::key(sf::Keyboard::BackSpace));
    // One hundred presses remove exactly the hundred characters. The placeholder must not be taken
    // for input.
    EXPECT_EQ(dialog->getInput(), "");
}

TEST_F(DialogsTest, InputRejectsAnInvalidExpression) {
    try {
        // The bracket is left open, so this is no valid expression. The exception has to come from
        // the creation itself and quote the expression in its message.
        DialogWindowInput::create("Name", "", "[a-z");
        // Reached only if nothing was thrown. FAIL records the failure and returns, so the catch
        // below does not swallow it.
        FAIL() << "no exception";
    } catch (const gui::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("[a-z"), std::string::npos) << e.what();
    }
}

// The buttons are the caller's to connect: they do nothing by themselves.
TEST_F(DialogsTest, InputButtonsAreConnectedByTheCaller) {
    const auto dialog = DialogWindowInput::create("Name", "", gui::EditBox::Validator::All);
    openWindow(dialog, {});
    std::vector<std::string> pressed;
    for (const char* name : {"btnConfirm", "btnCancel"})
        dialog->get<ComboButton>(name)->onClick.connect([&pressed, name] { pressed.push_back(name); });
    root().handleEvent(gui_support::text('q'));
    // Clicked in the reverse of the order in which they were connected, so the recorded list shows
    // that each click reached its own button.
    for (const char* name : {"btnCancel", "btnConfirm"}) {
        const auto [x, y] = centreOf(*dialog->get<ComboButton>(name));
        gui_support::click(root(), x, y);
    }
    EXPECT_EQ(pressed, (std::vector<std::string>{"btnCancel", "btnConfirm"}));
    EXPECT_EQ(dialog->getInput(), "q");
    // Neither button closes the dialog or clears the text; without a handler that removes it, the
    // layer stays.
    EXPECT_TRUE(onStack(dialog.get()));
}

} // namespace
