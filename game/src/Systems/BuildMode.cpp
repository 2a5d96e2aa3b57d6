/*
 * Runs the mode in which the player places items from storage onto the land and selects buildings
 * already there. Picking an item in the list creates a translucent preview entity in the registry;
 * drags move it, draw a belt path or aim an inserter, and each change passes through one refresh
 * that redoes sprite, validity colours and buttons. Validating first asks the server for the
 * items, and the reply turns the previews into real buildings. The last entry of the preview list
 * is the one being edited, and most handlers act on it alone. Callbacks that can outlive the mode
 * check a life token, which the clean-up drops first.
 */
#include "Systems/BuildMode.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/SoundManager.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/BuildModeExpl/BuildModeExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Graphics/WindowScope.hpp"
#include "Map/TileSize.hpp"
#include "Network/GameClient.hpp"
#include "Network/Reply.hpp"
#include "Scenes/LandCamera.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/Belt/Belt.hpp"
#include "Systems/BuildModeBelts.hpp"
#include "Systems/BuildModeEncyclopedia.hpp"
#include "Systems/BuildModeRequests.hpp"
#include "Systems/BuildModeRules.hpp"
#include "Systems/BuildModeStorage.hpp"
#include "Systems/InserterPlacement.hpp"
#include "Systems/Outline.hpp"
#include "Systems/Processing.hpp"
#include "Systems/Render.hpp"
#include "Systems/Sprite.hpp"
#include "Systems/Toolbox.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/Assert.hpp"
#include "Utils/TextId.h"

#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace Systems {

namespace {

// The arrow handle's picture when no texture is loaded (tests): the size of a headless sprite.
constexpr int headlessArrowPx = 64;

sf::Vector2i tileOf(sf::Vector2f cooMap) {
    return TileMapTerrain::getCooTileByCooMap(cooMap);
}

// The entity must carry C_FromPresetEntity, since get, unlike try_get, does not allow for a
// missing component.
std::shared_ptr<const PresetEntityType> kindOf(const ecs::registry& reg, ecs::entity e) {
    return reg.get<C_FromPresetEntity>(e).m_presetEntityType;
}

// False both for an underground belt and for an entity that is no belt, so callers that need to
// tell these apart test C_Belt as well.
bool isPlainBelt(const ecs::registry& reg, ecs::entity e) {
    const auto* belt = reg.try_get<C_Belt>(e);
    return belt != nullptr && belt->m_undergroundType == UndergroundType::NONE;
}

// The texture variants a resource's sprite can swap between; 0 when none.
std::uint32_t spriteVariants(const ecs::registry& reg, ecs::entity e) {
    const auto* sprite = reg.try_get<C_Sprite>(e);
    return sprite != nullptr && sprite->m_spriteInfo ? sprite->m_spriteInfo->getNbDifferentNumTexture() : 0;
}

// The sheet for the entity's state, drawn translucent.
void repaintPreview(ecs::registry& reg, ecs::entity e) {
    // The tint is set after the sheet update, so it lands on the sprite as that update leaves it.
    Sprite::updateSprites(e, reg);
    if (auto* sprite = reg.try_get<C_Sprite>(e))
        sprite->m_sprite.setColor(BuildModeRules::previewSpriteColor);
}

// The origin is the button's centre, because updatePosButtons places the buttons by their centres.
// The side follows the interface scale: a factor of 1.5 gives 150 pixels.
ComboButton::Ptr makeBarButton(SpriteSheetTGUIEnum icon) {
    auto button = ComboButton::create(icon, 0.07f, {0.f, 0.f});
    button->setOrigin(0.5f, 0.5f);
    const float side = 100.f * GuiManager::get().getScaleFactor();
    button->setSize(side, side);
    return button;
}

} // namespace

