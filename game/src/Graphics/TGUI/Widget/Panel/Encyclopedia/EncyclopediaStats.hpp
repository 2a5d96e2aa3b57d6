#pragma once

// Quality-dependent figures of the item pages: the texts of their values, the group that shows one
// figure for no quality and each quality, and the table of improvement probabilities. The texts are
// plain functions so that they can be checked without widgets.

#include "DataEntity/QualityRecipe.hpp"
#include "Item/MetaDataItem.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/TextId.h"
#include "Utils/UPS.hpp"

#include <gui/Group.hpp>
#include <gui/String.hpp>

#include <SFML/System/Time.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace encyclopedia {

// The four qualities in the order every figure lists them: none first.
inline constexpr std::array<std::optional<QualityEnum>, 4> qualitiesShown{std::nullopt, QualityEnum::BRONZE,
                                                                          QualityEnum::SILVER, QualityEnum::GOLD};

// Line prefixes of a quality group: the underscore stands in the column of the stars.
inline constexpr const char* prefixNoQuality = " _  => ";
inline constexpr const char* prefixQuality = " => ";

// A figure as a group writes it: a float with two decimals, a whole number as its digits, a text unchanged.
template <typename T> std::string statText(const T& value) {
    return gui::String::fromNumberRounded(value, 2).toStdString();
}

// A count or an energy in the toolkit's default notation.
template <typename T> std::string numberText(T value) {
    return gui::String::fromNumber(value).toStdString();
}

// A duration given in simulation steps.
inline std::string stepsText(std::uint32_t nbFrame) {
    return timeToStringAll(nbFrameToTime(nbFrame));
}

// The chance, in percent, that an item entering with the quality of row lands in the quality of
// column, for an improver of chance factor chanceFactor: the column's step of the cumulative table,
// scaled in single precision, 100 x step first, and capped at 100 on its own.
inline float improvementPercent(std::size_t row, std::size_t column, float chanceFactor) {
    const auto& probs = QualityRecipe::improvementProbs;
    const float step = probs[row][column] - (column == 0 ? 0.f : probs[row][column - 1]);
    return std::min(100.f, (100.f * step) * chanceFactor);
}

// The text ids of the entering qualities (rows) and of the results (columns) of the table.
inline constexpr std::array<const char*, 4> improvementRows{QM_TEXT_ID("_"), QM_TEXT_ID("Bronze"), QM_TEXT_ID("Silver"),
                                                            QM_TEXT_ID("Gold")};
inline constexpr std::array<const char*, 4> improvementColumns{QM_TEXT_ID("Gold"), QM_TEXT_ID("Silver"),
                                                               QM_TEXT_ID("Bronze"), QM_TEXT_ID("_")};

// One line of the table, the quality names translated: "_ => Gold : 5%".
std::string improvementLine(std::size_t row, std::size_t column, float chanceFactor);

// The group of one figure: its translated name, then " _  => " and the value for no quality, then
// one line per quality behind its star. values are the four texts in qualitiesShown order.
gui::Group::Ptr buildGroupQualityStats(const std::string& desc, const std::array<std::string, 4>& values);

// The getter is called once per quality, in qualitiesShown order; only desc is translated.
template <typename Getter> gui::Group::Ptr getGroupQualityStats(std::string desc, Getter fnStats) {
    std::array<std::string, 4> values;
    for (std::size_t i = 0; i < qualitiesShown.size(); ++i)
        values[i] = statText(fnStats(qualitiesShown[i]));
    return buildGroupQualityStats(desc, values);
}

// The title "Improvement probabilities", then for each entering quality its four lines and a
// 10 x 10 pixel spacer.
gui::Group::Ptr getGroupQualityImproverProbs(float chanceFactor);

} // namespace encyclopedia
