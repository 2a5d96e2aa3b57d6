/*
 * Builds the form on which a player offers one item stack at a unit price, with a column of saved
 * presets on the left. The chosen stack is kept as user data on the item tile, so the picker, a
 * preset and the constructor argument all set it through showStack, and the actions read it back
 * through chosenStack. Each new choice made on the page is followed by updatePriceLabels, which
 * asks the server for two reference prices and has the owner disabled meanwhile. Pages must come
 * from create, because the scope behind the picker and the selling request is set there and not in
 * the constructor.
 */
#include "Graphics/TGUI/Widget/Panel/Market/MakePublicOfferPanel.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Core/Success.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/StoragePicker.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <gui/EditBox.hpp>
#include <gui/Global.hpp>
#include <gui/Group.hpp>
#include <gui/Label.hpp>

#include <cmath>
#include <string>

namespace {

// The origin lies at the middle of the top edge, so a caller's x position of 50% centres the text
// whatever its translated length.
gui::Label::Ptr outlineLabel(const gui::String& text, unsigned int size) {
    auto label = gui::Label::create(text);
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    label->setTextSize(size);
    label->setOrigin(0.5f, 0.f);
    return label;
}

// Shared by the preset name and the price, so the 100 character limit holds for both; the default
// text is only a hint and is not returned as the box's content.
gui::EditBox::Ptr editBox(const gui::String& defaultText) {
    auto box = gui::EditBox::create();
    box->setRenderer(GuiManager::get().getTheme().getRenderer("EditBox"));
    box->setMaximumCharacters(100);
    box->setDefaultText(defaultText);
    return box;
}

} // namespace

// Widgets are added under names such as "itemVisu" and "editBoxPrice", by which the other methods
// find them again, so a renamed widget needs its lookups changed too. No request starts here: the
// object has no shared owner yet, and weak_from_this would give an empty reference.
MakePublicOfferPanel::MakePublicOfferPanel(std::reference_wrapper<MarketPlace> market,
                                           const std::optional<ItemStack>& isAlreadySet, const char* typeName,
                                           bool initRenderer)
    : CloseableGroup(typeName, initRenderer), m_market(market) {
    const gui::Layout m("2%");
    const unsigned int t = gui::getGlobalTextSize();
    const float tf = static_cast<float>(t);

    auto presets = gui::Group::create({"20%", "100%"});
    add(presets, "");

    // The floor keeps the size whole: a global text size of 13 gives 19.5 and so 19.
    auto presetsTitle = outlineLabel(tr("Presets"), static_cast<unsigned int>(std::floor(1.5f * tf)));
    presetsTitle->setPosition({"50%", m});
    presets->add(presetsTitle, "");

    auto list = MyScrollablePanel::create();
    list->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanel"));
    list->setPosition({0, gui::bindBottom(presetsTitle)});
    // The title's bottom cancels out, so the list ends at 90% - 3 * 2% = 84% of the height. The
    // name box then runs from 86% to 94%.
    list->setSize({"100%", gui::Layout("90%") - m * 3 - gui::bindBottom(presetsTitle)});
    presets->add(list, "spPresets");

    auto presetName = editBox(tr("Name"));
    presetName->setPosition({m, gui::bindBottom(list) + m});
    presetName->setSize({"70%", "8%"});
    presets->add(presetName, "editBoxPreset");

    auto addPreset = ComboButton::create(true, TextureGUIEnum::ADD_BTN, 0.07f, {0, 0});
    addPreset->setOrigin(0.f, 0.5f);
    addPreset->setPosition(
        {gui::bindRight(presetName) + m, gui::bindTop(presetName) + gui::bindHeight(presetName) * 0.5f});
    // The width follows the button's own height, which keeps it square at any window shape.
    addPreset->setSize({gui::bindHeight(*addPreset), "8%"});
    // The list is rebuilt after a rejected save as well; it then shows the stored presets again.
    addPreset->onClick.connect([this] {
        callbackSavePreset();
        loadPresets();
    });
    presets->add(addPreset, "btnAddPreset");

    // This group spans the whole page, so the 50% positions below centre on the page and not on
    // the space beside the presets.
    auto offer = gui::Group::create({"100%", "100%"});
    add(offer, "");

    auto title = outlineLabel(tr("Make a public offer"), 2 * t);
    title->setPosition({"50%", m});
    offer->add(title, "");

    auto select = ComboButton::create(gui::String(tr("Select item")));
    select->setOrigin(0.5f, 0.f);
    select->setPosition({"50%", gui::bindBottom(title) + m});
    select->setSize({"25%", tf * 2.f});
    select->onClick.connect([this] { openPicker(); });
    offer->add(select, "");

    auto tile = PictureTextWidget::create(PictureText());
    tile->setOrigin(0.5f, 0.f);
    tile->setPosition({"50%", gui::bindBottom(select) + m});
    // Height is 20% of the page and width is bound to it, so the tile stays square.
    tile->setSize({gui::bindHeight(*tile), "20%"});
    offer->add(tile, "itemVisu");

    // With no price known yet, this is the same text that an answer without a lowest price gives
    // later.
    auto lowest = gui::Label::create(MarketRules::lowestPriceText(std::nullopt));
    lowest->setOrigin(0.5f, 0.f);
    lowest->setPosition({"50%", gui::bindBottom(tile) + m});
    offer->add(lowest, "labelLowestPrice");

    auto autoPrice = gui::Label::create(tr("Current total sell price on auto market") + ": " + tr("None"));
    autoPrice->setOrigin(0.5f, 0.f);
    autoPrice->setPosition({"50%", gui::bindBottom(lowest) + m});
    offer->add(autoPrice, "labelAutoMarketPrice");

    auto price = editBox(tr("Unit price"));
    // The validator limits what can be typed, but the box starts empty, so both actions still
    // check the text before reading a number from it.
    price->setInputValidator(gui::EditBox::Validator::UInt);
    price->setOrigin(0.5f, 0.f);
    price->setPosition({"50%", gui::bindBottom(autoPrice) + m});
    price->setSize({"20%", tf * 2.f});
    offer->add(price, "editBoxPrice");

    auto put = ComboButton::create(gui::String(tr("Put on market")));
    put->setOrigin(0.5f, 0.f);
    put->setPosition({"50%", gui::bindBottom(price) + m * 3});
    put->setSize({"25%", tf * 3.f});
    put->onClick.connect([this] { callbackPutOnMarket(); });
    offer->add(put, "");

    // Needs the tile added above. Only the tile is filled here; create asks for the matching
    // prices once the page is owned.
    if (isAlreadySet)
        showStack(*isAlreadySet);
    loadPresets();
}