// Builds the interface of the mode and ends by asking for the storage content. The scope is made
// before any widget handler can use it, and its busy marker drives setGuiEnabled, so the whole
// mode is off while one of its requests is pending.
BuildMode::BuildMode(SceneBase& scene, ecs::registry& reg)
    : m_sc(scene), m_reg(reg), m_groupBuildMode(CloseableGroup::create({"100%", "100%"})) {
    // The player's own setting is kept here and put back by cleanUpQuit, since the mode forces the
    // detailed view on.
    m_saveDetailedMode = m_sc.isDetailedMode();
    m_sc.setDetailedMode(true);
    // First on the group's close signal: the mode's windows close before the mode is left. Its takes have no owner:
    // what the server took once the mode is left goes back to the cloud storage, even from a closed land.
    m_scope = std::make_unique<WindowScope>(
        m_groupBuildMode, m_groupBuildMode->onClose, std::weak_ptr<const void>(),
        WindowScope::BusyStyle{.disable = false, .marker = [this](bool busy) { setGuiEnabled(!busy); }});

    if (TextureLoader::get().isHeadless())
        m_arrowBeltPath.setTextureRect({0, 0, headlessArrowPx, headlessArrowPx});
    else
        m_arrowBeltPath.setTexture(*GuiManager::get().getTextureSFML(TextureGUIEnum::ARROW), true);
    // The centre becomes the origin, so the arrow later turns about its middle and is placed by
    // it. Both axes get the same scale, which makes the picture one tile wide and keeps its
    // proportions: a 64 pixel arrow is scaled by tilePx / 64. The width test avoids a division by
    // zero.
    const sf::FloatRect arrowBounds = m_arrowBeltPath.getLocalBounds();
    m_arrowBeltPath.setOrigin(arrowBounds.width / 2.f, arrowBounds.height / 2.f);
    if (arrowBounds.width > 0.f)
        m_arrowBeltPath.setScale(tilePx / arrowBounds.width, tilePx / arrowBounds.width);

    m_itemContainer = InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::UNIQUE, {"100%", "20%"});
    // Bound to the list's own height, so the bottom edge of the list stays on the bottom edge of
    // the group when either is resized.
    m_itemContainer->setPosition({0, gui::Layout("100%") - gui::bindHeight(m_itemContainer)});
    m_itemContainer->onSelectionChanged.connect(whileAlive([this] { selectItemGui(); }));
    m_groupBuildMode->add(m_itemContainer, "itemContainer");

    auto help = ComboButton::create(true, TextureGUIEnum::HELP, 0.07f, {0.f, 0.f});
    help->setOrigin(0.5f, 0.5f);
    const gui::Layout helpSide = gui::bindWidth(m_groupBuildMode) * 0.03f;
    help->setSize({helpSide, helpSide});
    // With a centred origin, this leaves half a button of free space to the left and between the
    // button and the list.
    help->setPosition({helpSide, gui::bindTop(m_itemContainer) - helpSide});
    help->onClick.connect(whileAlive([this] { m_scope->open(BuildModeExpl::create(), WindowKind::HelpPage); }));
    m_groupBuildMode->add(help);

    auto back = ComboButton::create(false, TextureGUIEnum::BACK_ARROW, 0.2f, {0.f, 0.f});
    back->setOrigin(0.5f, 0.5f);
    back->setSize({"10%", "8%"});
    back->setPosition({"8%", "6%"});
    back->setSound(SoundEnum::BUTTON_RETURN);
    // Leaving is only signalled here. The previews, windows and layer are taken down by
    // cleanUpQuit.
    back->onClick.connect([this] { onExit.emit(nullptr); });
    m_groupBuildMode->add(back);
    // Escape leaves like the back button.
    m_groupBuildMode->onClose.connect([back] { back->onClick.emit(back.get(), gui::Vector2f(0.f, 0.f)); });

    auto encyclopedia = ComboButton::create(false, TextureGUIEnum::CLOSED_BOOK, 0.2f, {0.f, 0.f});
    encyclopedia->setOrigin(1.f, 0.f);
    const gui::Layout bookSide = gui::bindHeight(m_groupBuildMode) * 0.08f;
    encyclopedia->setSize({bookSide, bookSide});
    encyclopedia->setPosition({"98%", "2%"});
    // The route is worked out at the click, not when the button is made, so the book opens
    // according to what is selected at that moment.
    encyclopedia->onClick.connect(whileAlive([this] {
        m_scope->open(Encyclopedia::create(buildModeEncyclopediaRoute(m_isSelected, m_reg, m_selectedEntities), true),
                      WindowKind::SideWindow);
    }));
    m_groupBuildMode->add(encyclopedia);

    // Neither modal nor blurred, because the land behind the group is what the player looks at and
    // works on.
    openWindow(m_groupBuildMode, {.centred = false, .layerId = "groupBuildMode", .modal = false, .blur = false});

    // Comes last, as the reply fills the item list and the request needs the scope.
    fetchInventory();
}

BuildMode::~BuildMode() = default;

// Wraps a handler so that it does nothing once the mode has been cleaned up. The wrapper keeps a
// weak reference to the token: a strong one would keep the token alive and defeat the test.
std::function<void()> BuildMode::whileAlive(std::function<void()> handler) {
    return [this, token = std::weak_ptr<const void>(m_alive), handler = std::move(handler)] {
        if (alive(token))
            handler();
    };
}

// The token is tested first, so the scene is consulted only while the token lives.
bool BuildMode::alive(const std::weak_ptr<const void>& token) const {
    // The scene owns the mode: a living token means a living scene, except while the scene is destroyed.
    return !token.expired() && !m_sc.weak_from_this().expired();
}

// The order matters. Dropping the token first silences the guarded handlers, so those set off by
// closing the windows do nothing. The previews go while the group still exists, because their
// buttons and info panel are removed from it. The layer is removed last of the interface, then the
// view setting saved by the constructor is restored.
void BuildMode::cleanUpQuit() {
    m_alive.reset();
    destroyPreviewEntities();
    // The mode's windows (the filter chooser, the help page, the encyclopedia) go with it.
    m_scope.reset();
    if (m_groupBuildMode)
        GuiManager::get().removeLayer(m_groupBuildMode);
    m_sc.setDetailedMode(m_saveDetailedMode);
}

// Does nothing after cleanUpQuit, when the scope is gone. Otherwise the reply refreshes the list
// first and the tutorial panel after it.
void BuildMode::fetchInventory() {
    if (!m_scope)
        return;
    BuildModeRequests::fetchStorage(*m_scope, [this](Inventory& content) {
        showItemList(content);
        Tutorial::get().updatePanel();
    });
}

void BuildMode::showItemList(const Inventory& content) {
    if (m_itemContainer)
        m_itemContainer->resynchro(m_itemContainer->easyConvertWithoutConstraint(content, false));
}

// Switches the whole mode on or off around a request. The flag is kept apart from the widgets
// because the click and drag handlers test it too, as do the places that enable a button or the
// toolbox later. With onClose disabled, Escape cannot leave the mode before the reply.
void BuildMode::setGuiEnabled(bool enabled) {
    m_guiEnabled = enabled;
    m_groupBuildMode->onClose.setEnabled(enabled);
    for (const gui::Widget::Ptr& widget : m_groupBuildMode->getWidgets())
        widget->setEnabled(enabled);
    // The bar's refunds wait for the mode's request: its buttons are off with the mode's.
    m_sc.getToolbox().setEnabled(enabled && !m_sc.hasPendingCriticalRequest());
    // A red preview keeps its validate button off.
    if (enabled && m_validate_btn && !m_previewEntities.empty())
        m_validate_btn->setEnabled(m_sc.canBeBuilt(m_previewEntities.back()));
}

