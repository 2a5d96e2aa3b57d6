// The vehicle information panel: who drives it, between which lands, and the round trip's progress.

#include "WorldMap/WorldMap.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Utils/Assert.hpp"
#include "WorldMap/LandRules.hpp"

#include <gui/Label.hpp>

namespace {

// Used both when the panel is built and when it is refreshed, so that the label keeps one form.
gui::String statusText(bool outbound) {
    return gui::String(tr("Status")) + ": " + gui::String(tr(outbound ? "outbound" : "return"));
}

// The id is the translation key: "Start" with (3, -2) gives the translated word followed by ":
// [3,-2]".
gui::String landText(const char* id, sf::Vector2i coo) {
    return gui::String(tr(id)) + ": [" + gui::String::fromNumber(coo.x) + "," + gui::String::fromNumber(coo.y) + "]";
}

} // namespace

// Rebuilds the whole panel for the selected vehicle, and leaves it empty when there is none.
// refreshPanelInfoVeh then changes only what moves with time.
void WorldMap::loadPanelInfoVeh() {
    gui::Panel& panel = *m_panelInfoVeh;
    panel.removeAllWidgets();
    const gui::Vector2f size = panel.getSize();
    // Set before the inner width is read below, so that the wrapped labels fit inside the padding.
    panel.getRenderer()->setPadding({size.x * 0.02f, size.y * 0.02f});
    if (!m_vehicleSelected)
        return;
    const Vehicle& vehicle = m_vehicles[*m_vehicleSelected];
    const float innerWidth = panel.getInnerSize().x;
    gui::Widget::Ptr previous;
    // Stacks a label under the last one added and becomes the new last one, so the order of the
    // calls is the order on the panel.
    const auto addLabel = [&](const gui::String& text, bool limited, const gui::Layout& gap,
                              const gui::String& name = "") {
        const gui::Label::Ptr label = makers::outlinedLabel(text);
        if (limited)
            label->setMaximumTextWidth(innerWidth);
        label->setPosition({0, previous ? gui::bindBottom(previous) + gap : gui::Layout(0)});
        panel.add(label, name);
        previous = label;
    };
    const JourneyProgress journey =
        journeyProgress(vehicle.getTimeEnd() - vehicle.getTimeStart(), vehicle.getProgress());
    addLabel(gui::String(tr("Owner")) + ": " + vehicle.getOwner(), false, 0, "labelOwner");
    addLabel(landText("Start", vehicle.getTileStart()), true, 0, "labelStart");
    addLabel(landText("End", vehicle.getTileEnd()), true, 0, "labelEnd");
    // refreshPanelInfoVeh finds this label and the bar by their names, so a name changed here must
    // change there too.
    addLabel(statusText(journey.outbound), true, "2%", "labelReturn");
    addLabel(tr("Time to complete round trip"), true, 0, "labelRoundTrip");
    const FrameProgressBar::Ptr bar = FrameProgressBar::create(FrameProgressBar::DisplayType::Time);
    // The renderer first: the bar writes its fill colour into its own.
    bar->setRenderer(GuiManager::get().getTheme().getRenderer("ProgressBar"));
    // The maximum goes in before the value, which is measured against it.
    bar->setMaximum(journey.maximum);
    bar->setValue(journey.value);
    bar->setSize({"100%", "10%"});
    bar->setPosition({0, gui::bindBottom(previous)});
    panel.add(bar, "tpb");
}

// Needs a selected vehicle and a panel already filled by loadPanelInfoVeh. The maximum is left
// alone, as the journey's length does not change on the way.
void WorldMap::refreshPanelInfoVeh() {
    if (!m_panelInfoVeh)
        return;
    const auto status = m_panelInfoVeh->get<gui::Label>("labelReturn");
    const auto bar = m_panelInfoVeh->get<FrameProgressBar>("tpb");
    QM_ASSERT(status && bar);
    const Vehicle& vehicle = m_vehicles[*m_vehicleSelected];
    const JourneyProgress journey =
        journeyProgress(vehicle.getTimeEnd() - vehicle.getTimeStart(), vehicle.getProgress());
    status->setText(statusText(journey.outbound));
    bar->setValue(journey.value);
}
