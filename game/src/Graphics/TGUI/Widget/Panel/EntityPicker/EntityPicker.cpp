/*
 * Lets the player choose one entity by clicking in a live view of the scene. A click is turned
 * into a tile and then an entity, which must pass the optional predicate to become the selection
 * and enable the confirm button. Meanwhile the picker changes the scene itself, tinting the
 * candidates' sprites and highlighting the selected outline, so both ways out undo these marks
 * before they emit their signal. The selection is only an entity id that may die at any time, so
 * it is checked against the registry before each use.
 */
#include "Graphics/TGUI/Widget/Panel/EntityPicker/EntityPicker.hpp"

#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Map/TileMapTerrain.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/Outline.hpp"

#include <string>
#include <utility>

namespace {

gui::Label::Ptr centredLabel(const gui::String& text) {
    auto label = makers::outlinedLabel(text);
    label->setHorizontalAlignment(gui::HorizontalAlignment::Center);
    label->setVerticalAlignment(gui::VerticalAlignment::Center);
    return label;
}

} // namespace

// The scene and the registry are kept by reference and must outlive the picker. Besides building
// the widgets, construction already tints the candidates on the map.
EntityPicker::EntityPicker(const gui::String& description, std::reference_wrapper<SceneBase> scene,
                           std::reference_wrapper<ecs::registry> reg, Predicate predicate, const char* typeName,
                           bool initRenderer)
    : gui::SubwidgetContainer(typeName, initRenderer), m_sc(scene.get()), m_reg(reg.get()),
      m_predicate(std::move(predicate)) {
    auto descriptionBar = gui::Panel::create({"100%", "10%"});
    descriptionBar->setRenderer(GuiManager::get().getTheme().getRenderer("PanelDark"));
    auto descriptionLabel = centredLabel(description);
    descriptionLabel->setSize("100%", "100%");
    // The name matters: clone() finds the label by it to read the description back, as the text is
    // not kept in a field.
    descriptionBar->add(descriptionLabel, "label_description");
    m_container->add(descriptionBar);

    m_navigationCanvas = SceneBaseNavigationCanvasWrapper::create(std::ref<I_NavigationLand>(m_sc));
    // The three strips take 10%, 80% and 10% of the height, so a change to one must be matched in
    // the others.
    m_navigationCanvas->setSize("100%", "80%");
    m_navigationCanvas->setPosition(0, "10%");
    m_container->add(m_navigationCanvas);

    m_panel_bottom = gui::Panel::create({"100%", "10%"});
    m_panel_bottom->setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    m_panel_bottom->setPosition(0, "90%");
    m_label_selected = centredLabel(tr("Entity selected") + ": " + tr("None"));
    m_label_selected->setSize("26%", "96%");
    m_panel_bottom->add(m_label_selected);
    m_btn_cancel = ComboButton::create(gui::String("Cancel"));
    m_btn_cancel->setSize("26%", "96%");
    // Positions refer to the button's centre: 26% wide at 58%, it spans 45% to 71%, and the
    // confirm button at 86% spans 73% to 99%.
    m_btn_cancel->setOrigin(0.5f, 0.5f);
    m_btn_cancel->setPosition("58%", "50%");
    m_panel_bottom->add(m_btn_cancel);
    m_btn_confirm = ComboButton::create(gui::String("Confirm"));
    m_btn_confirm->setSize("26%", "96%");
    m_btn_confirm->setOrigin(0.5f, 0.5f);
    m_btn_confirm->setPosition("86%", "50%");
    // Stays disabled until onViewClicked accepts an entity.
    m_btn_confirm->setEnabled(false);
    m_panel_bottom->add(m_btn_confirm);
    m_container->add(m_panel_bottom);

    m_navigationCanvas->getCanvasNavigation()->onClick.connect(
        [this](const ClickEvent& click) { onViewClicked(click); });
    m_btn_cancel->onClick.connect([this] { callbackCancel(); });
    m_btn_confirm->onClick.connect([this] { callbackConfirm(); });

    // Without a predicate nothing is tinted, and a click may pick any valid entity. The candidates
    // are judged once here, but each click asks the predicate again, so an entity created later
    // can be picked although it is not tinted.
    if (m_predicate)
        for (const ecs::entity e : m_reg.view<C_Sprite>())
            if ((*m_predicate)(e)) {
                sf::Sprite& sprite = m_reg.get<C_Sprite>(e).m_sprite;
                // The colour has to be saved before it is overwritten, since cleanVisuOnMap
                // restores it from this list.
                m_tinted.emplace_back(e, sprite.getColor());
                sprite.setColor(sf::Color::Green);
            }
}

EntityPicker::Ptr EntityPicker::create(const gui::String& description, std::reference_wrapper<SceneBase> scene,
                                       std::reference_wrapper<ecs::registry> reg, Predicate predicate) {
    return std::make_shared<EntityPicker>(description, scene, reg, std::move(predicate));
}

// Null gives null. The cast holds because clone() builds an EntityPicker.
EntityPicker::Ptr EntityPicker::copy(const std::shared_ptr<const EntityPicker>& picker) {
    if (!picker)
        return nullptr;
    return std::static_pointer_cast<EntityPicker>(picker->clone());
}

