#include "Systems/Toolbox.hpp"

#include "Components/C_Customizable.hpp"
#include "Components/C_Destroyable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/CustomizationPanel/CustomizationPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/RecipePicker/RecipePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/CriticalRequest.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/BuildMode.hpp"
#include "Systems/InfoWindowFn.hpp"
#include "Systems/Processing.hpp"
#include "Systems/ToolboxRefunds.hpp"
#include "Utils/common.hpp"
#include "Utils/vectorUtils.hpp"

#include <gui/Global.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>

namespace Systems {

namespace {

std::string text(const Inventory& inv) {
    return nlohmann::json(inv).dump();
}

// The recipe type of each machine component.
template <class T> struct MachineOf;
template <> struct MachineOf<C_RecipeProcessing> { using Recipe = ::Recipe; };
template <> struct MachineOf<C_QualityImprover> { using Recipe = QualityRecipe; };
template <> struct MachineOf<C_Furnace> { using Recipe = FurnaceRecipe; };

constexpr const char* machineRefusedText = "Couldn't get back items from the machine";
constexpr const char* insertersRefusedText = "Couldn't get back the items carried by the inserters";

// The reply of a recipe's or an inserter's refund: the scene to change once the server accepted, else none.
// A closed land only logs what the server accepted; otherwise build mode's GUI comes back, and a refused or
// unreadable reply toasts and releases the flag.
std::shared_ptr<SceneBase> acceptedRefundScene(const http::Response& r, const std::weak_ptr<SceneBase>& weakScene,
                                               const Inventory& refund, const char* refusedText,
                                               CriticalRequest& critical) {
    const Reply::Acceptance done = Reply::accepted(r.text, MapService::kAddAvailableItemsInStorage);
    std::shared_ptr<SceneBase> sc = weakScene.lock();
    if (!sc) {
        if (done.ok())
            LOG_ERROR(logger, "{} accepted after the land was closed: {}", MapService::kAddAvailableItemsInStorage,
                      text(refund));
        return nullptr;
    }
    if (BuildMode* buildMode = sc->getBuildMode())
        buildMode->setGuiEnabled(true);
    if (done.kind == Reply::Acceptance::Kind::Refused) {
        Reply::toastRefusal(done.detail, refusedText);
        critical.release();
        return nullptr;
    }
    if (!done.ok()) {
        Reply::toastError(tr(refusedText));
        critical.release();
        return nullptr;
    }
    return sc;
}

void removeLayerOf(const std::weak_ptr<gui::Widget>& weak) {
    if (const gui::Widget::Ptr w = weak.lock())
        GuiManager::get().removeLayer(w);
}

} // namespace

Toolbox::Toolbox(SceneBase& scene, ecs::registry& reg) : m_sc(scene), m_reg(reg) {}

Toolbox::~Toolbox() {
    if (m_groupToolbox)
        GuiManager::get().removeLayer(m_groupToolbox);
}

void Toolbox::selectEntities(const std::vector<ecs::entity>& entities, bool buildmode) {
    deselect();
    m_groupToolbox = gui::Group::create({"100%", "100%"});
    for (const ecs::entity e : entities)
        if (m_sc.getRegistry().valid(e))
            m_selectedEntities.push_back(e);
    const bool visiting = m_sc.isVisiting();

    const auto haveAll = [this]<class T>() {
        return !m_selectedEntities.empty() && std::all_of(m_selectedEntities.begin(), m_selectedEntities.end(),
                                                          [this](ecs::entity e) { return m_reg.all_of<T>(e); });
    };
    const auto add = [this](const ComboButton::Ptr& button, void (Toolbox::*handler)()) {
        button->setSize(gui::bindHeight(button), "18%");
        button->setOrigin(0.5f, 0.5f);
        button->onClick.connect([this, handler] { (this->*handler)(); });
        m_groupToolbox->add(button);
        m_positionedWidgets.push_back(button);
    };
    const auto textButton = [](const char* textId, TextureGUIEnum picture) {
        return ComboButton::create(gui::String(tr(textId)), picture, 0.07f, {0.f, 0.f});
    };
    if (!visiting) {
        if (haveAll.template operator()<C_RecipeProcessing>())
            add(textButton("Set recipe", TextureGUIEnum::CONFIGURE), &Toolbox::openRecipePicker<C_RecipeProcessing>);
        if (haveAll.template operator()<C_QualityImprover>())
            add(textButton("Set recipe", TextureGUIEnum::CONFIGURE), &Toolbox::openRecipePicker<C_QualityImprover>);
        if (haveAll.template operator()<C_Furnace>())
            add(textButton("Set recipe", TextureGUIEnum::CONFIGURE), &Toolbox::openRecipePicker<C_Furnace>);
        if (m_selectedEntities.size() == 1 && !buildmode && m_reg.all_of<C_Customizable>(m_selectedEntities.front()))
            add(textButton("Customize", TextureGUIEnum::CUSTOMIZE), &Toolbox::openCustoPanel);
        if (haveAll.template operator()<C_Inserter>())
            add(textButton("Set\nitem type", TextureGUIEnum::CONFIGURE), &Toolbox::inserterChangeItmd);
        if (haveAll.template operator()<C_Destroyable>())
            add(ComboButton::create(gui::String(tr("Destroy")), SpriteSheetTGUIEnum::TRASH, 0.07f, {0.f, -0.1f}),
                &Toolbox::askDestroy);
    }
    if (m_selectedEntities.size() == 1 && !buildmode) {
        const auto* preset = m_reg.try_get<C_FromPresetEntity>(m_selectedEntities.front());
        if (preset != nullptr && preset->m_presetEntityType) {
            m_labelEnttName = gui::Label::create(gui::String(tr(preset->m_presetEntityType->getName())));
            m_labelEnttName->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
            m_labelEnttName->setTextSize(
                static_cast<unsigned int>(static_cast<float>(gui::getGlobalTextSize()) * 1.5f));
            m_labelEnttName->setOrigin(0.5f, 1.f);
            m_groupToolbox->add(m_labelEnttName);
        }
    }
    // Not modal and not see-only: the land stays visible, sharp and clickable around the buttons.
    openWindow(m_groupToolbox, {.centred = false, .modal = false, .blur = false, .seeOnly = false});
    updatePos(buildmode);
}

void Toolbox::deselect() {
    if (m_groupToolbox)
        GuiManager::get().removeLayer(m_groupToolbox);
    m_groupToolbox.reset();
    m_selectedEntities.clear();
    m_positionedWidgets.clear();
    m_labelEnttName.reset();
}

void Toolbox::setEnabled(bool enabled) {
    if (!m_groupToolbox)
        return;
    for (const gui::Widget::Ptr& widget : m_groupToolbox->getWidgets())
        widget->setEnabled(enabled);
}

void Toolbox::updatePos(bool buildmode) {
    if (!m_groupToolbox)
        return;
    const float width = m_groupToolbox->getSize().x;
    const float height = m_groupToolbox->getSize().y;
    const auto n = static_cast<float>(m_positionedWidgets.size());
    if (buildmode) {
        const float gap = 0.03f * height;
        float total = n * gap;
        float widest = 0.f;
        for (const gui::Widget::Ptr& w : m_positionedWidgets) {
            total += w->getSize().y;
            widest = std::max(widest, w->getSize().x);
        }
        float y = height / 2.f - total / 2.f;
        for (const gui::Widget::Ptr& w : m_positionedWidgets) {
            w->setPosition(widest / 2.f + gap, y + w->getSize().y / 2.f);
            y += w->getSize().y + gap;
        }
        return;
    }
    const float gap = 0.03f * width;
    float total = n > 0.f ? (n - 1.f) * gap : 0.f;
    float tallest = 0.f;
    for (const gui::Widget::Ptr& w : m_positionedWidgets) {
        total += w->getSize().x;
        tallest = std::max(tallest, w->getSize().y);
    }
    float x = width / 2.f - total / 2.f;
    for (const gui::Widget::Ptr& w : m_positionedWidgets) {
        w->setPosition(x + w->getSize().x / 2.f, height - gap - tallest / 2.f);
        x += w->getSize().x + gap;
    }
    if (m_labelEnttName)
        m_labelEnttName->setPosition({"50%", gui::Layout(height - gap - tallest)});
}

template <class... Ts> bool Toolbox::keepValid() {
    std::erase_if(m_selectedEntities,
                  [this](ecs::entity e) { return !m_reg.valid(e) || !(m_reg.all_of<Ts>(e) && ...); });
    return !m_selectedEntities.empty();
}

bool Toolbox::canStartRefund() const {
    if (m_sc.hasPendingCriticalRequest())
        return false;
    const BuildMode* buildMode = m_sc.getBuildMode();
    return buildMode == nullptr || buildMode->isGuiEnabled();
}

void Toolbox::setBuildModeGuiEnabled(bool enabled) {
    if (BuildMode* buildMode = m_sc.getBuildMode())
        buildMode->setGuiEnabled(enabled);
}

template <class T> void Toolbox::openRecipePicker() {
    using R = typename MachineOf<T>::Recipe;
    if (!keepValid<T>())
        return;
    std::vector<std::shared_ptr<const R>> candidates;
    for (std::size_t i = 0; i < m_selectedEntities.size(); ++i) {
        const auto& info = m_reg.get<T>(m_selectedEntities[i]).m_info;
        const std::vector<std::shared_ptr<const R>> recipes =
            info ? info->getAvailableRecipes() : std::vector<std::shared_ptr<const R>>{};
        candidates = i == 0 ? recipes : vecAlgo::vecAnd(candidates, recipes);
    }
    auto picker = RecipePicker<R>::create(candidates);
    const std::weak_ptr<gui::Widget> weakPicker = picker;
    // The scene holds the toolbox; both are reached weakly, as the picker may outlive neither.
    const std::weak_ptr<SceneBase> weakScene = m_sc.weak_from_this();
    picker->onRemove.connect([weakScene, weakPicker] {
        if (const auto sc = weakScene.lock())
            sc->getToolbox().applyRecipe<T, R>(weakPicker, nullptr);
    });
    picker->onSelect.connect([weakScene, weakPicker](const std::shared_ptr<const R>& recipe) {
        if (const auto sc = weakScene.lock())
            sc->getToolbox().applyRecipe<T, R>(weakPicker, recipe);
    });
    openWindow(picker, picker->onCancel, {.size = gui::Layout2d{"80%", "80%"}});
}

template <class T, class R>
void Toolbox::applyRecipe(const std::weak_ptr<gui::Widget>& picker, const std::shared_ptr<const R>& recipe) {
    if (!keepValid<T>()) {
        removeLayerOf(picker);
        return;
    }
    // The picker stays open until a refund can start.
    if (!canStartRefund())
        return;
    removeLayerOf(picker);
    // A recipe one selected machine already runs changes no machine; a removal skips the machines without one.
    std::vector<ecs::entity> kept;
    Inventory refund;
    for (const ecs::entity e : m_selectedEntities) {
        const T& c = m_reg.get<T>(e);
        if (c.m_recipe == recipe && recipe)
            return;
        if (c.m_recipe == recipe)
            continue;
        kept.push_back(e);
        ToolboxRefunds::addContents(refund, c);
    }
    if (kept.empty() || !StorageWidgets::fitsOneRequest(refund))
        return;
    const std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(m_sc);
    if (!critical)
        return;
    setBuildModeGuiEnabled(false);
    // No owner: a reply after the land is closed must still log what the server accepted; the scene is held
    // weakly and the machines by their handles.
    LinkedRequests lr;
    lr.addAsyncTask(
        MapService::addAvailableItemsInCloudStorage(refund),
        [weakScene = m_sc.weak_from_this(), kept, recipe, refund, critical](const http::Response& r) {
            const std::shared_ptr<SceneBase> sc =
                acceptedRefundScene(r, weakScene, refund, machineRefusedText, *critical);
            if (!sc)
                return false;
            ecs::registry& reg = sc->getRegistry();
            for (const ecs::entity e : kept) {
                T* c = reg.valid(e) ? reg.try_get<T>(e) : nullptr;
                C_Sprite* sprite = reg.valid(e) ? reg.try_get<C_Sprite>(e) : nullptr;
                if (c == nullptr || sprite == nullptr) {
                    LOG_ERROR(logger, "A machine whose contents went to the cloud storage is gone");
                    continue;
                }
                const std::optional<QualityEnum> quality = qualityOf(reg, e);
                setRecipe(*c, *sprite, recipe, c->m_info ? c->m_info->getFactorSpeed(quality) : 1.f);
                if (c->m_widgetInfoWindow)
                    InfoWindowFn::populateGroup(*c, quality, c->m_widgetInfoWindow);
            }
            sc->cloudSaveLand();
            critical->release();
            return true;
        },
        200);
    GameClient::get()->request(lr);
}

template void Toolbox::openRecipePicker<C_RecipeProcessing>();
template void Toolbox::openRecipePicker<C_QualityImprover>();
template void Toolbox::openRecipePicker<C_Furnace>();

void Toolbox::openCustoPanel() {
    if (!keepValid<C_Customizable>())
        return;
    auto panel = CustomizationPanel::create(std::ref(m_sc), std::ref(m_reg), m_selectedEntities.front());
    openWindow(panel, panel->onClose, {.size = gui::Layout2d{"80%", "80%"}});
}

void Toolbox::inserterChangeItmd() {
    if (!keepValid<C_Inserter>())
        return;
    std::vector<ItemTypeMetaData> candidates;
    for (std::size_t i = 0; i < m_selectedEntities.size(); ++i) {
        const ecs::entity source = m_reg.get<C_Inserter>(m_selectedEntities[i]).m_enttInput;
        const std::vector<ItemTypeMetaData> items =
            m_reg.valid(source) ? Processing::getPossibleITMDOutput(m_reg, source) : std::vector<ItemTypeMetaData>{};
        candidates = i == 0 ? items : vecAlgo::vecAnd(candidates, items);
    }
    auto chooser = SelectItmdInserter::create(candidates);
    const std::weak_ptr<gui::Widget> weakChooser = chooser;
    chooser->onSelect.connect(
        [weakScene = m_sc.weak_from_this(), weakChooser](const std::optional<ItemTypeMetaData>& itmd) {
            if (const auto sc = weakScene.lock())
                sc->getToolbox().applyInserterItem(weakChooser, itmd);
        });
    openWindow(chooser, chooser->onClose, {.size = gui::Layout2d("70%, 90%")});
}

void Toolbox::applyInserterItem(const std::weak_ptr<gui::Widget>& chooser,
                                const std::optional<ItemTypeMetaData>& itmd) {
    if (!keepValid<C_Inserter>()) {
        removeLayerOf(chooser);
        return;
    }
    Inventory carried;
    for (const ecs::entity e : m_selectedEntities)
        if (const auto& item = m_reg.get<C_Inserter>(e).m_itmdTransmitting)
            carried.addItem(ItemStack(*item, 1));
    if (carried.getItemsWithoutConstraint().empty()) {
        removeLayerOf(chooser);
        for (const ecs::entity e : m_selectedEntities)
            Utils::changeItmd(m_reg.get<C_Inserter>(e), qualityOf(m_reg, e), itmd, m_sc.getPictures());
        m_sc.cloudSaveLand();
        return;
    }
    // The chooser stays open until a refund can start.
    if (!canStartRefund() || !StorageWidgets::fitsOneRequest(carried))
        return;
    removeLayerOf(chooser);
    const std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(m_sc);
    if (!critical)
        return;
    setBuildModeGuiEnabled(false);
    // No owner: a reply after the land is closed must still log what the server accepted; the scene is held
    // weakly and the inserters by their handles.
    LinkedRequests lr;
    lr.addAsyncTask(
        MapService::addAvailableItemsInCloudStorage(carried),
        [weakScene = m_sc.weak_from_this(), inserters = m_selectedEntities, itmd, carried,
         critical](const http::Response& r) {
            const std::shared_ptr<SceneBase> sc =
                acceptedRefundScene(r, weakScene, carried, insertersRefusedText, *critical);
            if (!sc)
                return false;
            ecs::registry& reg = sc->getRegistry();
            for (const ecs::entity e : inserters) {
                C_Inserter* c = reg.valid(e) ? reg.try_get<C_Inserter>(e) : nullptr;
                if (c == nullptr) {
                    LOG_ERROR(logger, "An inserter whose carried item went to the cloud storage is gone");
                    continue;
                }
                Utils::changeItmd(*c, qualityOf(reg, e), itmd, sc->getPictures());
            }
            sc->cloudSaveLand();
            critical->release();
            return true;
        },
        200);
    GameClient::get()->request(lr);
}

void Toolbox::askDestroy() {
    if (!keepValid<C_Destroyable>() || !canStartRefund())
        return;
    const std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(m_sc);
    if (!critical)
        return;
    const std::vector<ecs::entity> toRemove = ToolboxRefunds::entitiesToDestroy(m_reg, m_selectedEntities);
    const ToolboxRefunds::Refund refund = ToolboxRefunds::refundOf(m_reg, toRemove);

    auto list =
        InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::UNIQUE, gui::Layout2d("85%", 120));
    list->resynchro(list->easyConvertWithoutConstraint(refund.items, false));
    const std::weak_ptr<InventoryList> weakList = list;
    list->onSelectIndex.connect([weakList](std::uint64_t index) {
        if (const auto l = weakList.lock())
            l->removeDisplayed(static_cast<std::size_t>(index));
    });
    auto dialog = DialogWindowChoice::create(
        gui::String(tr("Are you sure to destroy these items ?\nYou will recover the following items\nClick on a "
                       "item to discard it")),
        {gui::String(tr("Yes")), gui::String(tr("No"))}, list, 1u);
    const std::weak_ptr<DialogWindowChoice> weakDialog = dialog;
    // Set from "Yes" to the refund's reply: the dialog is then answered by nothing.
    const auto waiting = std::make_shared<bool>(false);
    // The dialog holds the critical request until it is answered: the land stays paused under it.
    dialog->onChoice.connect([weakScene = m_sc.weak_from_this(), weakDialog, weakList, toRemove, slots = refund.slots,
                              critical, waiting](unsigned int index) {
        const std::shared_ptr<SceneBase> sc = weakScene.lock();
        const std::shared_ptr<DialogWindowChoice> dw = weakDialog.lock();
        if (!sc || !dw || *waiting || critical->isReleased())
            return;
        if (index != 0) {
            critical->release();
            GuiManager::get().removeLayer(dw);
            return;
        }
        BuildMode* buildMode = sc->getBuildMode();
        if (buildMode != nullptr && !buildMode->isGuiEnabled())
            return;
        const auto l = weakList.lock();
        const Inventory items = l ? l->getItems() : Inventory();
        // Too large for one request: the dialog stays for a smaller selection.
        if (!StorageWidgets::fitsOneRequest(items))
            return;
        dw->setEnabled(false);
        *waiting = true;
        if (buildMode != nullptr)
            buildMode->setGuiEnabled(false);
        // No owner: a reply after the land is closed must still log what the server accepted; the scene and
        // the dialog are held weakly, the entities by their handles.
        LinkedRequests lr;
        lr.addAsyncTask(
            MapService::addAvailableItemsInCloudStorage(items),
            [weakScene, weakDialog, toRemove, items, critical, waiting](const http::Response& r) {
                *waiting = false;
                const Reply::Acceptance done = Reply::accepted(r.text, MapService::kAddAvailableItemsInStorage);
                const std::shared_ptr<SceneBase> sc = weakScene.lock();
                if (!sc) {
                    if (done.ok())
                        LOG_ERROR(logger, "{} accepted after the land was closed: {}",
                                  MapService::kAddAvailableItemsInStorage, text(items));
                    return false;
                }
                const std::shared_ptr<DialogWindowChoice> dw = weakDialog.lock();
                if (dw)
                    dw->setEnabled(true);
                BuildMode* buildMode = sc->getBuildMode();
                if (buildMode != nullptr)
                    buildMode->setGuiEnabled(true);
                if (done.kind == Reply::Acceptance::Kind::Refused) {
                    Reply::toastRefusal(done.detail);
                    return false;
                }
                if (!done.ok())
                    return Reply::failInGame();
                for (const ecs::entity e : toRemove)
                    sc->destroyEntity(e);
                if (buildMode != nullptr) {
                    buildMode->fetchInventory();
                    buildMode->clearSelectedBuildings();
                }
                critical->release();
                if (dw)
                    GuiManager::get().removeLayer(dw);
                sc->cloudSaveLand();
                return true;
            },
            200);
        // The slot step's reply is not read: the server counts only the warehouses placed.
        lr.addAsyncTask([slots] { return MapService::addStorageSlot(-static_cast<int>(slots)); },
                        [](const http::Response&) { return true; }, 200);
        GameClient::get()->request(lr);
    });
    openWindow(dialog, dialog->onChoice, {.connectClose = false});
}

} // namespace Systems
