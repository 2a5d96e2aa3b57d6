/*
 * Defines the named colours, opacity scaling for a colour, and the global settings for text size,
 * double-click time and tooltip delay. The settings are atomics, so they can be read and set from
 * different threads; both times start at half a second.
 */
#include "gui/Color.hpp"
#include "gui/Global.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace gui {
const Color Color::Black{0, 0, 0};
const Color Color::White{255, 255, 255};
const Color Color::Red{255, 0, 0};
const Color Color::Green{0, 255, 0};
const Color Color::Blue{0, 0, 255};
const Color Color::Yellow{255, 255, 0};
const Color Color::Magenta{255, 0, 255};
const Color Color::Cyan{0, 255, 255};
const Color Color::Transparent{0, 0, 0, 0};

// Scales the existing alpha instead of replacing it: alpha 200 at opacity 0.5 gives 100. Clamping
// the opacity keeps the result within 0 to 255 for the cast.
Color Color::applyOpacity(float opacity) const {
    Color out = *this;
    const float alpha = std::round(static_cast<float>(m_alpha) * std::clamp(opacity, 0.f, 1.f));
    out.m_alpha = static_cast<std::uint8_t>(alpha);
    return out;
}

namespace {
std::atomic<unsigned int> globalTextSize{13};
std::atomic<std::int64_t> doubleClickNs{500'000'000};
std::atomic<std::int64_t> toolTipDelayNs{500'000'000};
} // namespace

void setGlobalTextSize(unsigned int size) {
    globalTextSize = size;
}

unsigned int getGlobalTextSize() {
    return globalTextSize;
}

void setDoubleClickTime(Duration duration) {
    doubleClickNs = duration.nanoseconds();
}

Duration getDoubleClickTime() {
    return std::chrono::nanoseconds(doubleClickNs.load());
}

void ToolTip::setInitialDelay(Duration delay) {
    toolTipDelayNs = delay.nanoseconds();
}

Duration ToolTip::getInitialDelay() {
    return std::chrono::nanoseconds(toolTipDelayNs.load());
}
} // namespace gui
