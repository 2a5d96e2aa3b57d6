// The figures of the item pages: their texts per quality, the quality groups' lines and the
// improvement probability table.
#include "EncyclopediaSupport.hpp"

#include "Graphics/TGUI/Widget/Panel/Encyclopedia/EncyclopediaStats.hpp"

#include "DataEntity/MachineInfo.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/Group.hpp>
#include <gui/Picture.hpp>

#include <array>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>

namespace ency_test {
namespace {

using Stats = EncyclopediaTest;
using Q = std::optional<QualityEnum>;
using Texts = std::array<std::string, 4>;

// The four texts a getter gives through the group's formatting, in the order of the lines.
template <typename Getter> Texts texts(Getter getter) {
    Texts values;
    // The same index picks the quality and the slot of the result, so expected arrays are written
    // in the order of qualitiesShown: no quality, Bronze, Silver, Gold. The fixed 4 ties this loop
    // to the size of Texts; showing another quality means changing both.
    for (std::size_t i = 0; i < 4; ++i)
        values[i] = encyclopedia::statText(getter(encyclopedia::qualitiesShown[i]));
    return values;
}

// Each entity info is built with small hand-picked figures, then asked for its value at the four
// qualities. Comparing the final text instead of the number checks the scaling and the formatting
// together, so a change in either one shows up here.
TEST(QualityStatsText, GettersWriteTheirValuesPerQuality) {
    const auto furnace = std::make_shared<const FurnaceInfo>(std::vector<std::shared_ptr<const FurnaceRecipe>>{}, 1.f);
    const auto inserter = std::make_shared<const InserterInfo>(2, 50, sf::Color::White);
    const auto chest = std::make_shared<const ItemContainerInfo>(30);
    const auto warehouse = std::make_shared<const WarehouseInfo>(4);
    const auto balancer0 = std::make_shared<const BalancerInfo>(0);
    const auto balancer1 = std::make_shared<const BalancerInfo>(1);
    const auto balancer150 = std::make_shared<const BalancerInfo>(150);
    const auto improver =
        std::make_shared<const QualityImproverInfo>(std::vector<std::shared_ptr<const QualityRecipe>>{}, 1.f, 1.f);
    const auto collector = std::make_shared<const ResourceCollectorInfo>(
        0.5f, ResourceCollectorInfo::ResourcesCollected{}, ResourceCollectorInfo::TilesCollected{}, 64.f);
    // The values are held as a function so that the getters run inside the loop below, under the
    // row's trace. The lambdas capture the infos by reference, which is fine as long as the rows
    // don't outlive this test body.
    struct Row {
        const char* name;
        std::function<Texts()> values;
        Texts expected;
    };
    // Times are counted in steps of 20 ms, and scaling drops the fraction of a step. An inserter
    // of 50 steps gives 45 for Bronze (900ms), 37.5 cut to 37 for Silver (740ms) and 25 for Gold
    // (500ms). From one second on the text switches to seconds with two decimals: 150 steps at
    // Silver are 112.5, cut to 112, hence 2.24s. Slots are cut the same way: 30 * 1.25 = 37.5
    // gives 37.
    const std::vector<Row> rows = {
        {"furnace speed factor",
         [&] { return texts([&](Q q) { return furnace->getFactorSpeed(q); }); },
         {"1.00", "1.10", "1.25", "2.00"}},
        {"inserter time per item",
         [&] { return texts([&](Q q) { return encyclopedia::stepsText(inserter->getCDFrame(q)); }); },
         {"1.00s", "900ms", "740ms", "500ms"}},
        {"inserter reach, whole numbers through the two-decimal formatting",
         [&] { return texts([&](Q q) { return inserter->getMaxTileDistance(q); }); },
         {"2", "3", "4", "5"}},
        {"chest slots", [&] { return texts([&](Q q) { return chest->getNbSlot(q); }); }, {"30", "33", "37", "60"}},
        {"warehouse slots as digits",
         [&] { return texts([&](Q q) { return encyclopedia::numberText(warehouse->getNbSlotAdded(q)); }); },
         {"4", "5", "6", "7"}},
        {"no step is 0ms",
         [&] { return texts([&](Q q) { return encyclopedia::stepsText(balancer0->getCDFrameNewItem(q)); }); },
         {"0ms", "0ms", "0ms", "0ms"}},
        {"one step is 20ms, less than one after scaling is 0ms",
         [&] { return texts([&](Q q) { return encyclopedia::stepsText(balancer1->getCDFrameNewItem(q)); }); },
         {"20ms", "0ms", "0ms", "0ms"}},
        {"balancer in seconds",
         [&] { return texts([&](Q q) { return encyclopedia::stepsText(balancer150->getCDFrameNewItem(q)); }); },
         {"3.00s", "2.70s", "2.24s", "1.50s"}},
        {"improver chance factor",
         [&] { return texts([&](Q q) { return improver->getFactorChance(q); }); },
         {"1.00", "1.25", "1.50", "2.00"}},
        {"collector radius",
         [&] { return texts([&](Q q) { return std::get<float>(collector->getParamAreaCollected(q)); }); },
         {"64.00", "70.40", "80.00", "128.00"}},
        {"collector speed below 1",
         [&] { return texts([&](Q q) { return collector->getSpeedFactor(q); }); },
         {"0.50", "0.62", "0.75", "1.00"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.values(), row.expected);
    }
}

// A process locale that writes a decimal comma, as a French one does.
struct CommaPunct : std::numpunct<char> {
    // Only the decimal mark is overridden. Digit grouping stays as in the base facet, which has
    // none, so a difference in a text can come from nothing but the comma.
    char do_decimal_point() const override { return ','; }
};

// Numbers on the pages must read the same whatever locale the process runs in. The test installs a
// comma locale, proves with a plain stream that it is in force, then expects a point from each of
// the three text functions.
TEST(QualityStatsText, NumbersIgnoreTheProcessLocale) {
    LanguageManager::loadLanguage("english");
    // The new locale takes ownership of the facet, so there is no delete. The call returns the
    // previous global locale, which must be kept: it is process-wide, and later tests would
    // otherwise format their streams with a comma.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    // A stream takes the global locale when it is constructed, so the probe has to be created
    // after the switch. Without this check the test could pass although the comma was not in
    // force.
    std::ostringstream probe;
    probe << 1.5;
    EXPECT_EQ(probe.str(), "1,5");
    EXPECT_EQ(encyclopedia::statText(1.25f), "1.25");
    EXPECT_EQ(encyclopedia::numberText(37.5f), "37.5");
    EXPECT_EQ(encyclopedia::improvementLine(0, 2, 1.25f), "No quality => Bronze : 37.5%");
    // The checks above are EXPECT and not ASSERT, so a failed one still reaches this line and the
    // locale is put back.
    std::locale::global(before);
}

// The expected tables, entering quality by row, result (Gold, Silver, Bronze, none) by column.
struct ProbTable {
    float factor;
    // Percentages as text, without the sign, because the test compares whole lines. This also
    // fixes how they are written: trailing zeros are dropped, as in "37.5" and "45".
    std::array<std::array<const char*, 4>, 4> cells;
};
// A cell is the percentage at factor 1 times the factor, at most 100. For no quality to Bronze
// that is 30, then 30 * 1.25 = 37.5, and at factor 10 it is 300, written as 100. Cells for a
// result below the entering quality are 0 at every factor. A row adds up to 100 at factor 1 for
// example, but not in general: the first one gives 200 at factor 2.
const ProbTable probTables[] = {
    {1.f, {{{"5", "15", "30", "50"}, {"20", "30", "50", "0"}, {"50", "50", "0", "0"}, {"100", "0", "0", "0"}}}},
    {1.25f,
     {{{"6.25", "18.75", "37.5", "62.5"},
       {"25", "37.5", "62.5", "0"},
       {"62.5", "62.5", "0", "0"},
       {"100", "0", "0", "0"}}}},
    {1.5f, {{{"7.5", "22.5", "45", "75"}, {"30", "45", "75", "0"}, {"75", "75", "0", "0"}, {"100", "0", "0", "0"}}}},
    {2.f, {{{"10", "30", "60", "100"}, {"40", "60", "100", "0"}, {"100", "100", "0", "0"}, {"100", "0", "0", "0"}}}},
    // Nothing moves without chance, and every line is still there.
    {0.f, {{{"0", "0", "0", "0"}, {"0", "0", "0", "0"}, {"0", "0", "0", "0"}, {"0", "0", "0", "0"}}}},
    // Each line is capped on its own, never rescaled.
    {10.f,
     {{{"50", "100", "100", "100"}, {"100", "100", "100", "0"}, {"100", "100", "0", "0"}, {"100", "0", "0", "0"}}}},
};

TEST(QualityStatsText, ImprovementLinesForEachChanceFactor) {
    LanguageManager::loadLanguage("english");
    // The two lists run in opposite directions: rows climb from no quality to Gold, columns
    // descend from Gold to no quality. Row 1, column 2 is therefore Bronze to Bronze. Swapping the
    // order of either list would pair the percentages with the wrong names.
    const char* names[] = {"_", "Bronze", "Silver", "Gold"};
    const char* results[] = {"Gold", "Silver", "Bronze", "_"};
    for (const ProbTable& table : probTables) {
        SCOPED_TRACE(table.factor);
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t column = 0; column < 4; ++column)
                EXPECT_EQ(encyclopedia::improvementLine(row, column, table.factor),
                          tr(names[row]) + " => " + tr(results[column]) + " : " + table.cells[row][column] + "%");
    }
}

// The 64 lines of the factors an improver can have, for the independent check that follows this test.
TEST(QualityStatsText, WritesTheProbabilityLinesForTheCheck) {
    LanguageManager::loadLanguage("english");
    const std::filesystem::path dir = build_paths::binaryDir() / "test-output" / "encyclopedia";
    // An output stream creates a missing file but not a missing directory, so the path has to
    // exist before the file is opened. An existing directory is no error here, and opening the
    // file empties what an earlier run left in it.
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "probability-texts.tsv");
    ASSERT_TRUE(out);
    out << "factor\trow\tcolumn\tline\n";
    std::size_t lines = 0;
    for (const float factor : {1.f, 1.25f, 1.5f, 2.f})
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t column = 0; column < 4; ++column) {
                // The factor goes through numberText and not straight into the stream, so that it
                // is written by the same rules as the numbers inside the line.
                out << encyclopedia::numberText(factor) << '\t' << row << '\t' << column << '\t'
                    << encyclopedia::improvementLine(row, column, factor) << '\n';
                ++lines;
            }
    // Four factors, four rows and four columns make 4 * 4 * 4 = 64 lines, the header not counted.
    // A factor added to the list above has to change this number too.
    EXPECT_EQ(lines, 64u);
    // Writing to a stream reports a failure through its state alone, so the state is asked once
    // after the last line.
    EXPECT_TRUE(out.good());
}

