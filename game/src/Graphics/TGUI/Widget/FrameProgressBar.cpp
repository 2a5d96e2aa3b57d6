/*
 * Draws a progress bar whose text gives frames, times or a percentage, with a click moving on to
 * the next form. The setters store the number in the base bar first, then rebuild text and colour
 * from its getters, so both follow what the base has kept. The bar is green below the maximum and
 * red once it is reached.
 */
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"

#include "Core/LanguageManager.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/UPS.hpp"

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

FrameProgressBar::FrameProgressBar(DisplayType displayType)
    : gui::ProgressBar("ProgressBar", true), m_displayType(displayType) {
    updateText();
    updateColor();
    // Goes from frames to time to percentage and back to frames. The colour does not depend on the
    // form, so the text alone is rebuilt.
    onClick.connect([this] {
        switch (m_displayType) {
            case DisplayType::Frame:
                m_displayType = DisplayType::Time;
                break;
            case DisplayType::Time:
                m_displayType = DisplayType::Percentage;
                break;
            case DisplayType::Percentage:
                m_displayType = DisplayType::Frame;
                break;
        }
        updateText();
    });
}

FrameProgressBar::~FrameProgressBar() = default;

FrameProgressBar::Ptr FrameProgressBar::create(DisplayType displayType) {
    return std::make_shared<FrameProgressBar>(displayType);
}

void FrameProgressBar::setMinimum(unsigned int minimum) {
    gui::ProgressBar::setMinimum(minimum);
    updateText();
    updateColor();
}

void FrameProgressBar::setMaximum(unsigned int maximum) {
    gui::ProgressBar::setMaximum(maximum);
    updateText();
    updateColor();
}

void FrameProgressBar::setValue(unsigned int value) {
    gui::ProgressBar::setValue(value);
    updateText();
    updateColor();
}

// The copy keeps the display form but not the minimum, maximum or value.
gui::Widget::Ptr FrameProgressBar::clone() const {
    return std::make_shared<FrameProgressBar>(m_displayType);
}

void FrameProgressBar::updateText() {
    const unsigned int value = getValue();
    const unsigned int maximum = getMaximum();
    // Comes before the choice of form, so it applies to all three and keeps the percentage from
    // dividing by zero.
    if (maximum == 0) {
        setText(tr("immediate"));
        return;
    }
    switch (m_displayType) {
        case DisplayType::Frame:
            setText(std::to_string(value) + " / " + std::to_string(maximum));
            break;
        case DisplayType::Time:
            setText(timeToStringBigger(nbFrameToTime(value)) + " / " + timeToStringBigger(nbFrameToTime(maximum)));
            break;
        case DisplayType::Percentage: {
            std::ostringstream out;
            // Fixes the decimal point whatever the global locale is: 1 of 3 reads "33.33 %".
            out.imbue(std::locale::classic());
            out << std::fixed << std::setprecision(2)
                << static_cast<double>(value) / static_cast<double>(maximum) * 100.0 << " %";
            setText(out.str());
            break;
        }
    }
}

void FrameProgressBar::updateColor() {
    // A maximum of 0 gives red, as no unsigned value is below it.
    const gui::Color fill = getValue() >= getMaximum() ? gui::Color(255, 0, 0, 255) : gui::Color(0, 255, 0, 255);
    // This runs on each change of value, while the colour changes just when the maximum is reached
    // or left; the renderer is written only then.
    if (getSharedRenderer()->getData()->getProperty("FillColor") == gui::PropertyValue(fill))
        return;
    getRenderer()->setFillColor(fill);
}
