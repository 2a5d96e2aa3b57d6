#pragma once

// The information window of the one selected entity: a cloud-shaped bubble near the top right corner holding the
// entity's group, with a trail of circles from the entity on screen to the bubble. What the bubble holds follows
// the first of the entity's components: an item container (InfoWindowChest), a resource collector (its own
// production panel), an assembling machine, a furnace or a quality improver (InfoWindowFn); anything else shows
// nothing. The component keeps the shown group in m_widgetInfoWindow while it is shown, and the simulation
// refreshes its named widgets there. A machine's and a chest's groups are windows of their own
// (InfoWindowGroup): what they opened closes with them when the bubble stops showing them.
//
// The scene owns one window for its land and drives it: addLayer while the land loads (the layer
// "groupInfoWindow", right above the HUD), selectEntity and deselectEntity as the selection changes,
// recomputeLine when the view moves, updateRPS once a frame. The bubble is redrawn only while something is
// shown. The operations are virtual so that a test scene can stand in a recording window.

#include "Graphics/SFML/Cloud.hpp"

#include <SFML/System/Time.hpp>
#include <ecs/registry.hpp>

#include <cstdint>
#include <memory>

class SceneBase;
class UnfocusableCanvas;
namespace gui {
class Group;
class Widget;
} // namespace gui

namespace Systems {

class InfoWindow {
public:
    InfoWindow(SceneBase& scene, ecs::registry& reg);
    virtual ~InfoWindow();
    InfoWindow(const InfoWindow&) = delete;
    InfoWindow& operator=(const InfoWindow&) = delete;

    // The layer group and its canvas, hidden; the group goes on the GUI as the layer "groupInfoWindow".
    virtual void addLayer();
    // Shows the entity's group, or nothing when it has none of the five components. An invalid entity only
    // deselects.
    virtual void selectEntity(ecs::entity entity);
    // Shows nothing; the shown component drops its group (an entity no longer valid is skipped).
    virtual void deselectEntity();
    // The trail from the shown entity's centre on screen to the bubble; nothing without an entity or a sprite.
    virtual void recomputeLine();
    // Animates and redraws the bubble while something is shown.
    virtual void updateRPS(sf::Time currentTime, sf::Time frameTime);

    // Puts the widget in the bubble, its right edge at 93 % of the window and its top at 7 %; the bubble follows
    // its size and position.
    void setWidget(std::shared_ptr<gui::Widget> widget);

    ecs::entity getEntityShown() const { return m_enttSelected; }
    const std::shared_ptr<gui::Widget>& getWidget() const { return m_widget; }
    const std::shared_ptr<gui::Group>& getLayer() const { return m_groupInfoWindow; }
    const std::shared_ptr<UnfocusableCanvas>& getCanvas() const { return m_unfocusableCanvas; }
    const Cloud& getBubble() const { return m_bubble; }

private:
    void disconnectWidget();

    SceneBase& m_sc;
    ecs::registry& m_reg;
    ecs::entity m_enttSelected = ecs::null;
    std::shared_ptr<gui::Group> m_groupInfoWindow;
    std::shared_ptr<UnfocusableCanvas> m_unfocusableCanvas;
    // Whether the canvas holds a bubble drawn since it was last cleared: clearing a clear canvas still costs
    // a full-window pass on the GPU.
    bool m_canvasDrawn = false;
    Cloud m_bubble;
    std::shared_ptr<gui::Widget> m_widget;
    std::uint64_t m_sizeConnection = 0;
    std::uint64_t m_positionConnection = 0;
};

} // namespace Systems