// Turns the list's selection into a preview. An empty selection drops both the item and its
// previews. An inserter gets a hint instead of a preview, since it exists only once a drag has
// given it two ends. An item that builds nothing gets neither.
void BuildMode::selectItemGui() {
    const std::vector<ItemStack> selected = m_itemContainer->getSelectedItems().getItemsWithoutConstraint();
    if (selected.empty()) {
        m_isSelected.reset();
        destroyPreviewEntities();
        return;
    }
    // An item and a building are not selected together: this drops the buildings, and
    // selectBuilding drops the item.
    clearSelectedBuildings();
    m_isSelected = selected.front();
    // The selection stands for a single item whatever the size of its stack, so a stack of 50 is
    // remembered as 1.
    m_isSelected->setNb(1);
    const auto kind = DataLoader::tryGetPresetEntityTypeFromItemType(m_isSelected->getIT());
    const bool inserter = kind && kind->getInserterInfo();
    const gui::Widget::Ptr hint = m_groupBuildMode->get("panelHelp");
    // The widget's name tells whether the hint is already shown, so going from one inserter to
    // another does not add a second one.
    if (inserter && !hint) {
        auto panel = gui::Panel::create({"100%", "100%"});
        panel->setRenderer(GuiManager::get().getTheme().getRenderer("PanelTuto"));
        const gui::Layout padding = gui::bindWidth(panel) * 0.02f;
        auto label = gui::Label::create(tr("Inserters are placed with a drag-and-drop"));
        label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
        label->setOrigin(0.5f, 0.f);
        label->setPosition({"50%", padding});
        panel->add(label);
        // Sized once, from the label as it stands now.
        m_groupBuildMode->add(panel, "panelHelp");
        // Read before the resize, while the panel still spans the group. In a group 1000 wide p is
        // 20, and a label of 300 by 40 then gives a panel of 360 by 80.
        const float p = 0.02f * panel->getSize().x;
        panel->setSize(1.2f * label->getSize().x, p + label->getSize().y + p);
        panel->setOrigin(1.f, 0.f);
        panel->setPosition({"98%", "12%"});
    } else if (!inserter && hint) {
        m_groupBuildMode->remove(hint);
    }
    destroyPreviewEntities();
    if (!kind || inserter)
        return;
    // Once something has been placed and still exists, the new preview appears where the last one
    // stood, so the player goes on in the same spot.
    if (m_reg.valid(m_lastPlacedEntity)) {
        createPreviewEntity(m_saveCooMapMovePreviewEntity);
        return;
    }
    // With no earlier placement to go by, the preview starts at the middle of the view. A window
    // of 1280 by 720 gives pixel (640, 360), which the camera turns into a map point.
    const sf::Vector2u size = m_sc.getWindowSize();
    const sf::Vector2i centre(static_cast<int>(size.x / 2), static_cast<int>(size.y / 2));
    createPreviewEntity(LandCamera::mapPixelToCoords(m_sc.getViewMap(), centre, size));
}

// To be run when the view or the window size changes: outline thickness is worked out from both,
// and the buttons live in screen space while the sprite they follow lives on the map.
void BuildMode::updateBuildModeView() {
    const sf::Vector2u size = m_sc.getWindowSize();
    for (const auto* list : {&m_selectedEntities, &m_previewEntities, &m_needOutlineEntities})
        for (const ecs::entity e : *list)
            if (auto* outline = m_reg.try_get<C_Outline>(e))
                Outline::updatesOutlinesThickness(*outline, m_reg, size, m_sc.getViewMap());
    updatePosButtons();
}

// Adds one preview at the end of the list and makes it the edited one. An item must be selected.
// The buttons are made afresh for it; their handlers name no entity and act on whichever preview
// is last, so they stay usable when a belt drag removes this one.
void BuildMode::createPreviewEntity(sf::Vector2f cooMap) {
    QM_ASSERT(m_isSelected);
    const ecs::entity e = m_sc.createEntity(m_isSelected->getITMD());
    QM_ASSERT(m_reg.valid(e));
    m_reg.emplace<C_Preview>(e);

    m_validate_btn = makeBarButton(SpriteSheetTGUIEnum::OK_ANIM);
    m_rotate_btn = makeBarButton(SpriteSheetTGUIEnum::ROTATE_ANIM);
    m_swap_btn = makeBarButton(SpriteSheetTGUIEnum::SWAP_ANIM);
    m_validate_btn->onClick.connect(whileAlive([this] { tryValidatePreviewEntity(); }));
    m_rotate_btn->onClick.connect(whileAlive([this] { rotatePreviewEntity(); }));
    m_swap_btn->onClick.connect(whileAlive([this] { changeTypePreviewEntity(); }));
    // Buttons that would have no effect are hidden: rotation needs an orientation, and swapping
    // needs a resource with several pictures or an underground belt, which has an entry and an
    // exit form.
    m_rotate_btn->setVisible(m_reg.all_of<C_Orientation>(e));
    if (m_reg.all_of<C_Resource>(e))
        m_swap_btn->setVisible(spriteVariants(m_reg, e) != 0);
    else
        m_swap_btn->setVisible(m_reg.all_of<C_Belt>(e) && !isPlainBelt(m_reg, e));

    // During a belt drag the buttons stay out of the group, and onDragEnd adds the set made for
    // the last belt.
    if (!kindOf(m_reg, e)->getInserterInfo() && !m_drawingBeltPath)
        addButtonsToGroup();
    m_previewEntities.push_back(e);
    // Only a first value. posPreviewEntityChanged sets it again from whether the preview can be
    // built and is a plain belt.
    m_arrowBeltPathDisplayed = !m_drawingBeltPath && m_reg.all_of<C_Belt>(e);

    const ecs::entity turned =
        BuildModeBelts::orientNewPreview(m_sc, m_previewEntities, m_lastPlacedEntity, tileOf(cooMap));
    // The returned entity, when valid, is another one whose direction was changed by the new
    // preview. The calls further down refresh only the new preview, so this one is brought up to
    // date here.
    if (m_reg.valid(turned)) {
        orientationPreviewEntityChanged(turned);
        Sprite::updatePos(turned, m_reg);
    }
    // Forgets the tile of the former preview. Without this, a new preview on that same tile would
    // look unmoved, and updatePreviewEntity would skip placing it.
    m_saveCooTileMapMovePreviewEntity = {-1, -1};
    orientationPreviewEntityChanged(e);
    updatePreviewEntity(cooMap);
}

