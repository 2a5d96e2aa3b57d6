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

#include <optional>
#include <string>
#include <utility>

namespace {

using Slot = CustomizationPanel::Slot;

// What differs between a skin and a dye.
struct SlotRules {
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

std::string text(const ItemStack& stack) {
    return nlohmann::json(stack).dump();
}

ComboButton::Ptr textButton(const gui::String& text, const gui::Layout2d& position) {
    auto button = ComboButton::create(text);
    button->setSize("15%", "10%");
    button->setPosition(position);
    return button;
}

// The kind an entity target names must be the entity's own; an item that names none fits nothing.
bool fits(const ItemStack& item, const C_FromPresetEntity& from) {
    const auto& target = item.getITMD().m_metaData.m_entityTarget;
    return target && from.m_presetEntityType && target->presetEntity == from.m_presetEntityType->getPresetEntity();
}

// An item the server took for a change that the land could not receive goes back, so that none is lost.
void sendBack(const ItemStack& item) {
    LOG_ERROR(logger, "Sending back to the cloud storage a customization the land could not receive: {}", text(item));
    // No owner: the item goes back even once the land is closed.
    LinkedRequests lr;
    lr.addAsyncTask(
        MapService::addAvailableItemsInCloudStorage(single(item)),
        [item](const http::Response& r) {
            const Reply::Acceptance done = Reply::accepted(r.text, MapService::kAddAvailableItemsInStorage);
            if (!done.ok())
                LOG_ERROR(logger, "Item not sent back to the cloud storage ({}): {}", done.detail, text(item));
            return false;
        },
        200);
    GameClient::get()->request(lr);
}

// The reply to a change or removal: the panel enabled again when it exists; a refusal stops the chain.
bool answered(const std::weak_ptr<CustomizationPanel>& weakPanel, const http::Response& r, const char* route) {
    if (const auto panel = weakPanel.lock())
        panel->setEnabled(true);
    const Reply::Acceptance done = Reply::accepted(r.text, route);
    if (done.kind == Reply::Acceptance::Kind::Refused)
        LOG_ERROR(logger, "Error: {}", done.detail);
    return done.ok();
}

// The step after an accepted change or removal: `item` is the new skin or dye, or empty for a removal.
// Returns false when the scene or the entity is gone and nothing was applied.
bool apply(const std::weak_ptr<SceneBase>& weakScene, const std::weak_ptr<CustomizationPanel>& weakPanel, ecs::entity e,
           Slot slot, const std::optional<ItemStack>& item) {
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
    if (rules.resprite) {
        Systems::Sprite::updateSprites(e, reg);
        Systems::Sprite::updatePos(e, reg);
    }
    if (const auto panel = weakPanel.lock())
        panel->updatePictureTextAndBtn();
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
    help->onClick.connect([] {
        auto page = CustoExpl::create();
        openWindow(page, page->onClose, {.size = gui::Layout2d{"85%", "85%"}});
    });
    add(help, "");

    updatePictureTextAndBtn();
}

CustomizationPanel::Ptr CustomizationPanel::create(std::reference_wrapper<SceneBase> scene,
                                                   std::reference_wrapper<ecs::registry> reg, ecs::entity entity) {
    return std::make_shared<CustomizationPanel>(scene, reg, entity);
}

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

void CustomizationPanel::updatePictureTextAndBtn() {
    ecs::registry& reg = m_sc.getRegistry();
    if (!reg.valid(m_entity))
        return;
    const auto* from = reg.try_get<C_FromPresetEntity>(m_entity);
    const auto* custo = reg.try_get<C_Customizable>(m_entity);
    if (from == nullptr || custo == nullptr)
        return;

    if (custo->m_skin) {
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
        const bool applied = ((*custo).*rules.applied).has_value();
        if (const auto change = get<ComboButton>(rules.changeName))
            if (const auto label = change->get<gui::Label>("label"))
                label->setText(tr(applied ? rules.changeText : rules.addText));
        if (const auto remove = get<ComboButton>(rules.removeName))
            remove->setVisible(applied);
    }
}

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
    m_viewToFocusEntity.setSize(size.x, size.y);
    m_canvas->clear(gui::Color::Black);
    ecs::registry& reg = m_sc.getRegistry();
    if (reg.valid(m_entity))
        if (const auto* sprite = reg.try_get<C_Sprite>(m_entity)) {
            centerViewOn(sprite->m_sprite.getGlobalBounds(), m_viewToFocusEntity);
            m_sc.drawMapOnTarget(m_canvas->getRenderTexture(), m_viewToFocusEntity);
        }
    m_canvas->display();
    // Drawing into the canvas's texture made its context current; the window's comes back for the GUI.
    m_sc.getRenderWindow().setActive(true);
    return true;
}

void CustomizationPanel::launchChange(Slot slot) {
    const SlotRules& rules = rulesOf(slot);
    auto picker = ItemPicker::create(tr(rules.pickerText), Inventory(std::nullopt), {});
    const std::weak_ptr<ItemPicker> weakPicker = picker;
    picker->onConfirm.connect([weakPanel = std::weak_ptr<CustomizationPanel>(
                                   std::static_pointer_cast<CustomizationPanel>(shared_from_this())),
                               weakPicker, slot](const ItemStack& chosen) {
        const auto panel = weakPanel.lock();
        const auto p = weakPicker.lock();
        if (panel && p)
            panel->confirmChange(slot, chosen, p);
    });
    openWindow(picker, picker->onCancel, {.size = gui::Layout2d{"80%", "80%"}});

    LinkedRequests lr;
    lr.setOwner(weakPicker);
    lr.addAsyncTask(
        MapService::getStorage(),
        [weakPicker, category = rules.category](const http::Response& r) {
            const MapService::StorageReply reply = MapService::readStorage(MapService::kGetStorage, r.text);
            if (reply.kind == MapService::StorageReply::Kind::Refused) {
                Reply::toastRefusal(reply.errorId, "Error in getting storage");
                return false;
            }
            if (reply.kind == MapService::StorageReply::Kind::Unusable) {
                Reply::toastError(tr("Error in getting storage"));
                return false;
            }
            const auto p = weakPicker.lock();
            if (!p || reply.kind != MapService::StorageReply::Kind::Storage)
                return false;
            const auto cate = DataLoader::getCategorieType(category);
            p->setInventory(
                reply.storage.getValidInventory(reply.serverTime).getFilteredKeep([&cate](const ItemStack& s) {
                    return s.getIT() && s.getIT()->is(cate);
                }));
            return true;
        },
        200);
    GameClient::get()->request(lr);
}

void CustomizationPanel::confirmChange(Slot slot, ItemStack chosen, const std::shared_ptr<ItemPicker>& picker) {
    const SlotRules& rules = rulesOf(slot);
    chosen.setNb(1);
    const auto* from = m_reg.try_get<C_FromPresetEntity>(m_entity);
    const auto* custo = m_reg.try_get<C_Customizable>(m_entity);
    if (from == nullptr || custo == nullptr)
        return;
    if (!fits(chosen, *from)) {
        Reply::toastError(tr(rules.wrongItemText));
        return;
    }
    const std::optional<ItemStack> old = (*custo).*rules.applied;

    setEnabled(false);
    // No owner: the apply step must outlive the panel, or an item the server took would be lost; it holds the
    // panel and the scene weakly and the entity by handle.
    const std::weak_ptr<CustomizationPanel> weakPanel =
        std::static_pointer_cast<CustomizationPanel>(shared_from_this());
    const char* route = old ? MapService::kSwapAvailableItemsFromStorage : MapService::kRemoveAvailableItemsFromStorage;
    LinkedRequests lr;
    lr.addAsyncTask(
        old ? MapService::swapAvailableItemsFromCloudStorage(single(chosen), single(*old))
            : MapService::removeAvailableItemsFromCloudStorage(single(chosen)),
        [weakPanel, route](const http::Response& r) { return answered(weakPanel, r, route); }, 200);
    lr.addAsyncTask([weakScene = m_sc.weak_from_this(), weakPanel, e = m_entity, slot, chosen] {
        // A swap gave the old item back already: only the chosen one is in flight.
        if (!apply(weakScene, weakPanel, e, slot, chosen))
            sendBack(chosen);
        return true;
    });
    GameClient::get()->request(lr);
    GuiManager::get().removeLayer(picker);
}

void CustomizationPanel::launchRemove(Slot slot) {
    const SlotRules& rules = rulesOf(slot);
    const auto* custo = m_reg.try_get<C_Customizable>(m_entity);
    if (custo == nullptr || !((*custo).*rules.applied))
        return;
    const ItemStack applied = *((*custo).*rules.applied);

    setEnabled(false);
    // No owner, as for a change: the accepted removal reaches the land without the panel. Nothing is sent back
    // when it cannot: the item is in the storage.
    const std::weak_ptr<CustomizationPanel> weakPanel =
        std::static_pointer_cast<CustomizationPanel>(shared_from_this());
    LinkedRequests lr;
    lr.addAsyncTask(
        MapService::addAvailableItemsInCloudStorage(single(applied)),
        [weakPanel](const http::Response& r) {
            return answered(weakPanel, r, MapService::kAddAvailableItemsInStorage);
        },
        200);
    lr.addAsyncTask([weakScene = m_sc.weak_from_this(), weakPanel, e = m_entity, slot] {
        if (!apply(weakScene, weakPanel, e, slot, std::nullopt))
            LOG_ERROR(logger, "A customization removal accepted after the land was closed");
        return true;
    });
    GameClient::get()->request(lr);
}
