/*
 * Tests an edit box by sending text and key events through the GUI to the focused box. The fixture
 * swaps the system clipboard for a string member, so copy and paste can be checked without a
 * display, and records every emitted text change. The cases differ in how refused input is
 * treated: typing and pasting leave the text alone, while setText empties or shortens it.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Clipboard.hpp"
#include "gui/EditBox.hpp"
#include "gui/Exception.hpp"

#include <gtest/gtest.h>

namespace {
// An edit box in a GUI, focused, with an in-memory clipboard.
class Editing : public testing::Test {
protected:
    Editing() {
        // The handlers are global and capture this fixture, so the destructor has to unset them
        // before the string they use is gone.
        gui::setClipboardHandlers([this] { return clipboard; }, [this](const gui::String& s) { clipboard = s; });
        gui.setSize({400, 300});
        box = gui::EditBox::create();
        gui.add(box);
        box->setFocused(true);
        box->onTextChange.connect([this](const gui::String& s) { changes.push_back(s.toStdString()); });
    }
    ~Editing() override { gui::setClipboardHandlers(nullptr, nullptr); }

    // Sends one text event per code point, so the validator and the maximum judge each character
    // separately.
    void type(const std::u32string& text) {
        for (char32_t c : text)
            gui.handleEvent(gui_support::text(c));
    }
    // Returns whether the GUI used the key. Control is set afterwards because the helper takes
    // only Shift.
    bool press(sf::Keyboard::Key code, bool control = false, bool shift = false) {
        sf::Event e = gui_support::key(code, shift);
        e.key.control = control;
        return gui.handleEvent(e);
    }

    gui::Gui gui;
    gui::EditBox::Ptr box;
    gui::String clipboard;
    std::vector<std::string> changes;
};

struct ValidatorCase {
    const char* validator;
    std::u32string typed;
    const char* expected;
    friend void PrintTo(const ValidatorCase& c, std::ostream* os) { *os << c.validator; }
};

// Editing is already a test class, so only the parameter interface is added rather than a second
// test base.
class EditBoxValidators : public Editing, public testing::WithParamInterface<ValidatorCase> {};

TEST_P(EditBoxValidators, RefusedKeystrokesChangeNothing) {
    box->setInputValidator(GetParam().validator);
    // Drops whatever the validator change may have emitted, so that only typing is counted.
    changes.clear();
    // A keystroke is judged by the whole text it would give. With UInt, "12a-3" passes 1 and 12,
    // refuses "12a" and "12-", then accepts 123. Unfinished numbers have to pass too: Int starts
    // from a lone "-" and Float goes through "1.".
    type(GetParam().typed);
    EXPECT_EQ(box->getText(), GetParam().expected);
    EXPECT_EQ(changes.empty() ? std::string() : changes.back(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EditBoxValidators,
                         testing::Values(ValidatorCase{gui::EditBox::Validator::UInt, U"12a-3", "123"},
                                         ValidatorCase{gui::EditBox::Validator::Int, U"-1-2+", "-12"},
                                         ValidatorCase{gui::EditBox::Validator::Float, U"1.2.5e", "1.25"},
                                         ValidatorCase{gui::EditBox::Validator::All, U"\u00e9\u2192 x",
                                                       "\xc3\xa9\xe2\x86\x92 x"},
                                         ValidatorCase{"[a-c]{0,2}", U"abcab", "ab"}));

TEST_F(Editing, SetTextAlwaysEmitsEmptiesRefusedTextAndCutsToTheMaximum) {
    box->setInputValidator(gui::EditBox::Validator::UInt);
    box->setMaximumCharacters(4);
    box->setText("12");
    box->setText("12");
    box->setText("1x");
    box->setText("123456");
    box->setText("a\tb\n");
    // Setting "12" again still emits. "1x" fails the validator and becomes empty, "123456" is cut
    // to four characters, and "a\tb\n" is refused for its letters.
    EXPECT_EQ(changes, (std::vector<std::string>{"12", "12", "", "1234", ""}));
    EXPECT_EQ(box->getCaretPosition(), 0u);
    EXPECT_THROW(box->setInputValidator("[unclosed"), gui::Exception);
}

TEST_F(Editing, MaximumRefusesTypingAndPasting) {
    box->setMaximumCharacters(3);
    type(U"abcd");
    EXPECT_EQ(box->getText(), "abc");
    box->setCaretPosition(1);
    clipboard = "xy";
    // A paste that does not fit is refused whole instead of being shortened, unlike setText.
    press(sf::Keyboard::V, true); // would make 5 characters
    EXPECT_EQ(box->getText(), "abc");
    // One change for each of a, b and c; the refused d and the refused paste emit nothing.
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(Editing, KeysMoveSelectAndDelete) {
    type(U"hello");
    EXPECT_TRUE(press(sf::Keyboard::Home));
    press(sf::Keyboard::Right);
    // The caret is at 1; two steps with Shift extend the selection to 3, which covers "el".
    press(sf::Keyboard::Right, false, true);
    press(sf::Keyboard::Right, false, true);
    EXPECT_EQ(box->getSelectedText(), "el");
    press(sf::Keyboard::Delete);
    EXPECT_EQ(box->getText(), "hlo");
    press(sf::Keyboard::End);
    press(sf::Keyboard::BackSpace);
    EXPECT_EQ(box->getText(), "hl");
    press(sf::Keyboard::A, true);
    // Typing replaces the selection, here the whole text.
    type(U"Z");
    EXPECT_EQ(box->getText(), "Z");
    // A key the box has no use for is reported as unused, so the program can act on it.
    EXPECT_FALSE(press(sf::Keyboard::F5));
}

TEST_F(Editing, CopyCutPasteThroughTheClipboard) {
    type(U"secret");
    press(sf::Keyboard::A, true);
    press(sf::Keyboard::C, true);
    EXPECT_EQ(clipboard, "secret");
    press(sf::Keyboard::X, true);
    EXPECT_EQ(box->getText(), "");
    clipboard = "line\none\ttwo";
    press(sf::Keyboard::V, true);
    EXPECT_EQ(box->getText(), "lineonetwo"); // control characters removed
}

TEST_F(Editing, PasswordCharacterHidesAndBlocksCopy) {
    box->setPasswordCharacter(U'*');
    type(U"pw");
    // The password character changes only what is shown; getText still returns the real text.
    EXPECT_EQ(box->getText(), "pw");
    clipboard = "untouched";
    press(sf::Keyboard::A, true);
    press(sf::Keyboard::C, true);
    press(sf::Keyboard::X, true);
    EXPECT_EQ(clipboard, "untouched");
    // Cut is blocked as a whole: it neither fills the clipboard nor deletes the text.
    EXPECT_EQ(box->getText(), "pw");
}

TEST_F(Editing, ReturnEmitsTheTextAndTheCaretBlinks) {
    std::vector<std::string> returned;
    box->onReturnKeyPress.connect([&](const gui::String& s) { returned.push_back(s.toStdString()); });
    type(U"hi");
    EXPECT_TRUE(press(sf::Keyboard::Return));
    EXPECT_EQ(returned, (std::vector<std::string>{"hi"}));
    EXPECT_FALSE(box->updateTime(std::chrono::milliseconds(300)));
    // Time adds up over calls: nothing changes at 300 ms, but the caret has toggled by 600 ms.
    EXPECT_TRUE(box->updateTime(std::chrono::milliseconds(300)));
    box->setFocused(false);
    // Without focus no caret blinks, so even 600 ms bring no change.
    EXPECT_FALSE(box->updateTime(std::chrono::milliseconds(600)));
}

TEST_F(Editing, TextGoesToTheFocusedBoxOnlyAndIsUsed) {
    EXPECT_TRUE(gui.handleEvent(gui_support::text(U'a')));
    box->setFocused(false);
    EXPECT_FALSE(gui.handleEvent(gui_support::text(U'b')));
    EXPECT_EQ(box->getText(), "a");
}
} // namespace
