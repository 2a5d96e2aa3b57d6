/*
 * Checks how texts are looked up, formatted and loaded, using language files written to a folder
 * of each test's own. The fixture writes the tables, makes that folder the working directory and
 * loads English; a test then calls tr or loads again, and compares both the text returned and the
 * log records captured meanwhile. The loaded table is static state of LanguageManager and outlives
 * a test, so the fixture loads it afresh each time and the last test first looks whether one is
 * already there.
 */
#include "Core/LanguageManager.hpp"
#include "Utils/Logging.hpp"

#include "CoreTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

namespace {

using namespace CoreTestSupport;
using Logging::Level;

int count(const Logging::Capture& capture, Level level) {
    int n = 0;
    for (const auto& record : capture.records())
        n += record.level == level;
    return n;
}

// A working directory with a small English and French table.
class TranslationTest : public testing::Test {
protected:
    // The order counts: loadLanguage reads data/languages relative to the working directory, so
    // the files and the directory change must come first.
    TranslationTest()
        : m_folder(freshFolder(std::string("Translation_") +
                               testing::UnitTest::GetInstance()->current_test_info()->name())) {
        writeFile(m_folder / "data/languages/en.json", R"({
            "Ok": "Ok",
            "Sold {} for {}": "Sold {} for {}",
            "two": "{} and {}",
            "braces": "{{x}}",
            "typed": "{:d}",
            "only_en": "English text",
            "{} coins": "{} coins",
            "number": 3,
            "list": ["a"]
        })");
        writeFile(m_folder / "data/languages/fr.json", R"({"Ok": "D'accord", "{} coins": "{} pièces"})");
        m_cwd = std::make_unique<WorkingDirectory>(m_folder);
        LanguageManager::loadLanguage("English");
    }