// Moves the last preview to a map point. A tiled entity snaps to the grid and is refreshed only
// when its tile changes, so small moves inside one tile cost little. A resource follows the exact
// point and is refreshed each time.
void BuildMode::updatePreviewEntity(sf::Vector2f cooMap) {
    if (m_previewEntities.empty())
        return;
    const ecs::entity e = m_previewEntities.back();
    bool changed = false;
    if (auto* tileable = m_reg.try_get<C_Tileable>(e)) {
        // The pointer's tile is not used as it is: the sheet's relative tiles are taken into
        // account to find the reference tile the entity is set on.
        const sf::Vector2i t =
            BuildModeRules::previewReferenceTile(tileOf(cooMap), tileable->getTileSheet().getRelativesTiles());
        if (t != m_saveCooTileMapMovePreviewEntity) {
            m_saveCooTileMapMovePreviewEntity = t;
            tileable->setPosTile(t);
            changed = true;
        }
    } else if (auto* resource = m_reg.try_get<C_Resource>(e)) {
        resource->m_pos = cooMap;
        changed = true;
    }
    if (changed) {
        if (auto* processing = m_reg.try_get<C_Processing>(e))
            processing->updateCurrentPosProcessing();
        if (m_reg.all_of<C_Outline>(e))
            Outline::recreateOutlines(e, sf::Color::Blue, m_reg, m_sc.getTileMap(), m_sc.getWindowSize(),
                                      m_sc.getViewMap());
        refreshLastPreview();
    }
    // Kept even when the tile did not change, as selectItemGui reuses this point for its next
    // preview.
    m_saveCooMapMovePreviewEntity = cooMap;
}

// Redoes everything that depends on where the last preview stands or on its form: validity, the
// outlines of what blocks it, its background, the collected resources and the underground link.
void BuildMode::posPreviewEntityChanged() {
    if (m_previewEntities.empty())
        return;
    const ecs::entity e = m_previewEntities.back();
    // The sprite moves first, because the background of an entity without tiles is taken from the
    // sprite's bounds below.
    Sprite::updatePos(e, m_reg);
    const bool buildable = m_sc.canBeBuilt(e);
    // Both conditions are needed: a move onto free ground must not switch the button back on while
    // a request is pending.
    if (m_validate_btn)
        m_validate_btn->setEnabled(buildable && m_guiEnabled);
    m_arrowBeltPathDisplayed = buildable && isPlainBelt(m_reg, e);

    const TileMapTerrain& tm = m_sc.getTileMap();
    // Rebuilt from nothing at each move, so an entity that no longer blocks the preview is no
    // longer drawn in red.
    m_needOutlineEntities.clear();
    const auto* tileable = m_reg.try_get<C_Tileable>(e);
    if (!buildable && tileable != nullptr)
        for (const sf::Vector2i& tile : tileable->getAbsoluteCooTiles()) {
            ecs::entity o = tm.getEntityAt(tile);
            if (!m_reg.valid(o))
                continue;
            // A belt stands for its whole path here: the outline is looked for on the path entity,
            // not on the single belt.
            if (const auto* belt = m_reg.try_get<C_Belt>(o))
                o = belt->m_beltPathAssigned;
            if (!m_reg.valid(o) || !m_reg.all_of<C_Outline>(o))
                continue;
            Outline::recreateOutlines(o, sf::Color::Red, m_reg, tm, m_sc.getWindowSize(), m_sc.getViewMap());
            // A blocker can cover several of the preview's tiles. One that is met on three tiles
            // is still listed once.
            if (std::find(m_needOutlineEntities.begin(), m_needOutlineEntities.end(), o) == m_needOutlineEntities.end())
                m_needOutlineEntities.push_back(o);
        }

    // The entity must still be a preview. validatePreviewEntity and validateInserter remove this
    // component, so the method cannot be used on what they have built.
    C_Preview& preview = m_reg.get<C_Preview>(e);
    if (tileable != nullptr)
        preview.m_backgrounds = BuildModeRules::previewBackgrounds(
            tileable->getPosTile(), tileable->getTileSheet().getRelativesTiles(), buildable);
    else if (const auto* sprite = m_reg.try_get<C_Sprite>(e))
        preview.m_backgrounds = {BuildModeRules::previewBackground(sprite->m_sprite.getGlobalBounds(), buildable)};
    else
        preview.m_backgrounds.clear();

    if (tileable == nullptr)
        return;
    // What the collector reaches depends on its place, so its resources are worked out again and
    // the info panel is replaced rather than updated. The panel's right edge sits at 93% of the
    // group: 200 wide in a group of 1000, it starts at 730.
    if (auto* collector = m_reg.try_get<C_ResourceCollector>(e)) {
        collector->updateBGResourceCollected();
        collector->updateAllResourceIn();
        removeInfoWidget();
        m_widgetInfoPreviewEntity = collector->getGuiForPreview();
        if (m_widgetInfoPreviewEntity) {
            m_groupBuildMode->add(m_widgetInfoPreviewEntity, "");
            m_widgetInfoPreviewEntity->setPosition(
                {gui::Layout("93%") - gui::bindWidth(m_widgetInfoPreviewEntity), "7%"});
        }
    }
    if (auto* belt = m_reg.try_get<C_Belt>(e); belt != nullptr && belt->m_undergroundType != UndergroundType::NONE) {
        // The old partner is forgotten before the search, so a belt moved out of reach does not
        // keep its link. An entry looks for an exit, and an exit for an entry.
        belt->m_connectedUnderground = ecs::null;
        const ecs::entity partner = belt->m_undergroundType == UndergroundType::ENTRY
                                        ? Belt::getFirstValidOutputBelt(e, m_reg, tm)
                                        : Belt::getFirstValidInputBelt(e, m_reg, tm);
        if (m_reg.valid(partner))
            m_reg.get<C_Belt>(e).m_connectedUnderground = partner;
    }
}

// Carries a new direction through the entity. The tiles are turned first, and the processing
// position and outlines are redone after them. The repaint is outside the test, as a preview
// without orientation needs its tint too.
void BuildMode::orientationPreviewEntityChanged(ecs::entity entity) {
    if (const auto* orientation = m_reg.try_get<C_Orientation>(entity)) {
        if (auto* tileable = m_reg.try_get<C_Tileable>(entity))
            tileable->setOrientation(orientation->getOrientation());
        if (auto* processing = m_reg.try_get<C_Processing>(entity))
            processing->updateCurrentPosProcessing();
        if (m_reg.all_of<C_Outline>(entity))
            Outline::recreateOutlines(entity, sf::Color::Blue, m_reg, m_sc.getTileMap(), m_sc.getWindowSize(),
                                      m_sc.getViewMap());
    }
    repaintPreview(m_reg, entity);
}