// Gives the label texts in widget order and passes over everything else. The stars of a quality
// group are pictures, so they leave no entry and no gap in the result.
std::vector<std::string> childTexts(const gui::Group& group) {
    std::vector<std::string> found;
    for (const auto& w : group.getWidgetsRef())
        if (auto label = std::dynamic_pointer_cast<gui::Label>(w))
            found.push_back(label->getText().toStdString());
    return found;
}

// Checks the quality group in three steps: its texts, its widget order and renderers, then its
// geometry. The name is built under French and read after switching back to English, which shows
// that it is translated when the group is built and that the value lines don't depend on the
// language.
TEST_F(Stats, QualityGroupLinesUpStarsUnderTheMarker) {
    LanguageManager::loadLanguage("french");
    const std::string name = tr("Speed factor") + ": ";
    const auto group = encyclopedia::getGroupQualityStats(
        "Speed factor", [](Q q) { return qualityScale::factor(1.f, q, qualityScale::machineSpeed); });
    LanguageManager::loadLanguage("english");
    // Only the name is translated.
    EXPECT_NE(name, "Speed factor: ");
    EXPECT_EQ(childTexts(*group), (std::vector<std::string>{name, " _  => 1.00", " => 1.10", " => 1.25", " => 2.00"}));

    const auto& w = group->getWidgetsRef();
    // The order is the name, the value without quality, then a star and a value for each of
    // Bronze, Silver and Gold: 1 + 1 + 3 * 2 = 8. Labels are therefore at 0, 1, 3, 5 and 7, stars
    // at 2, 4 and 6. The index arithmetic below depends on this order.
    ASSERT_EQ(w.size(), 8u);
    const auto black = manager().getTheme().getRenderer("LabelBlack");
    for (std::size_t i : {0u, 1u, 3u, 5u, 7u}) {
        ASSERT_TRUE(std::dynamic_pointer_cast<gui::Label>(w[i])) << i;
        EXPECT_EQ(w[i]->getSharedRenderer()->getData(), black) << i;
    }
    // The prefix is " _  => ", seven characters with two spaces after the marker. The lines with a
    // star start with the four characters " => ", so the picture stands in for the three
    // characters " _ ". Losing one of the spaces would be hard to see in the text comparison
    // alone.
    EXPECT_EQ(std::string(encyclopedia::prefixNoQuality).size(), 7u);
    manager().getGui().add(group);
    // The first value line starts where the name ends. Its left edge is the column that the three
    // stars must share.
    const gui::Vector2f origin = w[1]->getPosition();
    EXPECT_NEAR(origin.x, w[0]->getSize().x, 0.01f);
    for (std::size_t line = 1; line <= 3; ++line) {
        const auto& star = w[2 * line];
        const auto& value = w[2 * line + 1];
        const auto& above = w[2 * line - 1];
        ASSERT_TRUE(std::dynamic_pointer_cast<gui::Picture>(star));
        // Under the line above, in the marker's column, square and as tall as the value above.
        EXPECT_NEAR(star->getPosition().x, origin.x, 0.01f) << line;
        EXPECT_NEAR(star->getPosition().y, above->getPosition().y + above->getSize().y, 0.01f) << line;
        EXPECT_NEAR(star->getSize().y, above->getSize().y, 0.01f) << line;
        EXPECT_NEAR(star->getSize().x, star->getSize().y, 0.01f) << line;
        EXPECT_NEAR(value->getPosition().x, star->getPosition().x + star->getSize().x, 0.01f) << line;
        EXPECT_NEAR(value->getPosition().y, star->getPosition().y, 0.01f) << line;
    }
    EXPECT_NEAR(group->getSize().y, w[7]->getPosition().y + w[7]->getSize().y, 0.01f);
    manager().getGui().remove(group);
}

