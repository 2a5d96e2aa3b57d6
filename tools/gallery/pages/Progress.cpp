// Frame progress bars at 75 of 300 steps in the three display types, a full one and one of no length.
#include "../Gallery.hpp"

#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"

#include <gui/Group.hpp>

namespace {

// Lays the bars of one table under each other on a single layer, each with its caption 30 pixels
// above it, and registers a probe in the fill of those whose maximum is not 0.
void buildProgress(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    auto group = gui::Group::create();
    manager.addLayer(group, true, false, false);
    struct Bar {
        const char* caption;
        FrameProgressBar::DisplayType type;
        unsigned value;
        unsigned maximum;
    };
    using D = FrameProgressBar::DisplayType;
    const Bar bars[] = {{"steps, 75 of 300", D::Frame, 75, 300},
                        {"durations, 75 of 300", D::Time, 75, 300},
                        {"percentage, 75 of 300", D::Percentage, 75, 300},
                        {"full", D::Frame, 300, 300},
                        {"maximum 0", D::Time, 0, 0}};
    const float x = 80, width = 500, height = 40;
    for (std::size_t i = 0; i < std::size(bars); ++i) {
        // Bars start 110 pixels apart, so the fifth one covers 500 to 540.
        const float y = 60 + static_cast<float>(i) * 110;
        gallery::addCaption(context, bars[i].caption, {x, y - 30});
        auto bar = FrameProgressBar::create(bars[i].type);
        bar->setRenderer(manager.getTheme().getRenderer("ProgressBar"));
        bar->setSize({width, height});
        bar->setPosition({x, y});
        bar->setMaximum(bars[i].maximum);
        bar->setValue(bars[i].value);
        group->add(bar);
        if (bars[i].maximum == 0)
            continue; // red, but no fill to probe
        // The expected colour follows the value: 75 of 300 must show green, 300 of 300 red.
        const sf::Color fill = bars[i].value >= bars[i].maximum ? sf::Color(255, 0, 0) : sf::Color(0, 255, 0);
        // A tenth of the width puts the probe at x = 130. A quarter-full bar is filled up to 80 +
        // 125 = 205, so the point lies inside the shortest fill; a table entry under 10 % would
        // need another point.
        context.probes.push_back({static_cast<int>(x + width / 10), static_cast<int>(y + height / 2), fill});
    }
}

QM_GALLERY_PAGE("progress", buildProgress);

} // namespace
