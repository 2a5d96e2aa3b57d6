// The quality groups and the improvement probability table of the item pages.
#include "EncyclopediaStats.hpp"

#include "EncyclopediaLayout.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"

#include <gui/Label.hpp>
#include <gui/Layout.hpp>
#include <gui/Picture.hpp>

namespace encyclopedia {

// Both indices must be below 4, as the arrays are read without a bounds check. Row 1 with column 2
// gives the line from Bronze to Bronze, because the columns run from Gold down while the rows run
// up to it.
std::string improvementLine(std::size_t row, std::size_t column, float chanceFactor) {
    return tr(improvementRows[row]) + " => " + tr(improvementColumns[column]) + " : " +
           numberText(improvementPercent(row, column, chanceFactor)) + "%";
}

// Lays out the first line, then one line per star, and sizes the group last, once its widest and
// lowest children are known.
gui::Group::Ptr buildGroupQualityStats(const std::string& desc, const std::array<std::string, 4>& values) {
    GuiManager& manager = GuiManager::get();
    // Must follow the order of qualitiesShown after its first entry, since star i is paired with
    // values[i + 1].
    constexpr std::array<TextureGUIEnum, 3> stars{TextureGUIEnum::BRONZE_STAR, TextureGUIEnum::SILVER_STAR,
                                                  TextureGUIEnum::GOLD_STAR};
    // A provisional size, replaced at the end by one that encloses the children.
    auto group = gui::Group::create({"100%", "100%"});

    auto labelDesc = blackLabel(tr(desc) + ": ");
    group->add(labelDesc, "");

    auto labelValue = blackLabel(prefixNoQuality + values[0]);
    labelValue->setPosition(gui::bindRight(labelDesc), 0);
    group->add(labelValue, "");
    gui::Layout mostRight = gui::bindRight(labelValue);

    // Each star hangs under the marker of the line above and is as tall as that line's value.
    gui::Widget::Ptr lineOpener = labelValue;
    for (std::size_t i = 0; i < stars.size(); ++i) {
        auto star = gui::Picture::create(*manager.getTextureTGUI(stars[i]));
        // labelValue is still the value of the line above here, so this must come before it is
        // reassigned. The width follows the star's own height to keep it square.
        star->setSize(gui::bindHeight(star), gui::bindHeight(labelValue));
        star->setPosition(gui::bindLeft(lineOpener), gui::bindBottom(lineOpener));
        group->add(star, "");

        // Index 0 was used for no quality, so the bronze star, i = 0, takes values[1].
        labelValue = blackLabel(prefixQuality + values[i + 1]);
        labelValue->setPosition(gui::bindRight(star), gui::bindTop(star));
        group->add(labelValue, "");
        // Any line may be the widest, depending on its value, so the right edges are gathered into
        // one maximum.
        mostRight = gui::bindMax(mostRight, gui::bindRight(labelValue));
        lineOpener = star;
    }
    // After the loop labelValue is the gold line, the lowest one.
    group->setSize(mostRight, gui::bindBottom(labelValue));
    return group;
}

// Stacks everything in a single column: last is the widget that the next one hangs under, whether
// that is the title, a line or a spacer.
gui::Group::Ptr getGroupQualityImproverProbs(float chanceFactor) {
    auto group = gui::Group::create({"100%", "100%"});
    auto title = blackLabel(tr("Improvement probabilities"));
    title->setPosition(0, 0);
    group->add(title, "");
    gui::Layout mostRight = gui::bindRight(title);
    gui::Widget::Ptr last = title;
    for (std::size_t row = 0; row < improvementRows.size(); ++row) {
        for (std::size_t column = 0; column < improvementColumns.size(); ++column) {
            auto line = blackLabel(improvementLine(row, column, chanceFactor));
            line->setPosition(0, gui::bindBottom(last));
            group->add(line, "");
            mostRight = gui::bindMax(mostRight, gui::bindRight(line));
            last = line;
        }
        // Also added after the fourth block, so the group ends 10 pixels below its last line.
        auto voidGroup = gui::Group::create({gui::Layout(10.f), gui::Layout(10.f)});
        voidGroup->setPosition(0, gui::bindBottom(last));
        group->add(voidGroup, "");
        last = voidGroup;
    }
    group->setSize(mostRight, gui::bindBottom(last));
    return group;
}

} // namespace encyclopedia
