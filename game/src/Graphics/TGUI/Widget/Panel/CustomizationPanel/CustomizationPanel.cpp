/*
 * Lets the player put a skin or a dye on one entity, or take it off, beside a live view of that
 * entity. Both slots share the same code, and a table of rules holds what differs between them. A
 * change goes from the picker through confirmChange to a storage request, and a removal goes
 * straight to its request; the component on the land is written only after the server accepted.
 * The panel then reads its pictures and buttons from that component again. The panel is made with
 * create, which also sets up the window scope that the requests and the picker need.
 */
#include "Graphics/TGUI/Widget/Panel/CustomizationPanel/CustomizationPanel.hpp"

#include "Components/C_Customizable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/Panel/CustoExpl/CustoExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/LandDrawing.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/Sprite.hpp"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace {

using Slot = CustomizationPanel::Slot;

// What differs between a skin and a dye.
struct SlotRules {
    // A pointer to member: joined with a component it gives the field of the slot, so that the
    // same code reads and writes m_skin or m_dye.
    std::optional<ItemStack> C_Customizable::*applied;
    const char* changeName;
    const char* removeName;
    const char* changeText;
    const char* addText;
    const char* pickerText;
    const char* category;
    const char* wrongItemText;
    // A skin chooses the sprite sheet; a dye is applied while drawing.
    bool resprite;
};

const SlotRules& rulesOf(Slot slot) {
    // Both tables are static, so the reference returned by rulesOf stays valid after the call. The
    // values follow the order of the fields in SlotRules.
    static const SlotRules skin{&C_Customizable::m_skin,
                                "btnChangeSkin",
                                "btnRemoveSkin",
                                "Change skin",
                                "Add skin",
                                "Select a skin",
                                "Skins",
                                "This item is not a valid skin for this entity",
                                true};
    static const SlotRules dye{&C_Customizable::m_dye,
                               "btnChangeDye",
                               "btnRemoveDye",
                               "Change dye",
                               "Add dye",
                               "Select a dye",
                               "Dyes",
                               "This item is not a valid dye for this entity",
                               false};
    return slot == Slot::Skin ? skin : dye;
}

Inventory single(const ItemStack& stack) {
    return Inventory({stack}, std::nullopt);
}

ComboButton::Ptr textButton(const gui::String& text, const gui::Layout2d& position) {
    auto button = ComboButton::create(text);
    button->setSize("15%", "10%");
    button->setPosition(position);
    return button;
}

// The kind an entity target names must be the entity's own; an item that names none fits nothing.
bool fits(const ItemStack& item, const C_FromPresetEntity& from) {
    // Both sides can be absent, and either absence means no fit, so they are tested before the
    // comparison reads through them.
    const auto& target = item.getITMD().m_metaData.m_entityTarget;
    return target && from.m_presetEntityType && target->presetEntity == from.m_presetEntityType->getPresetEntity();
}

// The land's side of an accepted change or removal: `item` is the new skin or dye, or empty for a removal.
// Returns false when the scene or the entity is gone and nothing was applied.
bool apply(const std::weak_ptr<SceneBase>& weakScene, ecs::entity e, Slot slot, const std::optional<ItemStack>& item) {
    // The answer of the server can come after the scene was closed. The lock keeps the scene alive
    // until the end of this function, and the entity and its component are then looked up anew
    // instead of being remembered from the time of the request.
    const std::shared_ptr<SceneBase> scene = weakScene.lock();
    if (!scene)
        return false;
    ecs::registry& reg = scene->getRegistry();
    if (!reg.valid(e))
        return false;
    auto* custo = reg.try_get<C_Customizable>(e);
    if (custo == nullptr)
        return false;
    const SlotRules& rules = rulesOf(slot);
    (*custo).*rules.applied = item;
    // Comes after the field was written, so that the sprites are chosen from the new skin, or from
    // none after a removal.
    if (rules.resprite) {
        Systems::Sprite::updateSprites(e, reg);
        Systems::Sprite::updatePos(e, reg);
    }
    // Saved last, so that the saved land holds the change.
    scene->cloudSaveLand();
    return true;
}

} // namespace