// Builds a new picker through the constructor, so its callbacks are bound to the new object. The
// selection is not carried over.
gui::Widget::Ptr EntityPicker::clone() const {
    gui::String description;
    if (const auto label = m_container->get<gui::Label>("label_description"))
        description = label->getText();
    return std::make_shared<EntityPicker>(description, std::ref(m_sc), std::ref(m_reg), m_predicate);
}

// The two signals of the picker are matched by name first, and other names are passed to the base
// class.
gui::Signal& EntityPicker::getSignal(gui::String signalName) {
    if (signalName == onCancel.getName())
        return onCancel;
    if (signalName == onConfirm.getName())
        return onConfirm;
    return gui::SubwidgetContainer::getSignal(std::move(signalName));
}

void EntityPicker::keyPressed(const gui::Event::KeyEvent& event) {
    // A handler of onCancel may release the last outside owner of the picker, and this reference
    // keeps it alive until the function returns. It requires the picker to be owned by a
    // shared_ptr, as create() ensures.
    const auto keepAlive = shared_from_this();
    // Escape cancels only while the picker has the focus, and the key is then not passed on to the
    // container.
    if (event.code == sf::Keyboard::Escape && isFocused()) {
        callbackCancel();
        return;
    }
    gui::SubwidgetContainer::keyPressed(event);
}

bool EntityPicker::updateTime(gui::Duration elapsed) {
    const bool redraw = gui::SubwidgetContainer::updateTime(elapsed);
    // The view is redrawn at every update while visible, so a redraw is reported whatever the base
    // class answered.
    if (m_navigationCanvas->isVisible()) {
        m_navigationCanvas->getCanvasNavigation()->updateCanvas();
        // Drawing into the view's texture made its context current; the window's comes back for the GUI.
        m_sc.getRenderWindow().setActive(true);
        return true;
    }
    return redraw;
}

// Leaves m_selection as it is when the entity is gone; callbackConfirm is the one that resets it.
std::optional<ecs::entity> EntityPicker::validSelection() const {
    if (m_selection && m_reg.valid(*m_selection))
        return m_selection;
    return std::nullopt;
}

void EntityPicker::onViewClicked(const ClickEvent& click) {
    const ecs::entity e = m_sc.getTileMap().getEntityAt(TileMapTerrain::getCooTileByCooMap(click.cooMap));
    // A click that finds no valid entity, or one the predicate refuses, keeps the earlier
    // selection.
    if (!m_reg.valid(e))
        return;
    if (m_predicate && !(*m_predicate)(e))
        return;
    // The old highlight goes off before the new one comes on. When the same entity is clicked
    // twice, the reverse order would leave it unlit.
    if (const auto previous = validSelection())
        if (auto* outline = m_reg.try_get<C_Outline>(*previous))
            Systems::Outline::setHighlightedOutline(*outline, false, sf::Color::Blue);
    m_selection = e;
    m_btn_confirm->setEnabled(true);
    // An entity without an outline can still be picked; it just gets no highlight.
    if (auto* outline = m_reg.try_get<C_Outline>(e))
        Systems::Outline::setHighlightedOutline(*outline, true, sf::Color::Green);
    // Stays empty for an entity that has no preset type, and the label then ends after the colon.
    std::string kind;
    if (const auto* from = m_reg.try_get<C_FromPresetEntity>(e); from && from->m_presetEntityType)
        kind = tr(from->m_presetEntityType->getName().toAnsiString());
    m_label_selected->setText(gui::String(tr("Entity selected") + ": " + kind));
}

void EntityPicker::callbackConfirm() {
    // Checked again because the entity may have been destroyed since the click. In that case
    // nothing is emitted and the picker stays open, with its tints, for another choice.
    const auto picked = validSelection();
    if (!picked) {
        // The pick left the land while the picker was open.
        m_selection.reset();
        m_btn_confirm->setEnabled(false);
        m_label_selected->setText(tr("Entity selected") + ": " + tr("None"));
        return;
    }
    // Cleaning comes before the signal because a handler may close the picker. The handler
    // receives the local copy of the id, and no member is used after the emit.
    cleanVisuOnMap();
    onConfirm.emit(this, *picked);
}

void EntityPicker::callbackCancel() {
    cleanVisuOnMap();
    onCancel.emit(this);
}

// Skips entities that have died or lost the component, so it can run whatever has happened on the
// map since the picker opened.
void EntityPicker::cleanVisuOnMap() {
    if (const auto picked = validSelection())
        if (auto* outline = m_reg.try_get<C_Outline>(*picked))
            Systems::Outline::setHighlightedOutline(*outline, false, sf::Color::Blue);
    // Only the sprites the picker tinted, each back to its own colour (a translucent resource under a drill).
    for (const auto& [e, colour] : m_tinted)
        if (auto* sprite = m_reg.valid(e) ? m_reg.try_get<C_Sprite>(e) : nullptr)
            sprite->m_sprite.setColor(colour);
    // Emptied so that a second call cannot overwrite colours set after the first.
    m_tinted.clear();
}
