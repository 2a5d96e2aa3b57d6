#pragma once

// The small widgets every window makes, made one way. Each maker makes and wires its widgets; the window sizes
// (where the maker does not) and places them. A text id passed to a maker is written QM_TEXT_ID("...") when it
// is a literal, so that scripts/check-text-ids sees it.

#include "Graphics/TGUI/Widget/ComboButton.hpp"

#include <gui/Label.hpp>
#include <gui/Layout.hpp>
#include <gui/Slider.hpp>
#include <gui/String.hpp>

#include <cstdint>
#include <functional>

namespace makers {

// The global text size, as a layout length.
float textSize();

// A label in the theme's outlined text.
gui::Label::Ptr outlinedLabel(const gui::String& text);

// A button showing the translation of `textId`, `width` wide and two text sizes high.
ComboButton::Ptr textButton(const char* textId, const gui::Layout& width);

// A slider's value as a count: its whole part, 0 for a negative value or NaN, saturated at the top.
std::uint64_t wholePart(float value);

// A slider with a minus and a plus button. The buttons step the slider's whole part by one (the slider keeps
// its value within its range, so they stop at the ends); `shown` is told the whole part at each change of value.
// The buttons are square, `buttonHeight` high.
struct SliderStepper {
    gui::Slider::Ptr slider;
    ComboButton::Ptr less;
    ComboButton::Ptr more;
};
SliderStepper sliderStepper(float minimum, float maximum, const gui::Layout& buttonHeight,
                            std::function<void(std::uint64_t)> shown);

// A slider of 0 to 100 %, at 100, with its outlined "N%" label kept up to date.
struct PercentageSlider {
    gui::Slider::Ptr slider;
    gui::Label::Ptr label;
};
PercentageSlider percentageSlider();

} // namespace makers
