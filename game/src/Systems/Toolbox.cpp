/*
 * Builds the bar of buttons and the name shown for the selected entities, and runs the actions
 * behind them: set a recipe or an inserter's item, customize, destroy. selectEntities replaces the
 * previous bar, and each action first drops the entities that died or lost the needed component,
 * then opens its window in the bar's WindowScope. Actions that give items back check
 * canStartRefund, hold a CriticalRequest, send the items through StorageWidgets::askAddition and
 * change the entities only in its callback. Those callbacks work from the scene they receive and
 * from stored entity handles, because the selection may have changed by then.
 */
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
#include "Graphics/WindowScope.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Scenes/CriticalRequest.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/BuildMode.hpp"
#include "Systems/InfoWindowFn.hpp"
#include "Systems/Processing.hpp"
#include "Systems/ToolboxRefunds.hpp"
#include "Utils/Assert.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"
#include "Utils/vectorUtils.hpp"

#include <gui/Global.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Systems {

namespace {

// The recipe type of each machine component.
template <class T> struct MachineOf;
// The global Recipe needs its leading colons, since the alias being declared has the same name. A
// machine type without a specialization here does not compile in openRecipePicker.
template <> struct MachineOf<C_RecipeProcessing> { using Recipe = ::Recipe; };
template <> struct MachineOf<C_QualityImprover> { using Recipe = QualityRecipe; };
template <> struct MachineOf<C_Furnace> { using Recipe = FurnaceRecipe; };

constexpr const char* machineRefusedText = QM_TEXT_ID("Couldn't get back items from the machine");
constexpr const char* insertersRefusedText = QM_TEXT_ID("Couldn't get back the items carried by the inserters");

// A bar, a window of its own: it closes when the selection changes, taking with it the windows it opened.
class ToolboxBar : public gui::Group {
public:
    explicit ToolboxBar(SceneBase& scene) : gui::Group("Group", true), m_scene(scene.weak_from_this()) {}

    gui::Signal onClose{"onClose"};
    // Set by selectEntities right after construction, because it needs the shared pointer to this
    // bar; busy() and Toolbox::scope() dereference it without a check.
    std::unique_ptr<WindowScope> scope;
    // The destroy dialog: off while its refund runs.
    std::weak_ptr<gui::Widget> confirm;

    // While a refund runs, the build mode's GUI and the destroy dialog are off. A closed bar leaves them as they
    // are: the destroy that closed it handed the build mode over to its storage fetch.
    void busy(bool on) {
        const std::shared_ptr<SceneBase> sc = m_scene.lock();
        if (!sc || scope->closed())
            return;
        // canStartRefund and answerDestroy read this same state, so switching it off also keeps
        // another refund from starting in build mode.
        if (BuildMode* buildMode = sc->getBuildMode())
            buildMode->setGuiEnabled(!on);
        if (const gui::Widget::Ptr dialog = confirm.lock())
            dialog->setEnabled(!on);
    }

private:
    std::weak_ptr<SceneBase> m_scene;
};

// The cast is unchecked and relies on selectEntities storing a ToolboxBar in m_groupToolbox.
ToolboxBar& barOf(gui::Group& bar) {
    return static_cast<ToolboxBar&>(bar);
}

// The slot step of a destroy. Its reply is not read: the server counts only the warehouses placed.
void removeStorageSlots(std::uint32_t slots) {
    LinkedRequests lr;
    // Converted to int before the minus sign: negating the unsigned value 3 would wrap to
    // 4294967293 instead of giving -3.
    lr.addAsyncTask([slots] { return MapService::addStorageSlot(-static_cast<int>(slots)); },
                    [](const http::Response&) { return true; }, 200);
    GameClient::get()->request(lr);
}

} // namespace

// State of one destroy, shared by the dialog's handler and the refund's callback, so that it
// outlives whichever ends first.
struct Toolbox::Destroy {
    // Fixed when the dialog opens, so the entities destroyed are those the refund was computed
    // from, whatever is selected later.
    std::vector<ecs::entity> toRemove;
    std::uint32_t slots = 0;
    // Held until the dialog is answered: the land stays paused under it.
    std::shared_ptr<CriticalRequest> critical;
    // The dialog's refund list; the dialog owns it.
    InventoryList* list = nullptr;
};

Toolbox::Toolbox(SceneBase& scene, ecs::registry& reg) : m_sc(scene), m_reg(reg) {}