MakePublicOfferPanel::~MakePublicOfferPanel() = default;

// Finishes what the constructor can't do: the scope needs the shared page, and the first price
// request needs weak_from_this to work.
MakePublicOfferPanel::Ptr MakePublicOfferPanel::create(std::reference_wrapper<MarketPlace> market,
                                                       const std::optional<ItemStack>& isAlreadySet) {
    auto page = std::make_shared<MakePublicOfferPanel>(market, isAlreadySet);
    // Busy is told the owner, which enables and disables the market window.
    MakePublicOfferPanel* raw = page.get();
    // The marker holds a raw pointer because a shared one, kept inside the page's own scope, would
    // keep the page alive for good. Its value is inverted: busy true is emitted as enabled false.
    page->m_scope = std::make_unique<WindowScope>(
        page, page->onClose, std::weak_ptr<const void>{},
        WindowScope::BusyStyle{.disable = false, .marker = [raw](bool busy) { raw->onAskEnabled.emit(raw, !busy); }});
    // Does nothing if the page was opened without a stack.
    page->updatePriceLabels();
    return page;
}

// Lets onAskEnabled be found by name, ignoring case; other names go on to the base class.
gui::Signal& MakePublicOfferPanel::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onAskEnabled.getName()))
        return onAskEnabled;
    return CloseableGroup::getSignal(signalName);
}

// Empty until a stack has been shown. The type asked for here must match the one showStack stores,
// as the user data is typed.
std::optional<ItemStack> MakePublicOfferPanel::chosenStack() const {
    const auto tile = get<PictureTextWidget>("itemVisu");
    if (!tile || !tile->hasUserData())
        return std::nullopt;
    return tile->getUserData<ItemStack>();
}

// Sets data and picture together so that the stack offered is the stack seen. The price labels are
// left alone and still describe the former stack until updatePriceLabels has its replies.
void MakePublicOfferPanel::showStack(const ItemStack& stack) {
    const auto tile = get<PictureTextWidget>("itemVisu");
    tile->setUserData(stack);
    tile->setPictureText(PictureText::fromItemStack(stack, false));
}