void BuildMode::rotatePreviewEntity() {
    if (m_previewEntities.empty())
        return;
    const ecs::entity e = m_previewEntities.back();
    // The belt before the last in a path, handed over so the rotation can take it into account.
    // With three previews this is index 1; with a single one there is none.
    const ecs::entity previous =
        m_previewEntities.size() >= 2 ? m_previewEntities[m_previewEntities.size() - 2] : ecs::null;
    BuildModeBelts::rotatePreview(m_sc, e, previous);
    orientationPreviewEntityChanged(e);
    refreshLastPreview();
}

// Steps to the other form of the last preview. Resource pictures go round in a circle: with 4
// variants, number 3 is followed by 0. The test for zero avoids a modulo by zero. An underground
// belt flips between entry and exit, and a plain belt stays as it is. The refresh at the end is
// needed because the flipped belt looks for the opposite kind of partner.
void BuildMode::changeTypePreviewEntity() {
    if (m_previewEntities.empty())
        return;
    const ecs::entity e = m_previewEntities.back();
    if (auto* resource = m_reg.try_get<C_Resource>(e)) {
        const std::uint32_t variants = spriteVariants(m_reg, e);
        if (variants != 0)
            resource->m_numTexture = (resource->m_numTexture + 1) % variants;
    }
    if (auto* belt = m_reg.try_get<C_Belt>(e)) {
        if (belt->m_undergroundType == UndergroundType::ENTRY)
            belt->m_undergroundType = UndergroundType::EXIT;
        else if (belt->m_undergroundType == UndergroundType::EXIT)
            belt->m_undergroundType = UndergroundType::ENTRY;
    }
    repaintPreview(m_reg, e);
    refreshLastPreview();
}

// The order is needed: the first call moves the sprite, and the second reads its bounds to place
// the buttons.
void BuildMode::refreshLastPreview() {
    posPreviewEntityChanged();
    updatePosButtons();
}

// Places the button bar and the arrow handle by the last preview. The bar hangs on the top middle
// of the sprite, converted from map to screen, as the group works in pixels.
void BuildMode::updatePosButtons() {
    if (m_previewEntities.empty())
        return;
    const ecs::entity e = m_previewEntities.back();
    const auto* sprite = m_reg.try_get<C_Sprite>(e);
    if (sprite != nullptr && m_validate_btn && m_rotate_btn && m_swap_btn) {
        const sf::FloatRect b = sprite->m_sprite.getGlobalBounds();
        const sf::Vector2i a =
            LandCamera::mapCoordsToPixel(m_sc.getViewMap(), {b.left + b.width / 2.f, b.top}, m_sc.getWindowSize());
        const std::array<ComboButton::Ptr, 3> buttons{m_rotate_btn, m_swap_btn, m_validate_btn};
        std::array<BuildModeRules::BarButtonState, 3> states;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            states[i] = {buttons[i]->isVisible(), {buttons[i]->getSize().x, buttons[i]->getSize().y}};
        const gui::Vector2f group = m_groupBuildMode->getSize();
        const std::vector<sf::Vector2f> centres = BuildModeRules::layoutButtonBar(
            {static_cast<float>(a.x), static_cast<float>(a.y)}, states, {group.x, group.y});
        // Counts the visible buttons only, so a hidden one uses up no place. With the swap button
        // hidden, rotate takes centre 0 and validate takes centre 1.
        std::size_t k = 0;
        for (const ComboButton::Ptr& button : buttons)
            if (button->isVisible() && k < centres.size()) {
                button->setPosition(centres[k].x, centres[k].y);
                ++k;
            }
    }
    if (sprite != nullptr && m_reg.all_of<C_Belt, C_Tileable, C_Orientation>(e)) {
        const std::vector<sf::Vector2i> ahead = Belt::getTileValidOutput(e, m_reg);
        // The arrow sits by the first tile the belt would output to and points the way the belt
        // leaves. With no such tile it keeps its last place.
        if (!ahead.empty()) {
            m_arrowBeltPath.setPosition(BuildModeRules::arrowHandlePosition(ahead.front()));
            m_arrowBeltPath.setRotation(
                BuildModeRules::arrowHandleRotation(m_reg.get<C_Orientation>(e).getOrientation().getTo()));
        }
    }
}

void BuildMode::addButtonsToGroup() {
    for (const ComboButton::Ptr& button : {m_validate_btn, m_rotate_btn, m_swap_btn})
        if (button)
            m_groupBuildMode->add(button, "");
}

// Takes the buttons off the screen but keeps the pointers, so addButtonsToGroup can bring the same
// ones back when a drag ends.
void BuildMode::removeButtonsFromGroup() {
    for (const ComboButton::Ptr& button : {m_validate_btn, m_rotate_btn, m_swap_btn})
        if (button)
            m_groupBuildMode->remove(button);
}

void BuildMode::removeInfoWidget() {
    if (!m_widgetInfoPreviewEntity)
        return;
    m_groupBuildMode->remove(m_widgetInfoPreviewEntity);
    m_widgetInfoPreviewEntity.reset();
}

void BuildMode::destroyPreview(ecs::entity entity) {
    if (m_reg.valid(entity))
        m_reg.destroy(entity);
}

// Drops all previews along with their widgets and drawing state, and can be called when there are
// none. The selected item is kept. The buttons leave the group before their pointers are reset,
// since the removal needs those pointers. Must not run while the list still holds an entity that
// has been built, as it would be destroyed.
void BuildMode::destroyPreviewEntities() {
    for (const ecs::entity e : m_previewEntities)
        destroyPreview(e);
    removeInfoWidget();
    removeButtonsFromGroup();
    m_validate_btn.reset();
    m_rotate_btn.reset();
    m_swap_btn.reset();
    m_drawingBeltPath = false;
    m_arrowBeltPathDisplayed = false;
    m_needOutlineEntities.clear();
    m_previewEntities.clear();
}