CustomizationPanel::CustomizationPanel(std::reference_wrapper<SceneBase> scene,
                                       std::reference_wrapper<ecs::registry> reg, ecs::entity entity,
                                       const char* typeName, bool initRenderer)
    : CloseablePanel(typeName, initRenderer), m_sc(scene.get()), m_reg(reg.get()), m_entity(entity) {
    GuiManager& manager = GuiManager::get();
    setRenderer(manager.getTheme().getRenderer("Panel"));

    // The two change buttons start without a text: updatePictureTextAndBtn gives them "Add" or
    // "Change" at the end of the constructor. It finds them by the names from rulesOf, so they
    // have to be added under those names.
    auto changeSkin = textButton("", {"64%", "35%"});
    changeSkin->onClick.connect([this] { launchChangeSkin(); });
    add(changeSkin, rulesOf(Slot::Skin).changeName);
    auto removeSkin = textButton(tr("Remove skin"), {"81%", "35%"});
    removeSkin->onClick.connect([this] { launchRemoveSkin(); });
    add(removeSkin, rulesOf(Slot::Skin).removeName);
    auto changeDye = textButton("", {"64%", "70%"});
    changeDye->onClick.connect([this] { launchChangeDye(); });
    add(changeDye, rulesOf(Slot::Dye).changeName);
    auto removeDye = textButton(tr("Remove dye"), {"81%", "70%"});
    removeDye->onClick.connect([this] { launchRemoveDye(); });
    add(removeDye, rulesOf(Slot::Dye).removeName);

    m_canvas = gui::CanvasSFML::create({"50%", "100%"});
    add(m_canvas, "");

    m_title = gui::Label::create("Customization");
    m_title->setRenderer(manager.getTheme().getRenderer("LabelOutline"));
    m_title->setTextSize(2 * gui::getGlobalTextSize());
    m_title->setAutoSize(true);
    m_title->setOrigin(0.5f, 0.f);
    m_title->setPosition("75%", "2%");
    add(m_title, "");
    // On a dense screen the title would reach the close button: it shrinks, to half its size at most, into the
    // room between the help button (at 52 %, 3 % wide) and the close button, centred where it stands.
    onSizeChange.connect([this, full = m_title->getTextSize()](gui::Vector2f size) {
        // The subtraction gives the left edge because the button's position is that of its right
        // side.
        const float closeLeft = m_btnClose->getPosition().x - m_btnClose->getSize().x;
        // The title is centred at 75 %, so the narrower side counts twice. For a panel 1000 wide
        // with closeLeft at 940, the sides are 750 - 550 = 200 and 940 - 750 = 190, which leaves a
        // room of 380.
        const float room = 2.f * std::min(0.75f * size.x - 0.55f * size.x, closeLeft - 0.75f * size.x);
        unsigned int textSize = full;
        // Each resize starts again from the full size, so the title grows back when the panel
        // does. The loop then takes off one unit at a time; with a full size of 41 it stops at 20
        // at the latest, even if the title is still too wide.
        m_title->setTextSize(textSize);
        while (textSize > full / 2 && m_title->getSize().x > room)
            m_title->setTextSize(--textSize);
    });

    m_skin = PictureTextWidget::create(PictureText());
    m_skin->setSize("10%", "20%");
    m_skin->setPosition("52%", "30%");
    add(m_skin, "");
    m_dye = PictureTextWidget::create(PictureText());
    m_dye->setSize("10%", "20%");
    m_dye->setPosition("52%", "65%");
    add(m_dye, "");

    auto help = ComboButton::create(true, TextureGUIEnum::HELP, 0.07f, {0.f, 0.f});
    help->setSize({"3%", gui::bindWidth(*help)});
    help->setPosition("52%", "2%");
    help->onClick.connect([this] { m_scope->open(CustoExpl::create(), WindowKind::HelpPage); });
    add(help, "btnHelp");

    updatePictureTextAndBtn();
}

CustomizationPanel::Ptr CustomizationPanel::create(std::reference_wrapper<SceneBase> scene,
                                                   std::reference_wrapper<ecs::registry> reg, ecs::entity entity) {
    // The scope needs a shared pointer to the panel, which does not exist while the constructor
    // runs. It is therefore set here, and the button handlers that use m_scope can only work on a
    // panel made this way.
    auto panel = std::make_shared<CustomizationPanel>(scene, reg, entity);
    panel->m_scope = std::make_unique<WindowScope>(panel, panel->onClose);
    return panel;
}