// The picker gets StoragePicker::isSalable as its filter and lets the player choose an amount.
void MakePublicOfferPanel::openPicker() {
    const auto picker = StorageWidgets::openPicker(*m_scope, WindowKind::ItemPicker, QM_TEXT_ID("Select an item"),
                                                   {.choosingAmount = true}, StoragePicker::isSalable);
    // The picker is the page's child: its confirm runs on a living page.
    picker->onConfirm.connect([this](const ItemStack& chosen) {
        // The stack must be shown first, because updatePriceLabels reads it back from the tile.
        showStack(chosen);
        updatePriceLabels();
    });
}

// Queues the money, the lowest public price and the auto market price in one linked request. The
// public price is asked for the item's metadata alone, the auto price for the whole stack with its
// amount.
void MakePublicOfferPanel::updatePriceLabels() {
    const std::optional<ItemStack> stack = chosenStack();
    if (!stack)
        return;
    // Comes after the empty check, since a return past this point without a request would leave
    // the owner disabled.
    onAskEnabled.emit(this, false);

    LinkedRequests lr;
    // The callbacks below use the page through a plain this, so the request is given a weak
    // reference to its owner.
    lr.setOwner(weak_from_this());
    m_market.get().asyncFetchMoney(lr);
    lr.addAsyncTask(
        MarketService::getLowestPublicMarketPrice(stack->getITMD()),
        [this](const http::Response& r) {
            const Reply::Body body = Reply::classify(r.text);
            std::optional<std::uint64_t> lowest;
            const bool refused = body.kind == Reply::Kind::Refusal;
            // A refusal is tested first and skips the reader. The guard reports a body the reader
            // can't use, so both cases share one exit but show different messages.
            if (refused || !Reply::guard(MarketService::kGetLowestPublicMarketPrice,
                                         [&] { lowest = MarketRules::readLowestPrice(body); })) {
                // Only the failing exit enables the owner here; after a success the next callback
                // does it.
                onAskEnabled.emit(this, true);
                if (refused)
                    Reply::toastRefusal(body.detail, "Error in getting lowest item price");
                else
                    Reply::toastError(tr("Error in getting lowest item price"));
                return false;
            }
            // An empty value is a valid answer and gets its own text from lowestPriceText.
            get<gui::Label>("labelLowestPrice")->setText(MarketRules::lowestPriceText(lowest));
            return true;
        },
        200);
    lr.addAsyncTask(
        MarketService::getAutoMarketPrice(Inventory({*stack}, std::nullopt)),
        [this](const http::Response& r) {
            // Done before the reply is looked at, so that the refusal, the unreadable body and the
            // success all enable the owner.
            onAskEnabled.emit(this, true);
            const Reply::Body body = Reply::classify(r.text);
            if (body.kind == Reply::Kind::Refusal) {
                Reply::toastRefusal(body.detail, "Error in getting item prices");
                return false;
            }
            std::uint64_t price = 0;
            if (!Reply::guard(MarketService::kGetAutoMarketPrice, [&] { price = MarketRules::readAutoPrice(body); })) {
                Reply::toastError(tr("Error in getting item prices"));
                return false;
            }
            get<gui::Label>("labelAutoMarketPrice")
                ->setText(tr("Current total sell price on auto market") + ": " + std::to_string(price));
            return true;
        },
        200);
    GameClient::get()->request(lr);
}

// Rebuilds all rows from the settings. Each row keeps its index and a copy of its JSON, which
// together let a later click be checked against the list as it is then.
void MakePublicOfferPanel::loadPresets() {
    const auto list = get<MyScrollablePanel>("spPresets");
    list->removeAllWidgets();
    const gui::Layout m("2%");
    const nlohmann::json& presets = Settings::get().getPresetsMarketOffer();
    ComboButton::Ptr previous;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        // Must be a copy: the click handlers outlive this loop, and the settings' array can change
        // under a reference.
        const nlohmann::json copy = presets[i];
        // A label is shown for an entry that can't be read too, so it can still be removed.
        auto row = ComboButton::create(gui::String(MarketRules::readPreset(copy).label));
        row->setSize({"84%", "10%"});
        // The first row sits at the margin, each later one a margin below the row before it.
        row->setPosition({m, previous ? gui::bindBottom(previous) + m : m});
        row->onClick.connect([this, i, copy] { applyPreset(i, copy); });
        list->add(row, "btnPreset");

        auto remove = ComboButton::create(true, TextureGUIEnum::REMOVE_BTN, 0.07f, {0, 0});
        remove->setOrigin(0.f, 0.5f);
        // Across the row this gives 2% + 84% + 2% + 10% = 98%. The height follows the width, which
        // keeps the button square.
        remove->setSize({"10%", gui::bindWidth(*remove)});
        remove->setPosition({gui::bindRight(row) + m, gui::bindTop(row) + gui::bindHeight(row) * 0.5f});
        remove->onClick.connect([this, i, copy] { removePreset(i, copy); });
        list->add(remove, "btnRemovePreset");
        previous = row;
    }
}