TEST_F(Stats, QualityGroupWidensToItsWidestLine) {
    // A constant value keeps the value lines of both groups alike, so that the length of the name
    // is the only thing that can make their widths differ.
    const auto value = [](Q) { return 1.f; };
    const auto shortGroup = encyclopedia::getGroupQualityStats("Speed factor", value);
    const auto longGroup = encyclopedia::getGroupQualityStats("A name far longer than any English one", value);
    manager().getGui().add(shortGroup);
    manager().getGui().add(longGroup);
    for (const auto& group : {shortGroup, longGroup}) {
        const auto& w = group->getWidgetsRef();
        float widest = 0;
        for (const auto& child : w)
            widest = std::max(widest, child->getPosition().x + child->getSize().x);
        EXPECT_NEAR(group->getSize().x, widest, 0.01f);
        // The widest line is the first one, as it holds the name and the longer marker prefix.
        // Checking the group against that line as well as against the computed maximum pins down
        // which widget sets the width.
        EXPECT_NEAR(group->getSize().x, w[1]->getPosition().x + w[1]->getSize().x, 0.01f);
    }
    EXPECT_GT(longGroup->getSize().x, shortGroup->getSize().x + 100);
    manager().getGui().remove(shortGroup);
    manager().getGui().remove(longGroup);
}