// The handlers of the bar and its windows capture this toolbox, so they are closed before it goes.
Toolbox::~Toolbox() {
    deselect();
}

// Starts from a clean state, keeps the entities that still exist, adds the buttons that suit all
// of them, then opens the bar and lays it out. An empty list still opens a bar, without buttons.
void Toolbox::selectEntities(const std::vector<ecs::entity>& entities, bool buildmode) {
    deselect();
    auto bar = std::make_shared<ToolboxBar>(m_sc);
    bar->setSize({"100%", "100%"});
    // The marker captures a plain pointer because the bar owns the scope: a shared pointer here
    // would form a cycle and keep the bar alive for good.
    bar->scope = std::make_unique<WindowScope>(
        bar, bar->onClose, std::weak_ptr<const void>{},
        WindowScope::BusyStyle{.disable = false, .marker = [b = bar.get()](bool busy) { b->busy(busy); }});
    m_groupToolbox = bar;
    for (const ecs::entity e : entities)
        if (m_sc.getRegistry().valid(e))
            m_selectedEntities.push_back(e);
    const bool visiting = m_sc.isVisiting();

    // The emptiness test matters: all_of is true for an empty range, which would offer every
    // button for no entity.
    const auto haveAll = [this]<class T>() {
        return !m_selectedEntities.empty() && std::all_of(m_selectedEntities.begin(), m_selectedEntities.end(),
                                                          [this](ecs::entity e) { return m_reg.all_of<T>(e); });
    };
    // The origin at the middle of the button is what updatePos counts on when it places centres,
    // and it places only the widgets listed in m_positionedWidgets.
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
    // On a visit no action is offered; the name label below can still appear.
    if (!visiting) {
        // T appears in no parameter of the lambda, so it cannot be deduced and the call operator
        // is named explicitly. The same holds for the tests below.
        if (haveAll.template operator()<C_RecipeProcessing>())
            add(textButton("Set recipe", TextureGUIEnum::CONFIGURE), &Toolbox::openRecipePicker<C_RecipeProcessing>);
        if (haveAll.template operator()<C_QualityImprover>())
            add(textButton("Set recipe", TextureGUIEnum::CONFIGURE), &Toolbox::openRecipePicker<C_QualityImprover>);
        if (haveAll.template operator()<C_Furnace>())
            add(textButton("Set recipe", TextureGUIEnum::CONFIGURE), &Toolbox::openRecipePicker<C_Furnace>);
        // The panel edits one entity, so a larger selection does not get this button.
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
            // The origin is at the bottom centre, so updatePos gives the place of the label's
            // lower edge, just above the buttons.
            m_labelEnttName->setOrigin(0.5f, 1.f);
            m_groupToolbox->add(m_labelEnttName);
        }
    }
    // Not modal and not see-only: the land stays visible, sharp and clickable around the buttons.
    openWindow(m_groupToolbox, bar->onClose, {.centred = false, .modal = false, .blur = false, .seeOnly = false});
    // Comes last because positions are computed from the bar's actual size, given as a percentage,
    // and from the widgets added above.
    updatePos(buildmode);
}

// May be called with nothing selected: the null m_groupToolbox skips the signal and the rest
// clears empty state.
void Toolbox::deselect() {
    // Its children close first, then its layer goes.
    if (m_groupToolbox)
        barOf(*m_groupToolbox).onClose.emit(m_groupToolbox.get());
    m_groupToolbox.reset();
    m_selectedEntities.clear();
    m_positionedWidgets.clear();
    m_labelEnttName.reset();
}

// Acts on the widgets inside the bar and not on the bar itself; without a selection it does
// nothing.
void Toolbox::setEnabled(bool enabled) {
    if (!m_groupToolbox)
        return;
    for (const gui::Widget::Ptr& widget : m_groupToolbox->getWidgets())
        widget->setEnabled(enabled);
}