// Only a lone preview can be grabbed; a belt path of several pieces is not moved as a whole.
bool BuildMode::mouseInOnPreviewEntity(sf::Vector2f cooMap) const {
    if (m_previewEntities.size() != 1)
        return false;
    const auto* sprite = m_reg.try_get<C_Sprite>(m_previewEntities.front());
    return sprite != nullptr && sprite->m_sprite.getGlobalBounds().contains(cooMap);
}

// Adds one building to the selection. A selected item is dropped first, and the list is deselected
// without callbacks so that selectItemGui does not run in the middle of this.
void BuildMode::selectBuilding(ecs::entity entity) {
    if (m_isSelected) {
        m_isSelected.reset();
        if (m_itemContainer)
            m_itemContainer->deselectNoCallbacks();
        destroyPreviewEntities();
    }
    // Redone in blue, because posPreviewEntityChanged may have left this outline red when the
    // building blocked a preview.
    if (m_reg.all_of<C_Outline>(entity))
        Outline::recreateOutlines(entity, sf::Color::Blue, m_reg, m_sc.getTileMap(), m_sc.getWindowSize(),
                                  m_sc.getViewMap());
    m_selectedEntities.push_back(entity);
    showSelection();
}

// An entity that is not in the selection changes nothing, though the toolbox is still given the
// list again.
void BuildMode::unselectBuilding(ecs::entity entity) {
    if (const auto it = std::find(m_selectedEntities.begin(), m_selectedEntities.end(), entity);
        it != m_selectedEntities.end())
        m_selectedEntities.erase(it);
    showSelection();
}

void BuildMode::showSelection() {
    Toolbox& toolbox = m_sc.getToolbox();
    toolbox.selectEntities(m_selectedEntities, true);
    // Comes after the new selection is handed over, so the toolbox ends up off while a request is
    // pending.
    if (!m_guiEnabled)
        toolbox.setEnabled(false);
}

void BuildMode::clearSelectedBuildings() {
    m_selectedEntities.clear();
    showSelection();
}

// Pays before building: the items of all previews are asked for in one request, and the previews
// stay as they are until the reply. The test on the flag stops a second payment for the same
// previews.
void BuildMode::tryValidatePreviewEntity() {
    if (m_previewEntities.empty() || !m_guiEnabled)
        return;
    std::vector<ItemTypeMetaData> builtFrom;
    for (const ecs::entity e : m_previewEntities) {
        const auto& itmd = m_reg.get<C_FromPresetEntity>(e).m_itmdBuiltFrom;
        QM_ASSERT(itmd);
        builtFrom.push_back(*itmd);
    }
    BuildModeRequests::takeItems(*m_scope, BuildModeStorage::itemsToTake(builtFrom), [this](Inventory& content) {
        // The list is refreshed before the build because validatePreviewEntity looks in it for one
        // more item to go on with. The land is saved last, so that the save contains the new
        // buildings.
        showItemList(content);
        validatePreviewEntity();
        m_sc.cloudSaveLand();
    });
}

// Turns the paid previews into buildings, then prepares the next placement. To be called once the
// items are taken, as it checks no payment itself.
void BuildMode::validatePreviewEntity() {
    if (m_previewEntities.empty())
        return;
    removeButtonsFromGroup();
    m_validate_btn.reset();
    m_rotate_btn.reset();
    m_swap_btn.reset();

    std::uint32_t slots = 0;
    for (const ecs::entity e : m_previewEntities) {
        m_reg.remove<C_Preview>(e);
        m_sc.buildEntity(e);
        const C_FromPresetEntity& from = m_reg.get<C_FromPresetEntity>(e);
        switch (from.m_presetEntityType->getPresetEntity()) {
            case PresetEntity::MINERAL_DRILL:
            case PresetEntity::VEGETAL_DRILL:
            case PresetEntity::TERRAIN_DRILL:
                Tutorial::get().receiveAction(TutorialAction::DrillPlaced);
                break;
            case PresetEntity::CHEST:
                Tutorial::get().receiveAction(TutorialAction::ChestPlaced);
                break;
            default:
                break;
        }
        // Summed over the whole path, so the server gets a single request at the end instead of
        // one for each piece.
        if (from.m_itmdBuiltFrom)
            slots += BuildModeStorage::slotsAdded(*from.m_itmdBuiltFrom);
    }

    // Read before the list is cleared. The last building gives the next preview its starting point
    // and, through m_lastPlacedEntity, its neighbour to line up with.
    const ecs::entity last = m_previewEntities.back();
    const sf::Vector2f next = BuildModeStorage::nextPlacementPoint(m_sc, last);
    m_lastPlacedEntity = last;
    // Cleared without destroying anything: these entities are now part of the land, and
    // destroyPreviewEntities here would delete them.
    m_previewEntities.clear();
    m_needOutlineEntities.clear();
    m_arrowBeltPathDisplayed = false;
    removeInfoWidget();

    // The same item goes on as long as the refreshed list holds one more of it. With none left,
    // the selection ends.
    if (m_isSelected && m_itemContainer && m_itemContainer->getItems().hasItem(ItemStack(m_isSelected->getITMD(), 1)))
        createPreviewEntity(next);
    else
        m_isSelected.reset();

    GameClient::get()->request(BuildModeRequests::addSlots(slots));
}

// The start comes from the tile saved when the drag began, so the first parameter is left unnamed.
void BuildMode::updatePreviewInserter(sf::Vector2f, sf::Vector2f cooEnd) {
    const bool entityAtEnd = m_reg.valid(m_sc.getTileMap().getEntityAt(tileOf(cooEnd)));
    m_previewInserter.update(m_saveCooTileStartInserter, cooEnd, entityAtEnd);
}