CustomizationPanel::~CustomizationPanel() = default;

void CustomizationPanel::launchChangeSkin() {
    launchChange(Slot::Skin);
}

void CustomizationPanel::launchChangeDye() {
    launchChange(Slot::Dye);
}

void CustomizationPanel::launchRemoveSkin() {
    launchRemove(Slot::Skin);
}

void CustomizationPanel::launchRemoveDye() {
    launchRemove(Slot::Dye);
}

// Brings both pictures and the four buttons in line with the component. It runs at the end of the
// constructor and after an accepted request, and it leaves the widgets as they are when the entity
// or one of its two components is gone.
void CustomizationPanel::updatePictureTextAndBtn() {
    ecs::registry& reg = m_sc.getRegistry();
    if (!reg.valid(m_entity))
        return;
    const auto* from = reg.try_get<C_FromPresetEntity>(m_entity);
    const auto* custo = reg.try_get<C_Customizable>(m_entity);
    if (from == nullptr || custo == nullptr)
        return;

    if (custo->m_skin) {
        // This is a copy: the target set below changes what the picture shows and not the skin
        // stored on the entity.
        ItemTypeMetaData shown = custo->m_skin->getITMD();
        if (from->m_presetEntityType)
            shown.m_metaData.m_entityTarget = MetaDataItem::EntityTarget{from->m_presetEntityType->getPresetEntity()};
        m_skin->setPictureText(PictureText::fromItemTypeMetaData(shown));
    } else {
        m_skin->setPictureText(PictureText());
    }
    m_dye->setPictureText(custo->m_dye ? PictureText::fromItemTypeMetaData(custo->m_dye->getITMD()) : PictureText());

    for (const Slot slot : {Slot::Skin, Slot::Dye}) {
        const SlotRules& rules = rulesOf(slot);
        // With a skin on, the button reads "Change skin" and the remove button is visible; without
        // one it reads "Add skin" and the remove button is hidden. The dye works the same way.
        const bool applied = ((*custo).*rules.applied).has_value();
        if (const auto change = get<ComboButton>(rules.changeName))
            change->setText(tr(applied ? rules.changeText : rules.addText));
        if (const auto remove = get<ComboButton>(rules.removeName))
            remove->setVisible(applied);
    }
}

// Works on the children and on onClose instead of on the panel itself, so the whole content is
// locked and unlocked together.
void CustomizationPanel::setEnabled(bool enabled) {
    for (const auto& child : getWidgets())
        child->setEnabled(enabled);
    // A disabled signal emits nothing: Escape does not close the panel while a request waits.
    onClose.setEnabled(enabled);
}

bool CustomizationPanel::updateTime(gui::Duration elapsed) {
    const bool redraw = CloseablePanel::updateTime(elapsed);
    if (!m_canvas->isVisible())
        return redraw;
    const gui::Vector2f size = m_canvas->getSize();
    // The view takes the size of the canvas in each frame, so one unit of the view covers one
    // pixel and a resized panel does not stretch the entity.
    m_viewToFocusEntity.setSize(size.x, size.y);
    m_canvas->clear(gui::Color::Black);
    ecs::registry& reg = m_sc.getRegistry();
    // The entity can disappear while the panel is open. The canvas then stays black, as it was
    // cleared before this test.
    if (reg.valid(m_entity))
        if (const auto* sprite = reg.try_get<C_Sprite>(m_entity)) {
            // The view is centred anew in each frame, so it follows an entity that moves or whose
            // sprite changes.
            centerViewOn(sprite->m_sprite.getGlobalBounds(), m_viewToFocusEntity);
            m_sc.drawMapOnTarget(m_canvas->getRenderTexture(), m_viewToFocusEntity);
        }
    m_canvas->display();
    // Drawing into the canvas's texture made its context current; the window's comes back for the GUI.
    m_sc.getRenderWindow().setActive(true);
    // The canvas was drawn again, so a redraw is asked for whatever the base class answered.
    return true;
}