// Walks the table once from top to bottom, checking that each widget starts where the one before
// it ended, and collects the label texts on the way for the checks at the end.
TEST_F(Stats, ProbabilityTableTitleLinesAndSpacers) {
    const auto table = encyclopedia::getGroupQualityImproverProbs(2.f);
    manager().getGui().add(table);
    const auto& w = table->getWidgetsRef();
    // One title, four blocks of four lines and a spacer after each block: 1 + 4 * (4 + 1) = 21.
    // The last spacer closes the table.
    ASSERT_EQ(w.size(), 21u);
    const auto black = manager().getTheme().getRenderer("LabelBlack");
    std::vector<std::string> lines;
    float bottom = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(w[i]->getPosition().x, 0.f, 0.01f);
        EXPECT_NEAR(w[i]->getPosition().y, bottom, 0.01f);
        bottom = w[i]->getPosition().y + w[i]->getSize().y;
        // With the title at 0, the blocks take 1 to 4, 6 to 9, 11 to 14 and 16 to 19, which leaves
        // 5, 10, 15 and 20 for the spacers. Index 0 also divides by 5, hence the first condition.
        const bool spacer = i > 0 && i % 5 == 0;
        if (spacer) {
            ASSERT_FALSE(std::dynamic_pointer_cast<gui::Label>(w[i]));
            EXPECT_EQ(w[i]->getSize(), gui::Vector2f(10, 10));
            continue;
        }
        auto label = std::dynamic_pointer_cast<gui::Label>(w[i]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getSharedRenderer()->getData(), black);
        lines.push_back(label->getText().toStdString());
    }
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "Improvement probabilities");
    // In the collected texts the spacers are gone, so a line is at 1 + 4 * row + column. Bronze to
    // Bronze is row 1, column 2, at 7, and Gold to no quality is row 3, column 3, at 16. The
    // factor is 2, so no quality to Gold gives 5 * 2 = 10%.
    EXPECT_EQ(lines[1], "No quality => Gold : 10%");
    EXPECT_EQ(lines[4], "No quality => No quality : 100%");
    EXPECT_EQ(lines[7], "Bronze => Bronze : 100%");
    EXPECT_EQ(lines[16], "Gold => No quality : 0%");
    EXPECT_NEAR(table->getSize().y, bottom, 0.01f);
    manager().getGui().remove(table);
}

} // namespace
} // namespace ency_test