// A row that no longer matches the settings is not applied; the list is refreshed and the player
// chooses again.
void MakePublicOfferPanel::applyPreset(std::size_t index, const nlohmann::json& copy) {
    if (!MarketRules::rowIsCurrent(Settings::get().getPresetsMarketOffer(), index, copy)) {
        loadPresets();
        return;
    }
    const MarketRules::PresetRow row = MarketRules::readPreset(copy);
    if (!row.preset) {
        Reply::toastError(tr("This preset can't be read"));
        return;
    }
    // The stack goes in before the prices are asked for, and the preset's own price replaces
    // whatever was typed.
    showStack(row.preset->item);
    get<gui::EditBox>("editBoxPrice")->setText(std::to_string(row.preset->price));
    updatePriceLabels();
}

// Removal goes by index, so a stale row could hit a neighbour: if the first of two presets is
// gone, index 0 names the former second one. The comparison with the copy prevents this, and the
// list is reloaded either way.
void MakePublicOfferPanel::removePreset(std::size_t index, const nlohmann::json& copy) {
    if (MarketRules::rowIsCurrent(Settings::get().getPresetsMarketOffer(), index, copy))
        Settings::get().removePresetMarketOffer(static_cast<unsigned int>(index));
    loadPresets();
}

void MakePublicOfferPanel::callbackSavePreset() {
    const std::optional<ItemStack> stack = chosenStack();
    const gui::String name = get<gui::EditBox>("editBoxPreset")->getText();
    const gui::String priceText = get<gui::EditBox>("editBoxPrice")->getText();
    // The fault is a text id, translated only for display. Past this check the stack is
    // dereferenced and the price read without further tests.
    if (const auto fault = MarketRules::savePresetFault(stack.has_value(), name, priceText)) {
        Reply::toastError(tr(*fault));
        return;
    }
    Settings::get().savePresetMarketOffer(
        MarketRules::presetJson(name.toStdString(), *stack, MarketRules::readPrice(priceText)));
}

// Checks the input on the page, then sends the offer as an action through the scope.
void MakePublicOfferPanel::callbackPutOnMarket() {
    const std::optional<ItemStack> stack = chosenStack();
    const gui::String priceText = get<gui::EditBox>("editBoxPrice")->getText();
    if (const auto fault = MarketRules::putOnMarketFault(stack.has_value(), priceText)) {
        Reply::toastError(tr(*fault));
        return;
    }
    // Read once and copied into the request, so later typing doesn't alter the offer under way.
    const std::uint64_t price = MarketRules::readPrice(priceText);
    // An action: the offer the server made reports its success, the tutorial's step and the announce even once the
    // page is gone.
    m_scope->ask<std::optional<std::string>>(
        {.route = MarketService::kPutOnMarket,
         .send =
             [stack = *stack, price, coo = m_market.get().m_sc.get().getCooWorldMap()] {
                 // Stack, price and the current map's coordinates were all captured at the click;
                 // nothing is looked up again when this runs.
                 return MarketService::putOnMarket(stack, price, coo);
             },
         .read = MarketRules::readPutOnMarket,
         // The owner replaces this page: nothing of it is touched after.
         .done = [this](std::optional<std::string>&) { onClose.emit(this); },
         .failureText = QM_TEXT_ID("You can't sell these items"),
         .effects =
             [](std::optional<std::string>& success) {
                 // The reply may carry no success text. The tutorial step and the announce follow
                 // in both cases.
                 if (success)
                     Success::get().receiveSuccess(*success);
                 Tutorial::get().receiveAction(TutorialAction::ItemsSold);
                 if (I_ClientHost* host = GameClient::get()->getApplication())
                     host->broadcastAnnounce(tr("Offer created"));
             },
         .action = true});
}