// Checks the two ends of an inserter drag and, if they can be linked, opens the filter chooser.
// Returns true only when the chooser is open. A drag with no end fails silently, while a refusal
// tells the player why. On false the caller drops the previews, including the one made here for
// the link check.
bool BuildMode::tryAskItmd() {
    const InserterPlacement::PairCheck pair =
        InserterPlacement::checkPair(m_sc, m_saveCooTileStartInserter, m_saveCooTileEndInserter);
    if (pair.result == InserterPlacement::PairResult::NoEnd)
        return false;
    if (pair.result == InserterPlacement::PairResult::Refused) {
        Reply::toastError(InserterPlacement::describe(*pair.refused));
        return false;
    }
    // An inserter preview left from an earlier drag goes first.
    destroyPreviewEntities();
    QM_ASSERT(m_isSelected);
    const ecs::entity inserter = m_sc.createEntity(m_isSelected->getITMD());
    QM_ASSERT(m_reg.valid(inserter));
    m_previewEntities.push_back(inserter);
    m_reg.emplace<C_Preview>(inserter);
    // This check needs the inserter itself, so it can only run after the entity is created.
    if (const auto refused =
            InserterPlacement::checkLink(m_sc, m_saveCooTileStartInserter, m_saveCooTileEndInserter, inserter)) {
        Reply::toastError(InserterPlacement::describe(*refused));
        return false;
    }

    const ecs::entity start = m_sc.getTileMap().getEntityAt(m_saveCooTileStartInserter);
    auto chooser = SelectItmdInserter::create(Processing::getPossibleITMDOutput(m_reg, start));
    // A choice builds with the filter, and the chooser goes (its kind closes on its choice).
    chooser->onSelect.connect(
        [this, token = std::weak_ptr<const void>(m_alive)](const std::optional<ItemTypeMetaData>& filter) {
            if (alive(token))
                tryValidateInserter(filter);
        });
    // Nothing was paid for the preview.
    chooser->onClose.connect(whileAlive([this] { destroyPreviewEntities(); }));
    m_chooser = chooser;
    m_scope->open(chooser, WindowKind::FilterChooser);
    return true;
}

// Asks the server for the one inserter to be built. The filter is copied into the callback, as the
// reply comes after this call has returned.
void BuildMode::tryValidateInserter(const std::optional<ItemTypeMetaData>& filter) {
    if (!m_isSelected || m_previewEntities.empty())
        return;
    Inventory items(std::nullopt);
    items.addItem(ItemStack(m_isSelected->getITMD(), 1));
    BuildModeRequests::takeItems(
        *m_scope, items,
        [this, filter](Inventory& content) {
            validateInserter(filter);
            showItemList(content);
            m_sc.cloudSaveLand();
        },
        // The refused inserter's preview goes at once.
        [this] { destroyPreviewEntities(); });
}

// Links the inserter to the two saved tiles, with its filter, before it is handed to the scene as
// a building.
void BuildMode::validateInserter(const std::optional<ItemTypeMetaData>& itmdAccepted) {
    if (m_previewEntities.empty())
        return;
    const ecs::entity inserter = m_previewEntities.back();
    Processing::connectInserter(m_reg, inserter, m_saveCooTileStartInserter, m_saveCooTileEndInserter, itmdAccepted,
                                m_sc.getTileMap());
    m_reg.remove<C_Preview>(inserter);
    m_sc.buildEntity(inserter);
    Tutorial::get().receiveAction(TutorialAction::InserterPlaced);
    // Taken off the list first, because the next call destroys whatever is still listed and would
    // delete the inserter just built.
    m_previewEntities.pop_back();
    destroyPreviewEntities();
    if (m_isSelected && m_itemContainer && !m_itemContainer->getItems().hasItem(ItemStack(m_isSelected->getITMD(), 1)))
        m_isSelected.reset();
}

bool BuildMode::onClick(const ClickEvent& click) {
    if (!m_guiEnabled)
        return false;
    handleEntitySelected(click.cooMap);
    return true;
}

// Picks what lies under the pointer and updates the selection. With control held, a click adds or
// removes one entity, and a click on empty ground keeps the selection. Without it, the entity
// replaces the selection, and empty ground clears it.
void BuildMode::handleEntitySelected(sf::Vector2f cooMap) {
    const bool ctrl = m_sc.isLeftControlHeld();
    ecs::entity x = ecs::null;
    // Inserters are tried first and by their shape, not through the tile map. The first one under
    // the pointer wins, and the tile is consulted only when there is none.
    for (const ecs::entity e : m_reg.view<C_Inserter>())
        if (Utils::isMouseOn(m_reg.get<C_Inserter>(e), cooMap)) {
            x = e;
            break;
        }
    if (x == ecs::null)
        x = BuildModeBelts::entityToSelect(m_reg, m_sc.getTileMap().getEntityAt(tileOf(cooMap)), m_selectedEntities);

    if (ctrl) {
        if (x != ecs::null &&
            std::find(m_selectedEntities.begin(), m_selectedEntities.end(), x) != m_selectedEntities.end())
            unselectBuilding(x);
        else if (m_reg.valid(x))
            selectBuilding(x);
        return;
    }
    clearSelectedBuildings();
    if (m_reg.valid(x))
        selectBuilding(x);
}

// Decides what the drag will do and sets the matching flag, which onDragMoved and onDragEnd then
// follow. The order is a priority: grabbing the lone preview beats the arrow handle, which beats
// starting an inserter. False means the mode has no use for the drag.
bool BuildMode::onDragStart(const ClickEvent& click) {
    if (!m_guiEnabled)
        return false;
    const sf::Vector2f p = click.cooMap;
    if (m_previewEntities.size() == 1 && mouseInOnPreviewEntity(p)) {
        m_movingPreviewEntity = true;
        removeButtonsFromGroup();
        return true;
    }
    if (m_arrowBeltPathDisplayed && m_arrowBeltPath.getGlobalBounds().contains(p)) {
        m_drawingBeltPath = true;
        removeButtonsFromGroup();
        return true;
    }
    if (m_isSelected) {
        const auto kind = DataLoader::tryGetPresetEntityTypeFromItemType(m_isSelected->getIT());
        QM_ASSERT(kind);
        if (kind->getInserterInfo()) {
            m_saveCooTileStartInserter = tileOf(p);
            const ecs::entity start = m_sc.getTileMap().getEntityAt(m_saveCooTileStartInserter);
            // An inserter can only start from an entity that does some processing, as the filter
            // chooser offers the outputs of that entity.
            if (m_reg.valid(start) && m_reg.all_of<C_Processing>(start)) {
                m_choosingInserterEnd = true;
                return true;
            }
        }
    }
    return false;
}