void CustomizationPanel::launchChange(Slot slot) {
    const SlotRules& rules = rulesOf(slot);
    // A wrong item keeps the picker open: the panel closes it once the change is sent.
    const auto picker =
        StorageWidgets::openPicker(*m_scope, WindowKind::ChoosingPicker, rules.pickerText, {},
                                   [cate = DataLoader::getCategorieType(rules.category)](const ItemStack& s) {
                                       // An item without a type is refused first, because the
                                       // category test reads through that pointer.
                                       return s.getIT() && s.getIT()->is(cate);
                                   });
    // The handler is stored in the picker's own signal: a shared pointer captured here would make
    // the picker keep itself alive.
    picker->onConfirm.connect([this, weakPicker = std::weak_ptr<ItemPicker>(picker), slot](const ItemStack& chosen) {
        if (const auto p = weakPicker.lock())
            confirmChange(slot, chosen, p);
    });
}

// Common path of a change and a removal. The callback `done` uses the panel, while `effects` can
// run without it, so callers must capture in `effects` only values and a weak scene, never the
// panel. The same holds for `send`, which both callers build from copied stacks.
void CustomizationPanel::askCustomization(const char* route, std::function<http::PendingResponse()> send,
                                          std::function<void()> effects) {
    // A refusal is only logged. The land changes once the server accepted, also once the panel is gone.
    m_scope->ask<bool>({.route = route,
                        .send = std::move(send),
                        .read =
                            [](const Reply::Body& body) {
                                // An empty body is a valid answer; any other has to be an object.
                                // The result is always true, since its content is not used.
                                if (body.kind != Reply::Kind::Empty)
                                    Reply::expectObject(body);
                                return true;
                            },
                        .done = [this](bool&) { updatePictureTextAndBtn(); },
                        .failure = WindowScope::Failure::LogOnly,
                        .effects = [effects = std::move(effects)](bool&) { effects(); },
                        .action = true});
}

void CustomizationPanel::confirmChange(Slot slot, ItemStack chosen, const std::shared_ptr<ItemPicker>& picker) {
    const SlotRules& rules = rulesOf(slot);
    // An entity wears one item, so a chosen stack of 12 is cut to 1 before anything is sent and 11
    // stay in the storage.
    chosen.setNb(1);
    const auto* from = m_reg.try_get<C_FromPresetEntity>(m_entity);
    const auto* custo = m_reg.try_get<C_Customizable>(m_entity);
    if (from == nullptr || custo == nullptr)
        return;
    if (!fits(chosen, *from)) {
        Reply::toastError(tr(rules.wrongItemText));
        return;
    }
    // Copied before the request, since the component is overwritten later. With an old item the
    // request is a swap, which takes the chosen item out and puts the old one back in one step;
    // without one it only takes the chosen item out.
    const std::optional<ItemStack> old = (*custo).*rules.applied;
    const char* route = old ? MapService::kSwapAvailableItemsFromStorage : MapService::kRemoveAvailableItemsFromStorage;
    askCustomization(
        route,
        [chosen, old] {
            return old ? MapService::swapAvailableItemsFromCloudStorage(single(chosen), single(*old))
                       : MapService::removeAvailableItemsFromCloudStorage(single(chosen));
        },
        [weakScene = m_sc.weak_from_this(), e = m_entity, slot, chosen] {
            // A swap gave the old item back already: only the chosen one is in flight.
            if (!apply(weakScene, e, slot, chosen))
                StorageWidgets::sendBackToCloud(
                    single(chosen), "Sending back to the cloud storage a customization the land could not receive",
                    nlohmann::json(chosen).dump());
        });
    // Reached only when a request was made: the returns above leave the picker open for another
    // choice.
    m_scope->close(picker);
}

void CustomizationPanel::launchRemove(Slot slot) {
    const SlotRules& rules = rulesOf(slot);
    const auto* custo = m_reg.try_get<C_Customizable>(m_entity);
    if (custo == nullptr || !((*custo).*rules.applied))
        return;
    // Copied out of the component, because the request needs the item independently of what
    // happens to the entity meanwhile.
    const ItemStack applied = *((*custo).*rules.applied);
    // Nothing is sent back when the land cannot take the removal: the item is in the storage.
    askCustomization(
        MapService::kAddAvailableItemsInStorage,
        [applied] { return MapService::addAvailableItemsInCloudStorage(single(applied)); },
        [weakScene = m_sc.weak_from_this(), e = m_entity, slot] {
            // An empty optional clears the slot.
            if (!apply(weakScene, e, slot, std::nullopt))
                LOG_ERROR(logger, "A customization removal accepted after the land was closed");
        });
}