// Lays the buttons out in a column at the left in build mode, otherwise in a row at the bottom. It
// reads the current sizes, so it can be called again after the window or the mode changes.
void Toolbox::updatePos(bool buildmode) {
    if (!m_groupToolbox)
        return;
    const float width = m_groupToolbox->getSize().x;
    const float height = m_groupToolbox->getSize().y;
    const auto n = static_cast<float>(m_positionedWidgets.size());
    if (buildmode) {
        // With a height of 1000 and two buttons of 180 by 180, the gap is 30 and the total 420, so
        // y starts at 290 and the centres fall at 380 and 590, with x at 120.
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
    // The test for zero buttons avoids counting a gap of minus one. With a bar of 2000 by 1000 and
    // two buttons of 180 by 180, the gap is 60 and the total 420: x starts at 790, the centres are
    // at 880 and 1120, and the label's lower edge is at 760.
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

// Shrinks the selection itself, not a copy, to the entities that still exist and have all the
// listed components. Validity is tested first so that no component is asked of a dead handle.
// Returns false when nothing is left to act on.
template <class... Ts> bool Toolbox::keepValid() {
    std::erase_if(m_selectedEntities,
                  [this](ecs::entity e) { return !m_reg.valid(e) || !(m_reg.all_of<Ts>(e) && ...); });
    return !m_selectedEntities.empty();
}

// Refuses while another critical request is pending, or while the build mode's GUI is off, as it
// is during a refund.
bool Toolbox::canStartRefund() const {
    if (m_sc.hasPendingCriticalRequest())
        return false;
    const BuildMode* buildMode = m_sc.getBuildMode();
    return buildMode == nullptr || buildMode->isGuiEnabled();
}

// Requires a bar, so callers make sure that something is selected.
WindowScope& Toolbox::scope() {
    QM_ASSERT(m_groupToolbox);
    return *barOf(*m_groupToolbox).scope;
}

// Does nothing once the bar is gone, as its windows closed with it.
void Toolbox::close(gui::Widget& child) {
    if (m_groupToolbox)
        scope().close(child.shared_from_this());
}

// Offers only the recipes that every selected machine can run: with {A, B, C} and {B, C, D} the
// picker shows B and C. A machine without info counts as having no recipes, which empties the
// list.
template <class T> void Toolbox::openRecipePicker() {
    using R = typename MachineOf<T>::Recipe;
    if (!keepValid<T>())
        return;
    std::vector<std::shared_ptr<const R>> candidates;
    for (std::size_t i = 0; i < m_selectedEntities.size(); ++i) {
        const auto& info = m_reg.get<T>(m_selectedEntities[i]).m_info;
        const std::vector<std::shared_ptr<const R>> recipes =
            info ? info->getAvailableRecipes() : std::vector<std::shared_ptr<const R>>{};
        // The first machine's list is taken as it is, because intersecting it with the still empty
        // candidates would give nothing.
        candidates = i == 0 ? recipes : vecAlgo::vecAnd(candidates, recipes);
    }
    auto picker = RecipePicker<R>::create(candidates);
    // The picker closes with the bar, so before the toolbox goes: its handlers reach a living toolbox.
    picker->onRemove.connect([this, p = picker.get()] { applyRecipe<T, R>(*p, nullptr); });
    picker->onSelect.connect(
        [this, p = picker.get()](const std::shared_ptr<const R>& recipe) { applyRecipe<T, R>(*p, recipe); });
    scope().open(picker, WindowKind::ChoosingPicker);
}

// A null recipe means removal. The contents of the machines that will change are gathered first,
// and the recipe is set only when the addition to the storage calls back.
template <class T, class R> void Toolbox::applyRecipe(gui::Widget& picker, const std::shared_ptr<const R>& recipe) {
    if (!keepValid<T>()) {
        close(picker);
        return;
    }
    // The picker stays open until a refund can start.
    if (!canStartRefund())
        return;
    close(picker);
    // A recipe one selected machine already runs changes no machine; a removal skips the machines without one.
    std::vector<ecs::entity> kept;
    Inventory refund;
    for (const ecs::entity e : m_selectedEntities) {
        const T& c = m_reg.get<T>(e);
        if (c.m_recipe == recipe && recipe)
            return;
        // Only a removal can get here with equal values, since an equal recipe has already
        // returned above.
        if (c.m_recipe == recipe)
            continue;
        kept.push_back(e);
        ToolboxRefunds::addContents(refund, c);
    }
    // Checked before the critical request is taken, so leaving here has nothing to release.
    if (kept.empty() || !StorageWidgets::fitsOneRequest(refund))
        return;
    // Taken in the same call that counted the contents, so that they cannot change between the
    // count and the callback.
    const std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(m_sc);
    if (!critical)
        return;
    // The machines are held by their handles.
    StorageWidgets::askAddition(scope(), m_sc, refund, machineRefusedText, [kept, recipe, critical](SceneBase& sc) {
        // Uses the scene passed in and the captured values, never this toolbox, which may be gone
        // when the reply arrives.
        ecs::registry& reg = sc.getRegistry();
        for (const ecs::entity e : kept) {
            // The handles are checked again because time has passed since the click. A missing
            // machine is logged and skipped, and the others still get their recipe.
            T* c = reg.valid(e) ? reg.try_get<T>(e) : nullptr;
            C_Sprite* sprite = reg.valid(e) ? reg.try_get<C_Sprite>(e) : nullptr;
            if (c == nullptr || sprite == nullptr) {
                LOG_ERROR(logger, "A machine whose contents went to the cloud storage is gone");
                continue;
            }
            const std::optional<QualityEnum> quality = qualityOf(reg, e);
            setRecipe(*c, *sprite, recipe, c->m_info ? c->m_info->getFactorSpeed(quality) : 1.f);
            // An info window open on the machine shows the former recipe until it is filled again.
            if (c->m_widgetInfoWindow)
                InfoWindowFn::populateGroup(*c, quality, c->m_widgetInfoWindow);
        }
        // Saved once, after all the machines have changed, so the saved land agrees with the items
        // already added to the storage.
        sc.cloudSaveLand();
        critical->release();
    });
}

// Another kind of machine needs a MachineOf specialization, a button in selectEntities and a line
// here.
template void Toolbox::openRecipePicker<C_RecipeProcessing>();
template void Toolbox::openRecipePicker<C_QualityImprover>();
template void Toolbox::openRecipePicker<C_Furnace>();

void Toolbox::openCustoPanel() {
    if (!keepValid<C_Customizable>())
        return;
    scope().open(CustomizationPanel::create(std::ref(m_sc), std::ref(m_reg), m_selectedEntities.front()),
                 WindowKind::EntityPanel);
}

// Offers the items that the sources of all the selected inserters can output. One inserter whose
// source no longer exists contributes an empty list, so nothing common remains.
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
    // The chooser closes with the bar, so before the toolbox goes.
    chooser->onSelect.connect(
        [this, c = chooser.get()](const std::optional<ItemTypeMetaData>& itmd) { applyInserterItem(*c, itmd); });
    scope().open(chooser, WindowKind::ChoosingChooser);
}

// An empty itmd is passed on to changeItmd like any other choice. Inserters carrying nothing
// change at once; otherwise the carried items are returned first.
void Toolbox::applyInserterItem(gui::Widget& chooser, const std::optional<ItemTypeMetaData>& itmd) {
    if (!keepValid<C_Inserter>()) {
        close(chooser);
        return;
    }
    // Each loaded inserter adds one item: three inserters, two of them carrying the same type,
    // give two of it.
    Inventory carried;
    for (const ecs::entity e : m_selectedEntities)
        if (const auto& item = m_reg.get<C_Inserter>(e).m_itmdTransmitting)
            carried.addItem(ItemStack(*item, 1));
    // Nothing to return means no request to wait for, so neither canStartRefund nor a
    // CriticalRequest is needed on this path.
    if (carried.getItemsWithoutConstraint().empty()) {
        close(chooser);
        for (const ecs::entity e : m_selectedEntities)
            Utils::changeItmd(m_reg.get<C_Inserter>(e), qualityOf(m_reg, e), itmd, m_sc.getPictures());
        m_sc.cloudSaveLand();
        return;
    }
    // The chooser stays open until a refund can start.
    if (!canStartRefund() || !StorageWidgets::fitsOneRequest(carried))
        return;
    close(chooser);
    const std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(m_sc);
    if (!critical)
        return;
    // The inserters are held by their handles.
    StorageWidgets::askAddition(
        scope(), m_sc, carried, insertersRefusedText, [inserters = m_selectedEntities, itmd, critical](SceneBase& sc) {
            // Works on the copy of the selection made at the click, since m_selectedEntities may
            // hold other entities by now.
            ecs::registry& reg = sc.getRegistry();
            for (const ecs::entity e : inserters) {
                C_Inserter* c = reg.valid(e) ? reg.try_get<C_Inserter>(e) : nullptr;
                if (c == nullptr) {
                    LOG_ERROR(logger, "An inserter whose carried item went to the cloud storage is gone");
                    continue;
                }
                Utils::changeItmd(*c, qualityOf(reg, e), itmd, sc.getPictures());
            }
            sc.cloudSaveLand();
            critical->release();
        });
}

// Computes what would be destroyed and returned, then lets the player trim the returned items in a
// dialog. Nothing is destroyed here; answerDestroy does that.
void Toolbox::askDestroy() {
    if (!keepValid<C_Destroyable>() || !canStartRefund())
        return;
    auto destroy = std::make_shared<Destroy>();
    // Taken before the contents are counted and kept while the dialog is open, so the list shown
    // stays true until the answer.
    destroy->critical = CriticalRequest::take(m_sc);
    if (!destroy->critical)
        return;
    // The refund is computed from this list and not from the selection, so both must come from the
    // same call.
    destroy->toRemove = ToolboxRefunds::entitiesToDestroy(m_reg, m_selectedEntities);
    const ToolboxRefunds::Refund refund = ToolboxRefunds::refundOf(m_reg, destroy->toRemove);
    destroy->slots = refund.slots;

    auto list =
        InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::UNIQUE, gui::Layout2d("85%", 120));
    list->resynchro(list->easyConvertWithoutConstraint(refund.items, false));
    // A click discards its tile, and a double click one tile only.
    list->setDoubleClickAsOneClick(true);
    // The list's own signal holds a plain pointer to it, as a shared one would keep the list alive
    // through itself.
    list->onSelectIndex.connect(
        [l = list.get()](std::uint64_t index) { l->removeDisplayed(static_cast<std::size_t>(index)); });
    destroy->list = list.get();
    // The order of the choices matters: answerDestroy takes index 0 as Yes and any other index as
    // a refusal.
    auto dialog = DialogWindowChoice::create(
        gui::String(tr("Are you sure to destroy these items ?\nYou will recover the following items\nClick on a "
                       "item to discard it")),
        {gui::String(tr("Yes")), gui::String(tr("No"))}, list, 1u);
    // The dialog closes with the bar, so before the toolbox goes.
    dialog->onChoice.connect(
        [this, d = dialog.get(), destroy](unsigned int index) { answerDestroy(*d, index, destroy); });
    // Stored before the dialog opens, so that busy() can switch it off as soon as a refund starts.
    barOf(*m_groupToolbox).confirm = dialog;
    scope().open(dialog, WindowKind::ConfirmDialog);
}

