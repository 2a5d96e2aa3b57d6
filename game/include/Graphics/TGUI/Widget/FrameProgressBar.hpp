#pragma once

// A progress bar over simulation steps (50 per second), showing "value / maximum" as steps or as
// durations, or a percentage; a click moves to the next way of showing. The fill is green while the
// count runs and red once full, written into the bar's own renderer (never the shared section).
//
// setMinimum, setMaximum and setValue hide the base bar's (which are not virtual): call them on the
// bar as a FrameProgressBar, or the text and colour do not follow.

#include <gui/ProgressBar.hpp>

#include <memory>

class FrameProgressBar : public gui::ProgressBar {
public:
    using Ptr = std::shared_ptr<FrameProgressBar>;

    enum class DisplayType { Frame = 0, Time = 1, Percentage = 2 };

    explicit FrameProgressBar(DisplayType displayType);
    ~FrameProgressBar() override;
    static Ptr create(DisplayType displayType);

    void setMinimum(unsigned int minimum);
    void setMaximum(unsigned int maximum);
    void setValue(unsigned int value);

    DisplayType getDisplayType() const { return m_displayType; }

    // A fresh bar with the same display type only.
    gui::Widget::Ptr clone() const override;

private:
    void updateText();
    void updateColor();

    DisplayType m_displayType;
};