    std::filesystem::path m_folder;
    // A pointer, so that it can be created in the constructor body once the files are written.
    std::unique_ptr<WorkingDirectory> m_cwd;
};

TEST_F(TranslationTest, FormatsTranslationsWithTheirArguments) {
    EXPECT_EQ(tr("Ok"), "Ok");
    EXPECT_EQ(tr("Sold {} for {}", std::string("iron"), 12), "Sold iron for 12");
    // The largest 64-bit unsigned value: a detour through a signed or floating type would change
    // its digits.
    EXPECT_EQ(tr("{} coins", std::uint64_t{18446744073709551615u}), "18446744073709551615 coins");
    // Doubled braces are fmt's escape, so this shows that a call without arguments is formatted
    // too.
    EXPECT_EQ(tr("braces"), "{x}");
    const std::string text = "copper";
    // Two fields and four arguments: the surplus ones are ignored.
    EXPECT_EQ(tr("Sold {} for {}", text, text, text, text), "Sold copper for copper");
}

TEST_F(TranslationTest, AbsentIdComesBackAsItIsWithAWarningPerCall) {
    Logging::Capture capture;
    EXPECT_EQ(tr("Missing {} here"), "Missing {} here");
    EXPECT_EQ(tr("Missing {} here", 5), "Missing {} here");
    EXPECT_EQ(LanguageManager::getTr("Missing {} here"), "Missing {} here");
    // Three calls give three warnings, so a repeated id is reported again each time.
    EXPECT_EQ(count(capture, Level::Warning), 3);
    EXPECT_TRUE(capture.contains(Level::Warning, "\"Missing {} here\" not translated"));
    EXPECT_EQ(count(capture, Level::Error), 0);
}

TEST_F(TranslationTest, MismatchedTranslationIsShownUnformattedWithAnError) {
    struct Case {
        const char* id;
        const char* shown;
    };
    // "two" has two fields for one argument, and "typed" wants an integer but gets a string. Both
    // load without complaint and fail only when formatted.
    for (const Case& c : {Case{"two", "{} and {}"}, Case{"typed", "{:d}"}}) {
        SCOPED_TRACE(c.id);
        Logging::Capture capture;
        EXPECT_EQ(tr(c.id, std::string("x")), c.shown);
        EXPECT_EQ(count(capture, Level::Error), 1);
        const auto records = capture.records();
        ASSERT_FALSE(records.empty());
        EXPECT_TRUE(records.back().message.starts_with("Bad translation of \"" + std::string(c.id) + "\": "))
            << records.back().message;
    }
}

TEST_F(TranslationTest, ValuesThatAreNotTextsAreDroppedAtLoad) {
    Logging::Capture capture;
    // The fixture's own load ran before the capture existed, so the table is loaded again to
    // record its warnings.
    LanguageManager::loadLanguage("English");
    EXPECT_EQ(count(capture, Level::Warning), 2);
    EXPECT_EQ(tr("number"), "number");
    EXPECT_EQ(tr("list"), "list");
    EXPECT_EQ(tr("Ok"), "Ok");
}

// fmt fills a field as wide as it is told: a file's text may not ask for more than a small width.
TEST_F(TranslationTest, FormatsFmtRefusesOrFillsWithoutBoundAreDroppedAtLoad) {
    struct Case {
        const char* id;
        const char* text;
    };
    const Case dropped[] = {
        {"wide", "{:>2000000000}"}, {"just too wide", "{:>1001}"},
        {"precise", "{:.5000}"},    {"width from an argument", "{0:{0}}"},
        {"numbered far", "{1001}"}, {"stray", "50% {"},
        {"open", "{:>5"},           {"lone closing", "a } b"},
    };
    // These must survive: 1000 is the largest width allowed, the 9 in "{:9>4}" is the fill
    // character and 4 the width, and escaped braces make 5000 plain text.
    nlohmann::json table = {{"at the bound", "{:>1000}"}, {"fill digit", "{:9>4}"}, {"braces", "{{:>5000}}"}};
    for (const Case& c : dropped)
        table[c.id] = c.text;
    writeFile(m_folder / "data/languages/en.json", table.dump());
    Logging::Capture capture;
    LanguageManager::loadLanguage("English");
    ASSERT_EQ(count(capture, Level::Warning), static_cast<int>(std::size(dropped)));
    for (const Case& c : dropped) {
        SCOPED_TRACE(c.id);
        const std::string start = "Translation of \"" + std::string(c.id) + "\" in data/languages/en.json holds ";
        bool warned = false;
        for (const auto& record : capture.records())
            warned = warned || (record.level == Level::Warning && record.message.starts_with(start));
        EXPECT_TRUE(warned);
        EXPECT_EQ(tr(c.id, std::uint64_t{5}), c.id);
    }
    // One digit in a field of 1000 leaves 999 spaces; below, width 4 leaves three nines before the
    // 5.
    EXPECT_EQ(tr("at the bound", 5), std::string(999, ' ') + "5");
    EXPECT_EQ(tr("fill digit", 5), "9995");
    EXPECT_EQ(tr("braces", 5), "{:>5000}");
}

TEST_F(TranslationTest, LanguageNamesChooseTheFile) {
    LanguageManager::loadLanguage("french");
    // A copy, because the next load replaces the static table.
    const nlohmann::json french = LanguageManager::currentLanguage;
    LanguageManager::loadLanguage("Français");
    EXPECT_EQ(LanguageManager::currentLanguage, french);
    EXPECT_EQ(tr("Ok"), "D'accord");
    EXPECT_EQ(tr("{} coins", 3), "3 pièces");
    // No fallback to the English file: the id is shown.
    EXPECT_EQ(tr("only_en"), "only_en");

    LanguageManager::loadLanguage("Deutsch");
    EXPECT_EQ(tr("only_en"), "English text");
}

TEST_F(TranslationTest, FileThatCannotBeLoadedIsRefusedAndTheTableKept) {
    struct Case {
        const char* content; // null: no file
        const char* name;
    };
    for (const Case& c : {Case{nullptr, "fr.json"}, Case{"{ \"Ok\": ", "fr.json"}, Case{"[\"Ok\"]", "fr.json"},
                          Case{"\"Ok\"", "fr.json"}}) {
        SCOPED_TRACE(c.content ? c.content : "missing");
        std::filesystem::remove(m_folder / "data/languages/fr.json");
        if (c.content)
            writeFile(m_folder / "data/languages/fr.json", c.content);
        try {
            LanguageManager::loadLanguage("french");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Couldn't load data/languages/") + c.name);
        }
        // The French table lacks this id, so the English text proves that the fixture's table
        // survived the failed load.
        EXPECT_EQ(tr("only_en"), "English text");
    }
}

// Uses no fixture, since that would load a table.
TEST(Translation, BeforeAnyTableEveryIdIsShownAsItIs) {
    if (!LanguageManager::currentLanguage.is_null())
        GTEST_SKIP() << "a table was loaded earlier in this process";
    Logging::Capture capture;
    EXPECT_EQ(tr("Ok {}", 1), "Ok {}");
    EXPECT_TRUE(capture.contains(Level::Warning, "\"Ok {}\" not translated"));
}

} // namespace
