// The settings panel over a land's scene in a window the test opens: building it changes nothing, each control
// hands its value to the settings, "Launch tutorial", "Quit game", "Log out" and "Local save", clicked through the
// GUI root, do what they say, and the panel is drawn with the real pictures into build/snapshots/settings.png.
#include "SettingsFixture.hpp"

#include "../SettingsSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "Core/Application.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/StartTutoHelp/StartTutoHelp.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/Logging.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gui/ComboBox.hpp>
#include <gui/RadioButton.hpp>
#include <gui/Slider.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using settings_test::clickRow;
using settings_test::Row;
using settings_test::SettingsPanelTest;

// std::tm counts months from 0 and years from 1900, so March 2027 is stored as 2 and 127. The
// weekday, the day of the year and the daylight-saving flag stay zero: the result suits formatting
// of the six given fields, not date arithmetic.
std::tm localTime(int day, int month, int year, int hour, int minute, int second) {
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// The values a panel could change, read back from the settings.
struct Stored {
    bool detailed, debug, fullScreen;
    std::string rps, language;
    float music, ambient, fx;
    bool operator==(const Stored&) const = default;
    static Stored now() {
        const Settings& s = Settings::get();
        // The values must follow the order of the members above: swapping two of one type, such as
        // the rate and the language, would still compile.
        return {s.isDetailedMode(), s.isDebugMode(),    s.isFullScreen(),     s.getRPS(),
                s.getLanguage(),    s.getMusicVolume(), s.getAmbientVolume(), s.getFxVolume()};
    }
};

// Each case stores its values first and takes a snapshot, so any handler that fires while the
// panel fills its controls shows up as a changed value, a language notice or a written file.
TEST_F(SettingsPanelTest, BuildingThePanelShowsTheSettingsAndChangesNothing) {
    struct Case {
        const char* name;
        std::string rps;
        bool flags;
        const char* rpsShown; // null: no selection
    };
    // 75 is not among the five items of the rate box, so that case must leave the box without a
    // selection and still keep "75" stored.
    const std::vector<Case> cases{
        {"defaults", "60", false, "60"},
        {"VSync with every switch on", "VSync", true, "VSync"},
        {"a stored rate of no item", "75", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings& s = Settings::get();
        s.setRPS(c.rps, *fixture->scene);
        s.setDetailedMode(c.flags, *fixture->scene);
        s.setDebugMode(c.flags, *fixture->scene);
        s.setFullScreen(c.flags);
        // Three different volumes, so a slider filled from its neighbour's setting is noticed.
        s.setMusicVolume(30);
        s.setAmbientVolume(60);
        s.setFxVolume(90);
        // Removed in each case, so a file found afterwards can only come from building the panel;
        // removing an absent file is no error.
        fs::remove(settingsFile());
        const Stored before = Stored::now();

        // Not passed to openWindow, unlike in openPanel, so no save on close is attached here.
        const auto panel = SettingsPanel::create(*fixture->scene, land_support::testApplication());
        EXPECT_EQ(Stored::now(), before);
        EXPECT_EQ(languageNotices, 0);
        EXPECT_FALSE(fs::exists(settingsFile()));
        EXPECT_EQ(named<gui::CheckBox>(*panel, "btnDetailedIO")->isChecked(), c.flags);
        EXPECT_EQ(named<gui::CheckBox>(*panel, "btnDebugMode")->isChecked(), c.flags);
        EXPECT_EQ(named<gui::CheckBox>(*panel, "btnFullScreen")->isChecked(), c.flags);
        const auto rps = named<gui::ComboBox>(*panel, "cbRPSLimit");
        EXPECT_EQ(rps->getItems(), (std::vector<gui::String>{"VSync", "30", "60", "120", "144"}));
        if (c.rpsShown)
            EXPECT_EQ(rps->getSelectedItem(), c.rpsShown);
        else
            EXPECT_EQ(rps->getSelectedItemIndex(), -1);
        EXPECT_EQ(named<gui::ComboBox>(*panel, "cbLanguage")->getSelectedItem(), "English");
        EXPECT_FLOAT_EQ(named<gui::Slider>(*panel, "sliderMusicVolume")->getValue(), 30.f);
        EXPECT_FLOAT_EQ(named<gui::Slider>(*panel, "sliderAmbientVolume")->getValue(), 60.f);
        EXPECT_FLOAT_EQ(named<gui::Slider>(*panel, "sliderFxVolume")->getValue(), 90.f);
        EXPECT_EQ(panel->getWidgetType(), "SettingsPanel");
    }
}

TEST_F(SettingsPanelTest, EachControlHandsItsValueToTheSettings) {
    // Starts from a rate that neither selection below uses, so both are real changes.
    Settings::get().setRPS("60", *fixture->scene);
    const auto panel = openPanel();
    fs::remove(settingsFile());
    named<gui::ComboBox>(*panel, "cbRPSLimit")->setSelectedItem("VSync");
    EXPECT_EQ(Settings::get().getRPS(), "VSync");
    named<gui::ComboBox>(*panel, "cbRPSLimit")->setSelectedItem("144");
    EXPECT_EQ(Settings::get().getRPS(), "144");
    // The flag may carry over from an earlier test, so the box is flipped rather than set to a
    // fixed value. The value read back next is what the box and, further down, the file are
    // compared with.
    named<gui::CheckBox>(*panel, "btnFullScreen")->setChecked(!Settings::get().isFullScreen());
    const bool fullScreen = Settings::get().isFullScreen();
    EXPECT_EQ(named<gui::CheckBox>(*panel, "btnFullScreen")->isChecked(), fullScreen);
    EXPECT_TRUE(window.isOpen()) << "the window keeps its mode";
    named<gui::CheckBox>(*panel, "btnDetailedIO")->setChecked(true);
    EXPECT_TRUE(Settings::get().isDetailedMode());
    named<gui::CheckBox>(*panel, "btnDebugMode")->setChecked(true);
    EXPECT_TRUE(Settings::get().isDebugMode());
    // Neighbouring but different numbers tell the three sliders apart: a handler storing into the
    // wrong volume would fail one of the checks.
    named<gui::Slider>(*panel, "sliderMusicVolume")->setValue(42);
    named<gui::Slider>(*panel, "sliderAmbientVolume")->setValue(43);
    named<gui::Slider>(*panel, "sliderFxVolume")->setValue(44);
    EXPECT_FLOAT_EQ(Settings::get().getMusicVolume(), 42.f);
    EXPECT_FLOAT_EQ(Settings::get().getAmbientVolume(), 43.f);
    EXPECT_FLOAT_EQ(Settings::get().getFxVolume(), 44.f);
    named<gui::ComboBox>(*panel, "cbLanguage")->setSelectedItem("Français");
    EXPECT_EQ(Settings::get().getLanguage(), "Français");
    // One selection gives exactly one notice; SetUp's own loading of the texts came before the
    // notifier was set and is not counted.
    EXPECT_EQ(languageNotices, 1);
    EXPECT_FALSE(fs::exists(settingsFile())) << "written only when the panel closes";

    // Emitting the signal stands in for the close button: openWindow was given this signal
    // together with the beforeClose step that saves.
    panel->onClose.emit(panel.get());
    ASSERT_TRUE(fs::exists(settingsFile()));
    std::ifstream in(settingsFile());
    const json written = json::parse(in);
    EXPECT_EQ(written["RPS"], "144");
    EXPECT_EQ(written["full_screen"], fullScreen);
    EXPECT_EQ(written["language"], "Français");
    // nlohmann/json compares integers and floating-point numbers by value, so 42 matches a written
    // 42.0 as well.
    EXPECT_EQ(written["music_volume"], 42);
    // SetUp loads the English texts but does not reset the language stored in Settings, and
    // another test expects "English" in the box, so it is put back here.
    Settings::get().setLanguage("English", false);
}

TEST_F(SettingsPanelTest, LaunchTutorialRestartsItAndTheBeginningOpens) {
    const auto panel = openPanel();
    // The rows are clicked by their index in this list, so a wrong count stops the test before a
    // wrong button is pressed.
    ASSERT_EQ(settings_test::rowButtons(*panel).size(), 4u);
    ASSERT_TRUE(clickRow(*panel, Row::LaunchTutorial));
    EXPECT_TRUE(Tutorial::get().isRunning());
    EXPECT_EQ(Tutorial::get().getPosition(), (TutorialPosition{0, 0}));
    bool beginning = false;
    // The beginning page is a layer of its own on the GUI root, not a child of the settings panel,
    // so it is searched for by type among the root's widgets.
    for (const gui::Widget::Ptr& w : GuiManager::get().getGui().getWidgets())
        beginning = beginning || std::dynamic_pointer_cast<StartTutoHelp>(w) != nullptr;
    EXPECT_TRUE(beginning);
    EXPECT_TRUE(panel->getParent()) << "the settings panel stays open";
}

// The tutorial's panel, kept open over the options, follows a change of language at once.
TEST_F(SettingsPanelTest, TheTutorialPanelFollowsALanguageSwitch) {
    const auto panel = openPanel();
    ASSERT_TRUE(clickRow(*panel, Row::LaunchTutorial));
    // Asks the tutorial for its panel on each call, so the texts are right even if a language
    // switch replaces the panel. Only labels that are direct children count, in widget order,
    // which lets the two lists be compared index by index; without a panel the list is empty.
    const auto texts = [] {
        std::vector<std::string> out;
        const auto tutorial = Tutorial::get().getPanel();
        if (tutorial)
            for (const gui::Widget::Ptr& w : tutorial->getWidgets())
                if (const auto label = std::dynamic_pointer_cast<gui::Label>(w))
                    out.push_back(label->getText().toStdString());
        return out;
    };
    const std::vector<std::string> english = texts();
    // Two empty lists would pass the comparisons below, so there must be at least one label.
    ASSERT_FALSE(english.empty());
    named<gui::ComboBox>(*panel, "cbLanguage")->setSelectedItem("Français");
    const std::vector<std::string> french = texts();
    ASSERT_EQ(french.size(), english.size());
    // Counts the labels whose text changed. All must differ, so a label spelt alike in both
    // languages would fail this test.
    std::size_t translated = 0;
    for (std::size_t i = 0; i < french.size(); ++i)
        translated += french[i] != english[i];
    EXPECT_EQ(translated, french.size()) << "title, step and instruction all in French";
    // Checks the way back and also leaves the stored language English for later tests.
    named<gui::ComboBox>(*panel, "cbLanguage")->setSelectedItem("English");
    EXPECT_EQ(texts(), english);
}

// The title row's buttons stand above the scroll area, not across its top edge, at the program's sizes.
TEST_F(SettingsPanelTest, TheTitleRowEndsAboveTheScrollArea) {
    for (const gui::Vector2f size : {gui::Vector2f{1280, 720}, gui::Vector2f{1024, 768}, gui::Vector2f{1920, 1080}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        // Set before the panel opens, as the panel's size is a share of the GUI's.
        GuiManager::get().getGui().setSize(size);
        const auto panel = openPanel();
        std::shared_ptr<MyScrollablePanel> area;
        std::vector<ComboButton::Ptr> titleRow;
        for (const gui::Widget::Ptr& w : panel->getWidgets()) {
            if (auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                area = sp;
            else if (auto button = std::dynamic_pointer_cast<ComboButton>(w); button && button->getOrigin().y == 0.5f)
                titleRow.push_back(button); // centred on the title's middle, unlike the corner's close button
        }
        ASSERT_TRUE(area);
        ASSERT_EQ(titleRow.size(), 2u);
        for (const ComboButton::Ptr& button : titleRow) {
            // With a vertical origin of 0.5 the position is the button's middle, so half the
            // height is added to reach its lower edge: a button 40 high at y 30 ends at 50.
            const float bottom = button->getPosition().y + 0.5f * button->getSize().y;
            EXPECT_LE(bottom, area->getPosition().y + 1e-3f);
        }
        // The area must also fill the panel down to its inner bottom edge, so it cannot pass the
        // check above by being moved out of the panel.
        EXPECT_NEAR(area->getPosition().y + area->getSize().y, panel->getInnerSize().y, 1e-3f);
        // Drops this panel before the next size opens its own.
        GuiManager::get().clear();
    }
    GuiManager::get().getGui().setSize({1280, 720});
}

// A volume slider's thumb, thicker than its track, lies on no other row of the options (the labels naming the
// sliders above and below them), at either end of the slider and at both screen densities.
TEST_F(SettingsPanelTest, NoSliderThumbCoversAnotherRow) {
    for (const int dpi : {96, 157}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        // Applied before the panel opens, so that the panel is built at this scale.
        GuiManager::get().applyScaleForDpi(dpi);
        const auto panel = openPanel();
        std::shared_ptr<MyScrollablePanel> area;
        for (const gui::Widget::Ptr& w : panel->getWidgets())
            if (auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                area = sp;
        ASSERT_TRUE(area);
        int sliders = 0;
        for (const char* name : {"sliderMusicVolume", "sliderAmbientVolume", "sliderFxVolume"}) {
            const auto slider = named<gui::Slider>(*panel, name);
            ASSERT_TRUE(slider);
            ++sliders;
            // The thumb reaches furthest to the left and to the right at the two ends of the
            // range.
            for (const float value : {slider->getMinimum(), slider->getMaximum()}) {
                slider->setValue(value);
                // The rectangle is relative to the slider. Adding the slider's position brings it
                // into the scroll area's coordinates, in which the other rows' positions are
                // given.
                gui::FloatRect thumb = slider->thumbRect();
                thumb.left += slider->getPosition().x;
                thumb.top += slider->getPosition().y;
                for (const gui::Widget::Ptr& w : area->getWidgets()) {
                    if (w == slider || !w->isVisible())
                        continue;
                    const gui::FloatRect row(w->getPosition(), w->getSize());
                    // Touching edges do not count as an overlap: a thumb spanning 10 to 30 may
                    // stand directly above a row starting at 30.
                    EXPECT_FALSE(thumb.intersects(row))
                        << name << " at " << value << " over a " << w->getWidgetType().toStdString() << " at y "
                        << row.top << ".." << row.top + row.height << " (thumb " << thumb.top << ".."
                        << thumb.top + thumb.height << ")";
                }
            }
        }
        EXPECT_EQ(sliders, 3);
        GuiManager::get().clear();
    }
    // The scale belongs to the shared GuiManager, so later tests need 96 dpi back.
    GuiManager::get().applyScaleForDpi(96);
}

// Escape closes the innermost thing open: the open list of a box, then the panel.
TEST_F(SettingsPanelTest, EscapeClosesAnOpenListBeforeThePanel) {
    const auto panel = openPanel();
    // An open window is a direct child of the GUI root, so finding the panel there means that it
    // has not been closed.
    const auto onStack = [&] {
        const auto layers = GuiManager::get().getGui().getWidgets();
        return std::find(layers.begin(), layers.end(), panel) != layers.end();
    };
    // Sends the key through the GUI root, so the root's own routing decides what the key closes.
    const auto escape = [] {
        sf::Event e{};
        e.type = sf::Event::KeyPressed;
        e.key.code = sf::Keyboard::Escape;
        GuiManager::get().getGui().handleEvent(e);
    };
    const auto box = named<gui::ComboBox>(*panel, "cbRPSLimit");
    // The box must lie within the list's view before a click at its middle can reach it.
    ASSERT_TRUE(settings_test::scrollIntoView(*panel, *box));
    ASSERT_TRUE(settings_test::clickMiddle(*box));
    ASSERT_TRUE(box->isListOpen());
    // Kept to show that Escape closes the list without choosing another item.
    const std::string selected = box->getSelectedItem().toStdString();
    escape();
    EXPECT_FALSE(box->isListOpen());
    EXPECT_TRUE(onStack());
    EXPECT_EQ(box->getSelectedItem().toStdString(), selected);
    // With the list closed, the same key now reaches the panel.
    escape();
    EXPECT_FALSE(onStack());
}

TEST_F(SettingsPanelTest, QuitGameWritesTheSettingsAndClosesTheWindow) {
    const auto panel = openPanel();
    // Removed after the panel opened, so the file read at the end was written by the click.
    fs::remove(settingsFile());
    // Set directly on the settings, not through the slider: quitting must save the current state,
    // whoever changed it.
    Settings::get().setMusicVolume(17);
    // Ties the index used for the click to the button's name, so a reordering of the rows is
    // noticed here.
    EXPECT_EQ(settings_test::rowButtons(*panel)[Row::Quit], named<ComboButton>(*panel, "btnQuit"));
    ASSERT_TRUE(clickRow(*panel, Row::Quit));
    EXPECT_FALSE(window.isOpen());
    // Reads the file in a separate python3 process, which takes the path as its argument and exits
    // with 0 only if the volume is 17. A missing file, broken JSON or an absent key ends Python
    // with an error, so the check fails for those too.
    const std::string check = "python3 -c \"import json,sys; d=json.load(open(sys.argv[1])); "
                              "sys.exit(0 if d['music_volume']==17 else 1)\" '" +
                              settingsFile().string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(SettingsPanelTest, LogOutForgetsTheTokenAndReturnsToSignInWithoutWriting) {
    GameClient::get()->logIn("a-token");
    const fs::path token = client.cacheDir() / "jwt";
    // Shows that logging in wrote the token file, so its absence later is due to the log out.
    ASSERT_TRUE(fs::exists(token));
    const auto panel = openPanel();
    fs::remove(settingsFile());
    Application& app = land_support::testApplication();
    // The lowest rows lie below the list's view: the wheel brings them in.
    const auto logOut = settings_test::rowButtons(*panel)[Row::LogOut];
    const auto list = settings_test::listOf(*panel);
    // The button's lower edge lies beyond the visible part of the list, so the click below really
    // depends on scrolling.
    EXPECT_GT(logOut->getAbsolutePosition().y + logOut->getSize().y,
              list->getAbsolutePosition().y + list->getInnerSize().y);
    ASSERT_TRUE(clickRow(*panel, Row::LogOut));
    // A list that never moved would still stand at 0.
    EXPECT_GT(list->getVerticalScrollbarValue(), 0u);
    EXPECT_FALSE(fs::exists(token));
    EXPECT_TRUE(app.isLoading());
    // The order matters: the ambient sound is stopped before the sign-in scene is loaded.
    EXPECT_EQ(settings_test::queuedMessages(app), (std::vector<std::string>{"Stop ambient", "Loading login scene"}));
    EXPECT_EQ(app.getLoadingQueue().shown().messageId, "Stop ambient");
    EXPECT_FALSE(panel->getParent()) << "every layer goes";
    // The layers are dropped without the save that openPanel attaches to closing.
    EXPECT_FALSE(fs::exists(settingsFile()));
    // The Application is shared with other tests, which must not start in the middle of this
    // loading.
    app.stopLoading();
}

// The cases cover single digits, which must be padded to two, the last second of a year, and
// midnight. The function needs no scene, so this test runs without a display.
TEST(SettingsPanelName, ExportFileNames) {
    const std::vector<std::pair<std::tm, std::string>> cases{
        {localTime(5, 3, 2027, 9, 4, 7), "save_05_03_2027_09_04_07.json"},
        {localTime(31, 12, 1999, 23, 59, 59), "save_31_12_1999_23_59_59.json"},
        {localTime(1, 1, 2030, 0, 0, 0), "save_01_01_2030_00_00_00.json"},
    };
    for (const auto& [time, name] : cases)
        EXPECT_EQ(SettingsPanel::exportFileName(time), name);
}

// Runs in a folder of its own, made the working directory while it lives.
class WorkingFolder {
public:
    // The old directory is remembered before the change below, so that the destructor can return
    // to it.
    WorkingFolder() : m_previous(fs::current_path()) {
        // The process id keeps test processes running side by side out of each other's folder; a
        // leftover of an earlier process with the same id is removed first.
        m_dir = fs::temp_directory_path() / ("qm_export_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        fs::current_path(m_dir);
    }
    ~WorkingFolder() {
        // Leaves the folder before deleting it, so the process is not left in a directory that no
        // longer exists.
        fs::current_path(m_previous);
        fs::remove_all(m_dir);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted to allow comparison
        // with a list. Subdirectories are listed as well as files.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path m_previous;
    fs::path m_dir;
};

TEST_F(SettingsPanelTest, LocalSaveWritesTheLandsSaveOwnerOnlyAndReportsAFailure) {
    const auto panel = openPanel();
    std::tm now = localTime(5, 3, 2027, 9, 4, 7);
    // Holds now by reference, so assigning to now further down moves the panel's clock. TearDown
    // takes the clock out again before another test can use it.
    SettingsPanel::setExportClock([&now] { return now; });
    const std::string name = "save_05_03_2027_09_04_07.json";
    WorkingFolder folder;
    Logging::Capture capture;

    ASSERT_TRUE(clickRow(*panel, Row::LocalSave));
    // The whole folder is compared, so a temporary file left behind would fail as well.
    EXPECT_EQ(folder.files(), std::vector<std::string>{name});
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits; 0600 is read and write for the
    // owner and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(name);
    const json save = json::parse(in);
    // The expected save also goes through text and back, so both sides hold numbers as the parser
    // reads them.
    EXPECT_EQ(save, json::parse(fixture->scene->getJsonSave().dump()));
    for (const char* key : {"tile_map", "entities", "belt_paths", "random_state"})
        EXPECT_TRUE(save.contains(key)) << key;
    EXPECT_TRUE(client.host().errors().empty()) << "a success shows nothing";
    // Counts over everything captured since the start of the test, not just since the last click.
    const auto errorCount = [&] {
        const auto records = capture.records();
        return std::count_if(records.begin(), records.end(),
                             [](const Logging::Record& r) { return r.level == Logging::Level::Error; });
    };
    EXPECT_EQ(errorCount(), 0) << "and logs nothing";

    // The same second again: the file is replaced.
    ASSERT_TRUE(clickRow(*panel, Row::LocalSave));
    EXPECT_EQ(folder.files(), std::vector<std::string>{name});

    // A directory of the next name in the way: a toast, one Error line, nothing left beside it.
    now = localTime(5, 3, 2027, 9, 4, 8);
    const std::string blocked = "save_05_03_2027_09_04_08.json";
    // A directory cannot be overwritten by a file of the same name, which makes the save fail
    // whatever the user's rights are.
    fs::create_directory(blocked);
    ASSERT_TRUE(clickRow(*panel, Row::LocalSave));
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("Can't write the local save")});
    int errorLines = 0;
    for (const Logging::Record& r : capture.records())
        if (r.level == Logging::Level::Error) {
            ++errorLines;
            // rfind with position 0 matches only at the start of the message. The reason after the
            // colon depends on the system and is left open.
            EXPECT_EQ(r.message.rfind("Can't write " + blocked + ": ", 0), 0u) << r.message;
        }
    EXPECT_EQ(errorLines, 1);
    // The first save survives the failed one, and the names sort by their seconds, 07 before 08.
    EXPECT_EQ(folder.files(), (std::vector<std::string>{name, blocked}));
    EXPECT_TRUE(fs::is_directory(blocked));
}

TEST_F(SettingsPanelTest, APictureOfThePanel) {
    Settings& s = Settings::get();
    s.setRPS("VSync", *fixture->scene);
    s.setLanguage("Français", false);
    s.setMusicVolume(30);
    s.setAmbientVolume(60);
    s.setFxVolume(90);
    s.setDetailedMode(true, *fixture->scene);
    s.setDebugMode(false, *fixture->scene);
    const auto panel = openPanel();
    // Three steps of a sixtieth of a second for both the scene and the GUI, so the copy below is
    // taken after some frames have run.
    for (int i = 0; i < 3; ++i) {
        fixture->frame(sf::seconds(1.f / 60.f));
        GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f / 60.f)));
    }
    sf::Texture texture;
    // SFML copies a window only into a texture at least as large, so the texture gets the window's
    // size first.
    ASSERT_TRUE(texture.create(window.getSize().x, window.getSize().y));
    texture.update(window);
    const sf::Image image = texture.copyToImage();
    // The folder lies beside the working directory: run from build/tests, the picture goes to
    // build/snapshots.
    const fs::path dir = fs::current_path().parent_path() / "snapshots";
    fs::create_directories(dir);
    EXPECT_TRUE(image.saveToFile((dir / "settings.png").string()));
    EXPECT_EQ(image.getSize(), sf::Vector2u(1280, 720));
    // The panel covers the middle 70 %; its title row is drawn in it.
    const gui::Vector2f corner = panel->getAbsolutePosition();
    // A centred panel of 70 % leaves 15 % free on each side: 0.15 x 1280 = 192. One pixel of
    // rounding is allowed.
    EXPECT_NEAR(corner.x, 0.15f * 1280.f, 1.f);
    // (640, 360) is the middle of the window and so inside the panel, while (20, 20) lies left of
    // 192 and above 108, on the land.
    EXPECT_NE(image.getPixel(640, 360), image.getPixel(20, 20)) << "the panel differs from the land beside it";
    // The stored language outlives this test, as do the other settings, and English is what the
    // building test expects.
    s.setLanguage("English", false);
}

} // namespace