bool BuildMode::onDragMoved(const DragEvent& drag) {
    if (!m_guiEnabled)
        return false;
    const sf::Vector2f q = drag.cooCurrent.cooMap;
    // Collects what is known about the pointer's tile and leaves the decision to beltDrawStep. The
    // tile is compared with all previews to see if it is taken, but only with the last one to see
    // if it is adjacent.
    if (m_drawingBeltPath) {
        const sf::Vector2i t = tileOf(q);
        BuildModeRules::BeltDrawState state;
        state.buildable = m_sc.getTileMap().canBuildOnIt(t);
        for (const ecs::entity e : m_previewEntities)
            if (const auto* tileable = m_reg.try_get<C_Tileable>(e)) {
                const std::vector<sf::Vector2i> tiles = tileable->getAbsoluteCooTiles();
                state.taken = state.taken || std::find(tiles.begin(), tiles.end(), t) != tiles.end();
            }
        if (!m_previewEntities.empty())
            if (const auto* last = m_reg.try_get<C_Tileable>(m_previewEntities.back())) {
                const std::vector<sf::Vector2i> around = last->getTilesAround();
                state.adjacent = std::find(around.begin(), around.end(), t) != around.end();
            }
        // Recognises a pointer that has gone back one tile. With belts at (3,3), (4,3) and (5,3),
        // dragging back to (4,3) sets this, so the last belt can be taken away again.
        if (m_previewEntities.size() >= 2)
            if (const auto* secondLast = m_reg.try_get<C_Tileable>(m_previewEntities[m_previewEntities.size() - 2]))
                state.onSecondLast = secondLast->getPosTile() == t;
        switch (BuildModeRules::beltDrawStep(state)) {
            case BuildModeRules::BeltDrawStep::AddBelt:
                createPreviewEntity(q);
                break;
            case BuildModeRules::BeltDrawStep::RemoveLast:
                destroyPreview(m_previewEntities.back());
                m_previewEntities.pop_back();
                // The last preview is now another belt, so the buttons and the arrow move back to
                // it.
                updatePosButtons();
                break;
            case BuildModeRules::BeltDrawStep::Nothing:
                break;
        }
        return true;
    }
    if (m_movingPreviewEntity) {
        updatePreviewEntity(q);
        return true;
    }
    if (m_choosingInserterEnd) {
        updatePreviewInserter(drag.cooStart.cooMap, q);
        return true;
    }
    return false;
}

// Ends the drag that onDragStart began and clears its flag. Moving and belt drawing bring the
// buttons back, since both hide them at the start; an inserter drag goes on to the filter choice.
bool BuildMode::onDragEnd(const ClickEvent& click) {
    if (!m_guiEnabled)
        return false;
    if (m_movingPreviewEntity) {
        m_movingPreviewEntity = false;
        addButtonsToGroup();
        return true;
    }
    if (m_drawingBeltPath) {
        m_drawingBeltPath = false;
        m_arrowBeltPathDisplayed = true;
        addButtonsToGroup();
        return true;
    }
    if (m_choosingInserterEnd) {
        m_choosingInserterEnd = false;
        m_saveCooTileEndInserter = tileOf(click.cooMap);
        // On failure this also removes the inserter preview that tryAskItmd leaves behind when the
        // link is refused.
        if (!tryAskItmd())
            destroyPreviewEntities();
        return true;
    }
    return false;
}

// Draws the mode over the land. While an inserter is being aimed, only its own preview is shown.
// Otherwise each preview is drawn from the back to the front: collector zone, background, outline,
// sprite, underground link.
void BuildMode::draw(sf::RenderTarget& target) {
    if (m_choosingInserterEnd) {
        m_previewInserter.draw(target);
        return;
    }
    const sf::Time now = m_sc.getClock().getElapsedTime();
    bool collectorPreviewed = false;
    for (const ecs::entity e : m_previewEntities) {
        if (!m_reg.valid(e))
            continue;
        if (const auto* collector = m_reg.try_get<C_ResourceCollector>(e)) {
            collector->drawResourceCollectorZone(target);
            collector->drawResourceCollected(target);
            collectorPreviewed = true;
        }
        if (const auto* preview = m_reg.try_get<C_Preview>(e))
            for (const sf::RectangleShape& rect : preview->m_backgrounds)
                target.draw(rect);
        // Outlines are drawn for a lone preview only, not for the pieces of a belt path.
        if (m_previewEntities.size() == 1)
            if (const auto* outline = m_reg.try_get<C_Outline>(e))
                Render::drawOutlines(*outline, target);
        if (m_reg.all_of<C_Sprite>(e))
            Render::drawSprite(m_reg, target, now, e);
        if (m_reg.all_of<C_Belt>(e))
            Render::drawConnectedUnderground(m_reg, target, e);
    }
    // The lists hold bare entity ids, so each one is checked before use in case the entity has
    // been destroyed since it was listed.
    for (const auto* list : {&m_selectedEntities, &m_needOutlineEntities})
        for (const ecs::entity e : *list)
            if (m_reg.valid(e))
                if (const auto* outline = m_reg.try_get<C_Outline>(e))
                    Render::drawOutlines(*outline, target);
    // Resources marked as behind a tiled entity are drawn once more after a collector preview, so
    // that they show above its zone and sprite.
    if (collectorPreviewed)
        for (const ecs::entity e : m_reg.view<C_Sprite, C_Resource, C_Outline>())
            if (m_reg.get<C_Resource>(e).m_behindTiledEntity)
                Render::drawSprite(m_reg, target, now, e);
    // Drawn last so that nothing of the mode's own drawing covers the handle the player has to
    // grab.
    if (m_arrowBeltPathDisplayed)
        target.draw(m_arrowBeltPath);
}

} // namespace Systems