void Toolbox::answerDestroy(gui::Widget& dialog, unsigned int index, const std::shared_ptr<const Destroy>& destroy) {
    // Answered again while its refund runs: nothing.
    if (!m_groupToolbox || destroy->critical->isReleased() || scope().busy())
        return;
    // Released before closing, so that an answer raised by the closing itself stops at the check
    // above.
    if (index != 0) {
        destroy->critical->release();
        close(dialog);
        return;
    }
    // canStartRefund does not fit here, because the request held by this very dialog would count
    // as pending. Only the build mode half of its test is repeated.
    const BuildMode* buildMode = m_sc.getBuildMode();
    if (buildMode != nullptr && !buildMode->isGuiEnabled())
        return;
    // Read at the answer and not when the dialog opened, so discarded tiles are left out. The
    // entities in toRemove go all the same.
    const Inventory items = destroy->list->getItems();
    // Too large for one request: the dialog stays for a smaller selection.
    if (!StorageWidgets::fitsOneRequest(items))
        return;
    // Refused, the dialog stays over the paused land for another answer.
    StorageWidgets::askAddition(
        scope(), m_sc, items, nullptr,
        [destroy](SceneBase& sc) {
            // Runs only once the items have been added, so a refused request leaves the buildings
            // standing.
            for (const ecs::entity e : destroy->toRemove)
                sc.destroyEntity(e);
            if (BuildMode* mode = sc.getBuildMode()) {
                // The storage has just gained the returned items, so the build mode fetches its
                // inventory again.
                mode->fetchInventory();
                mode->clearSelectedBuildings();
            }
            destroy->critical->release();
            sc.cloudSaveLand();
            // Comes after the buildings are gone, since the server's count follows the warehouses
            // still placed.
            removeStorageSlots(destroy->slots);
        },
        [this, weak = dialog.weak_from_this()] {
            // The dialog is held weakly because it may have closed with the bar in the meantime.
            if (const gui::Widget::Ptr d = weak.lock())
                close(*d);
        });
}

} // namespace Systems
