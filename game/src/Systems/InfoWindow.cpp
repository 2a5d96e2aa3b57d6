/*
 * Shows the window of the selected entity, with a bubble drawn on a canvas behind it and a line
 * towards the entity's sprite. selectEntity() clears the previous selection, has the matching
 * component's window built and hands it to setWidget(), which ties the bubble to the window's
 * place and size. updateRPS() redraws the canvas while it is visible. The component and this class
 * both hold the window, so deselectEntity() must let go of it on both sides.
 */
#include "Systems/InfoWindow.hpp"

#include "Components/C_Furnace.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Graphics/TGUI/Widget/UnfocusableCanvas.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Scenes/LandCamera.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/InfoWindowChest.hpp"
#include "Systems/InfoWindowFn.hpp"
#include "Systems/InfoWindowGroup.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/MyMaths.hpp"

#include <gui/Group.hpp>

#include <optional>
#include <utility>

namespace Systems {

namespace {

const gui::Color transparent(0, 0, 0, 0);

template <class Machine> std::shared_ptr<gui::Widget> loadInfoWindow(Machine& c, std::optional<QualityEnum> quality) {
    auto group = InfoWindowGroup::create();
    group->setSize({"100%", "100%"});
    InfoWindowFn::populateGroup(c, quality, group);
    c.m_widgetInfoWindow = group;
    return group;
}

template <class Component> void unloadInfoWindow(Component& c) {
    c.m_widgetInfoWindow.reset();
}

} // namespace

InfoWindow::InfoWindow(SceneBase& scene, ecs::registry& reg) : m_sc(scene), m_reg(reg) {}

InfoWindow::~InfoWindow() {
    // The handlers capture this object, and the component may keep the widget alive longer, so
    // they must be cut before the object goes.
    disconnectWidget();
    // The layer leaves the GUI with the scene.
    if (m_groupInfoWindow)
        GuiManager::get().removeLayer(m_groupInfoWindow);
}

// The canvas stays hidden until an entity is selected. The other methods test these pointers, so a
// selection made before this call does not fail.
void InfoWindow::addLayer() {
    m_groupInfoWindow = gui::Group::create({"100%", "100%"});
    m_unfocusableCanvas = UnfocusableCanvas::create();
    m_unfocusableCanvas->clear(transparent);
    m_unfocusableCanvas->display();
    m_canvasDrawn = false;
    m_unfocusableCanvas->setVisible(false);
    m_groupInfoWindow->add(m_unfocusableCanvas, "");
    openWindow(m_groupInfoWindow,
               {.centred = false, .layerId = "groupInfoWindow", .modal = false, .blur = false, .seeOnly = false});
}

void InfoWindow::selectEntity(ecs::entity entity) {
    // This comes before the validity check, so selecting an invalid entity amounts to deselecting.
    deselectEntity();
    if (!m_reg.valid(entity))
        return;
    // Must be set before setWidget(), whose recomputeLine() reads the selected entity.
    m_enttSelected = entity;
    std::optional<QualityEnum> quality;
    if (const auto* q = m_reg.try_get<C_Quality>(entity))
        quality = q->m_quality;

    std::shared_ptr<gui::Widget> widget;
    // The first matching component wins. deselectEntity() tests the components in the same order;
    // if the two differed, an entity with two of them would have the wrong window unloaded.
    if (auto* container = m_reg.try_get<C_ItemContainer>(entity))
        widget = InfoWindowChest::loadInfoWindow(*container, entity, m_sc, m_reg);
    else if (auto* collector = m_reg.try_get<C_ResourceCollector>(entity))
        widget = collector->loadInfoWindow();
    else if (auto* assembler = m_reg.try_get<C_RecipeProcessing>(entity))
        widget = loadInfoWindow(*assembler, quality);
    else if (auto* furnace = m_reg.try_get<C_Furnace>(entity))
        widget = loadInfoWindow(*furnace, quality);
    else if (auto* improver = m_reg.try_get<C_QualityImprover>(entity))
        widget = loadInfoWindow(*improver, quality);
    // An entity without a window does not stay selected: the second deselection resets the handle
    // stored above.
    if (!widget) {
        deselectEntity();
        return;
    }
    if (m_unfocusableCanvas)
        m_unfocusableCanvas->setVisible(true);
    setWidget(widget);
    Tutorial::get().updatePanel();
}

void InfoWindow::deselectEntity() {
    // The entity may have been destroyed while selected. Its component is then out of reach, but
    // the widget and canvas below are still cleaned up.
    if (m_reg.valid(m_enttSelected)) {
        if (auto* container = m_reg.try_get<C_ItemContainer>(m_enttSelected))
            InfoWindowChest::unloadInfoWindow(*container);
        else if (auto* collector = m_reg.try_get<C_ResourceCollector>(m_enttSelected))
            collector->unloadInfoWindow();
        else if (auto* assembler = m_reg.try_get<C_RecipeProcessing>(m_enttSelected))
            unloadInfoWindow(*assembler);
        else if (auto* furnace = m_reg.try_get<C_Furnace>(m_enttSelected))
            unloadInfoWindow(*furnace);
        else if (auto* improver = m_reg.try_get<C_QualityImprover>(m_enttSelected))
            unloadInfoWindow(*improver);
    }
    m_enttSelected = ecs::null;
    // Disconnecting needs m_widget, so it comes before the reset.
    disconnectWidget();
    // What the group opened goes with it, also when its entity is gone.
    if (auto* group = dynamic_cast<InfoWindowGroup*>(m_widget.get()))
        group->close();
    m_widget.reset();
    if (m_unfocusableCanvas) {
        m_unfocusableCanvas->setVisible(false);
        // The flag spares a clear when nothing was drawn since the last one. Without the clear,
        // the old bubble would show for a moment at the next selection.
        if (m_canvasDrawn) {
            m_unfocusableCanvas->clear(transparent);
            m_unfocusableCanvas->display();
            m_canvasDrawn = false;
        }
    }
    if (m_groupInfoWindow) {
        // This removes the canvas too, so it is added again at once. Being first in the group, it
        // lies behind the window added later.
        m_groupInfoWindow->removeAllWidgets();
        m_groupInfoWindow->add(m_unfocusableCanvas, "");
    }
}

void InfoWindow::setWidget(std::shared_ptr<gui::Widget> widget) {
    disconnectWidget();
    m_widget = std::move(widget);
    if (!m_widget)
        return;
    // Connected before the window is placed, so that later moves and resizes of the window, for
    // instance with the game window, reach the bubble.
    m_sizeConnection = m_widget->onSizeChange.connect([this](gui::Vector2f size) { m_bubble.setSize(size); });
    m_positionConnection = m_widget->onPositionChange.connect([this](gui::Vector2f pos) { m_bubble.setPosition(pos); });
    // Subtracting the window's own width keeps its right edge at 93% whatever its size.
    m_widget->setPosition(gui::Layout("93%") - gui::bindWidth(m_widget), "7%");
    if (m_groupInfoWindow)
        m_groupInfoWindow->add(m_widget, "widgetInBubble");
    // The signals report changes only. A size the widget already had before they were connected
    // has to be copied by hand.
    m_bubble.setPosition(m_widget->getPosition());
    m_bubble.setSize(m_widget->getSize());
    recomputeLine();
}

// Projects the middle of the sprite from the map to window pixels, the space in which the bubble
// is drawn. Without a sprite the line keeps its last end point.
void InfoWindow::recomputeLine() {
    if (!m_widget || !m_reg.valid(m_enttSelected))
        return;
    const auto* sprite = m_reg.try_get<C_Sprite>(m_enttSelected);
    if (sprite == nullptr)
        return;
    const sf::Vector2f centre = MyMaths::getMiddle(sprite->m_sprite.getGlobalBounds());
    const sf::Vector2i pixel = LandCamera::mapCoordsToPixel(m_sc.getViewMap(), centre, m_sc.getWindowSize());
    m_bubble.recomputeLine({static_cast<float>(pixel.x), static_cast<float>(pixel.y)});
}

void InfoWindow::updateRPS(sf::Time currentTime, sf::Time frameTime) {
    if (!m_unfocusableCanvas || !m_unfocusableCanvas->isVisible())
        return;
    m_bubble.updateRPS(currentTime, frameTime);
    m_unfocusableCanvas->clear(transparent);
    m_bubble.draw(m_unfocusableCanvas->getRenderTexture());
    m_unfocusableCanvas->display();
    // Tells deselectEntity() that the canvas holds a picture to wipe.
    m_canvasDrawn = true;
}

// Must run while m_widget is still the widget the connections belong to, hence before it is
// replaced or released.
void InfoWindow::disconnectWidget() {
    if (m_widget) {
        m_widget->onSizeChange.disconnect(m_sizeConnection);
        m_widget->onPositionChange.disconnect(m_positionConnection);
    }
    m_sizeConnection = 0;
    m_positionConnection = 0;
}

} // namespace Systems
