/*
 * Shows one market offer, either to a player who may buy it or to its seller, who may change or
 * withdraw it. Once created, the panel asks for the player's money, then for the offer, and builds
 * the view that fits from the reply. Handlers find the widgets by name when they run, so a view
 * can be thrown away and rebuilt under them. Requests and child windows go through m_scope, which
 * has to exist before the first load. A purchase answered with a changed offer rebuilds the buying
 * view, while a completed action closes the panel.
 */
#include "Graphics/TGUI/Widget/Panel/Market/ShowOfferPanel.hpp"

#include "DoneReply.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Success.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/NavigationCanvas.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/StoragePicker.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Item/ItemType.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gui/EditBox.hpp>
#include <gui/Global.hpp>
#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>
#include <gui/Slider.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace {

using market_replies::Done;
using market_replies::readDone;

// The validator and the maximum limit what can be typed, not the resulting number. Callers still
// have to check the range, as amountRule and newUnitPrice do for the two boxes of the seller's
// view.
gui::EditBox::Ptr editBox(const gui::String& defaultText, unsigned int maximum) {
    auto box = gui::EditBox::create();
    box->setRenderer(GuiManager::get().getTheme().getRenderer("EditBox"));
    box->setDefaultText(defaultText);
    box->setInputValidator(gui::EditBox::Validator::Int);
    box->setMaximumCharacters(maximum);
    return box;
}

// Used for the first text and for each slider step, so both read alike. callbackBuy computes the
// price it sends with the same totalPrice.
std::string totalText(std::uint64_t unitPrice, std::uint64_t amount) {
    return tr("Total price") + ": " + std::to_string(MarketRules::totalPrice(unitPrice, amount));
}

} // namespace

// Leaves m_scope empty, because the scope needs a shared pointer to the panel and none exists
// while the constructor runs. Build the panel through create, or load has no scope to ask through.
ShowOfferPanel::ShowOfferPanel(std::reference_wrapper<MarketPlace> market, std::uint64_t offerId, const char* typeName,
                               bool initRenderer)
    : CloseablePanel(typeName, initRenderer), m_market(market), m_offerId(offerId) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
}

ShowOfferPanel::~ShowOfferPanel() = default;

ShowOfferPanel::Ptr ShowOfferPanel::create(std::reference_wrapper<MarketPlace> market, std::uint64_t offerId) {
    auto panel = std::make_shared<ShowOfferPanel>(market, offerId);
    // Must come before load, which sends its first request through this scope. The market's action
    // owner is passed along so that the effects of an action can be reported after this panel has
    // closed.
    panel->m_scope =
        std::make_unique<WindowScope>(panel, panel->onClose, market.get().actionOwner(), WindowScope::BusyStyle{});
    panel->load();
    return panel;
}

// Offers the panel's own signal by name, ignoring case, and leaves other names to the base class.
gui::Signal& ShowOfferPanel::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onRequestSpecificMarket.getName()))
        return onRequestSpecificMarket;
    return CloseablePanel::getSignal(signalName);
}

// Passes the state on to the children present at the time of the call and leaves the panel's own
// state alone. Widgets added later are not covered, which is why show calls it again after a
// rebuild.
void ShowOfferPanel::setEnabled(bool enabled) {
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

// The two requests are chained, not sent together: buildBuyView prints m_money while it builds, so
// the amount must be stored before the offer arrives.
void ShowOfferPanel::load() {
    m_scope->ask<std::uint64_t>({.route = MarketService::kGetMoney,
                                 .send = [] { return MarketService::getMoney(); },
                                 .read = MarketRules::readMoney,
                                 .done =
                                     [this](std::uint64_t& money) {
                                         m_money = money;
                                         askOffer();
                                     },
                                 .failure = WindowScope::Failure::CloseQuietly});
}

// The id is copied into the sender, and the reply is parsed in full before show touches a widget.
void ShowOfferPanel::askOffer() {
    m_scope->ask<MarketRules::Offer>(
        {.route = MarketService::kGetOffer,
         .send = [id = m_offerId] { return MarketService::getOffer(id); },
         .read = [](const Reply::Body& body) { return MarketRules::readOffer(Reply::expectObject(body)); },
         .done = [this](MarketRules::Offer& offer) { show(offer); },
         .failure = WindowScope::Failure::CloseQuietly});
}

// Builds the view from an offer already at hand as JSON, without a request. Parsing goes into a
// local first, so when guard reports a failure the method returns false with the current widgets
// untouched.
bool ShowOfferPanel::buildGui(const nlohmann::json& offer) {
    MarketRules::Offer read;
    if (!Reply::guard(MarketService::kGetOffer, [&] { read = MarketRules::readOffer(offer); }))
        return false;
    show(read);
    return true;
}

// Can run more than once on the same panel: after the first load, and again when a purchase comes
// back with a changed offer. Each run starts from an empty panel, so choices made in the former
// view, such as the vehicle, are gone.
void ShowOfferPanel::show(const MarketRules::Offer& offer) {
    removeAllWidgets();
    // removeAllWidgets took the close button out as well. The member keeps it alive, so it can be
    // put back.
    add(m_btnClose, "");
    // Kept for callbackSetChanges, which hands the current price to newUnitPrice along with the
    // typed text.
    m_unitPrice = offer.unitPrice;
    // The seller's id alone picks the view: a player looking at their own offer gets the editing
    // one and cannot buy from themselves here.
    if (GameClient::get()->getId() == offer.sellerId)
        buildOwnView(offer);
    else
        buildBuyView(offer);
    // The widgets just built start enabled, so a request still running must disable them again.
    if (m_scope->busy())
        setEnabled(false);
}

// The names are the keys that later get calls look up; widgets that no handler needs get an empty
// one. The order of the list is the order of adding, and a later widget lies in front of an
// earlier one.
void ShowOfferPanel::addNamed(std::initializer_list<std::pair<gui::Widget::Ptr, const char*>> widgets) {
    for (const auto& [widget, name] : widgets)
        add(widget, name);
}

// Creates and places the widgets first, adds them together, then connects the buttons. Positions
// are bound to neighbours, so a widget may be tied to one that is placed only further down. The
// handlers copy what they need from the offer, since the reference does not outlive the call.
void ShowOfferPanel::buildBuyView(const MarketRules::Offer& offer) {
    // A percentage counts against the parent's width in an x position and against its height in a
    // y position, so the same margin differs between the two axes.
    const gui::Layout m("2%");
    const unsigned int ts = gui::getGlobalTextSize();
    const float t = static_cast<float>(ts);

    auto title = makers::outlinedLabel(tr("Public offer"));
    title->setTextSize(2 * ts);
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", m});

    auto itemVisu = PictureTextWidget::create(PictureText::fromItemStack(offer.soldIs, false));
    itemVisu->setUserData(offer.soldIs);
    // The width follows the widget's own height, which keeps the picture square at any panel size.
    itemVisu->setSize({gui::bindHeight(*itemVisu), "15%"});
    itemVisu->setOrigin(0.5f, 0.f);
    itemVisu->setPosition({"40%", gui::bindBottom(title) + m});

    auto btnSpecificMarket = makers::textButton(QM_TEXT_ID("View public market"), "20%");
    // With the origin on the right edge, the button grows to the left and stays clear of the
    // picture whatever its width.
    btnSpecificMarket->setOrigin(1.f, 0.f);
    btnSpecificMarket->setPosition({gui::bindLeft(itemVisu) - m, gui::bindTop(itemVisu)});

    auto btnEncyclopedia = ComboButton::create(false, TextureGUIEnum::CLOSED_BOOK, 0.2f, {0, 0});
    btnEncyclopedia->setSize({gui::bindHeight(*btnEncyclopedia), t * 2.5f});
    btnEncyclopedia->setOrigin(1.f, 1.f);
    btnEncyclopedia->setPosition({gui::bindLeft(itemVisu) - m, gui::bindBottom(itemVisu)});

    auto labelX = gui::Label::create("X");
    labelX->setOrigin(0.5f, 0.5f);
    labelX->setPosition({"50%", gui::bindTop(itemVisu) + gui::bindHeight(itemVisu) * 0.5f});

    auto priceVisu = PictureTextWidget::create(PictureText::fromMoney(offer.unitPrice));
    priceVisu->setSize({gui::bindHeight(*priceVisu), "15%"});
    priceVisu->setOrigin(0.5f, 0.f);
    priceVisu->setPosition({"60%", gui::bindBottom(title) + m});

    // Both times come from the offer, so the age shown does not depend on the player's clock.
    const std::string since = MarketRules::lastUpdateText(offer.serverTime, offer.lastUpdate);
    auto infoOffer = makers::outlinedLabel(
        tr("Land\nFrom {}\nDistance: {}\nSeller: {}\nLast update: {}", vector2iToString(offer.sellerLand),
           std::to_string(MarketRules::landDistance(offer.sellerLand, m_market.get().m_sc.get().getCooWorldMap())),
           offer.sellerPseudo, since));
    infoOffer->setPosition({gui::bindRight(priceVisu) + m, gui::bindTop(priceVisu)});

    auto labelHowMany = gui::Label::create(tr("How many item do you want to buy ?"));
    labelHowMany->setOrigin(0.5f, 0.f);
    labelHowMany->setPosition({"50%", gui::bindBottom(priceVisu) + m});

    // The stepper's handler reaches the labels by name: they are the panel's children.
    const makers::SliderStepper stepper = makers::sliderStepper(
        1.f, static_cast<float>(offer.soldIs.getNb()), t * 2.f, [this, unitPrice = offer.unitPrice](std::uint64_t nb) {
            // Looked up at each step and tested, because the slider can change before the labels
            // have been added to the panel.
            if (const auto labelNb = get<gui::Label>("labelNb"))
                labelNb->setText(std::to_string(nb));
            if (const auto labelTotal = get<gui::Label>("labelTotal"))
                labelTotal->setText(totalText(unitPrice, nb));
        });
    const gui::Slider::Ptr& amount = stepper.slider;
    // Neither label is in the panel yet, so a change fired here finds nothing to update. The two
    // labels therefore get their text for an amount of 1 when they are created.
    amount->setValue(1.f);
    auto labelNb = makers::outlinedLabel("1");

    stepper.less->setOrigin(1.f, 1.f);
    // These bindings form no loop: the button takes its x from labelNb and its y from the slider,
    // while labelNb takes only its y from the button.
    stepper.less->setPosition({gui::bindLeft(labelNb) - m, gui::bindTop(amount) - m});

    labelNb->setOrigin(0.5f, 0.5f);
    labelNb->setPosition({"50%", gui::bindTop(stepper.less) + gui::bindHeight(stepper.less) * 0.5f});

    stepper.more->setOrigin(0.f, 1.f);
    stepper.more->setPosition({gui::bindRight(labelNb) + m, gui::bindTop(amount) - m});

    amount->setSize({"35%", t * 2.f});
    amount->setOrigin(0.5f, 0.f);
    // Four margins, 8% of the height, leave room for the row with the count and its two buttons,
    // which sits one margin above the slider.
    amount->setPosition({"50%", gui::bindBottom(labelHowMany) + m * 4});

    auto labelTotal = gui::Label::create(totalText(offer.unitPrice, makers::wholePart(amount->getValue())));
    // Starts one margin right of the centre, while the money label ends one margin left of it, so
    // 4% of the width separates them.
    labelTotal->setPosition({gui::Layout("50%") + m, gui::bindBottom(amount) + m});

    auto labelMoney = gui::Label::create(tr("Your money") + ": " + std::to_string(m_money));
    labelMoney->setOrigin(1.f, 0.f);
    labelMoney->setPosition({gui::Layout("50%") - m, gui::bindBottom(amount) + m});

    auto line = gui::SeparatorLine::create({"55%", 1});
    line->setOrigin(0.5f, 0.f);
    line->setPosition({"50%", gui::bindBottom(labelMoney) + m});

    // Percentages inside the group count against the group, not the panel. Its named children are
    // still found by a get on the panel, because that search goes down into child containers.
    auto groupVehicle = gui::Group::create({"90%", "30%"});
    groupVehicle->setOrigin(0.5f, 0.f);
    groupVehicle->setPosition({"50%", gui::bindBottom(line) + m});

    auto selectVehicleBtn = makers::textButton(QM_TEXT_ID("Select a vehicle"), "25%");
    selectVehicleBtn->setOrigin(0.5f, 0.f);
    selectVehicleBtn->setPosition({"50%", m});
    groupVehicle->add(selectVehicleBtn, "selectVehicleBtn");

    auto wmNav = WorldMapNavigationCanvasWrapper::create(
        std::ref<I_NavigationWorldMap>(m_market.get().m_sc.get().getWorldMap()));
    // Takes what is left of the group to the right of the button, less a margin on both sides.
    // With the button's right edge at 60%, the map starts at 62% and is 38% minus the 2% start
    // wide at most as far as the group's edge allows.
    wmNav->setSize({gui::Layout("100%") - gui::bindRight(selectVehicleBtn) - m, "100%"});
    wmNav->setPosition({gui::bindRight(selectVehicleBtn) + m, 0});
    groupVehicle->add(wmNav, "wmNav");

    // Starts without user data, and that absence is how callbackBuy knows that no vehicle has been
    // chosen.
    auto vehicle = PictureTextWidget::create(PictureText());
    vehicle->setSize({gui::bindHeight(*vehicle), "50%"});
    vehicle->setOrigin(0.5f, 0.f);
    vehicle->setPosition({"50%", gui::bindBottom(selectVehicleBtn) + m});
    groupVehicle->add(vehicle, "selectedVehiclePicText");

    auto travel = makers::outlinedLabel("");
    travel->setOrigin(0.5f, 0.f);
    travel->setPosition({"50%", gui::bindBottom(vehicle) + m});
    groupVehicle->add(travel, "labelTravelTime");

    auto btnBuy = makers::textButton(QM_TEXT_ID("Buy"), "15%");
    btnBuy->setOrigin(0.5f, 0.f);
    btnBuy->setPosition({"50%", gui::bindBottom(groupVehicle) + m});

    // From here on the handlers can find the widgets by name; those inside the group were named
    // when they joined it.
    addNamed({{title, ""},
              {itemVisu, "itemVisu"},
              {btnSpecificMarket, "btnSpecificMarket"},
              {btnEncyclopedia, "btnEncyclopedia"},
              {labelX, ""},
              {priceVisu, ""},
              {infoOffer, "infoOffer"},
              {labelHowMany, ""},
              {stepper.less, "btnLess"},
              {labelNb, "labelNb"},
              {stepper.more, "btnMore"},
              {amount, "slider"},
              {labelTotal, "labelTotal"},
              {labelMoney, "labelMoney"},
              {line, ""},
              {groupVehicle, "groupVehicle"},
              {btnBuy, "btnBuy"}});

    // The panel does not change pages itself. It emits the item with its metadata and leaves the
    // move to whoever listens.
    btnSpecificMarket->onClick.connect(
        [this, itmd = offer.soldIs.getITMD()] { onRequestSpecificMarket.emit(this, itmd); });
    btnEncyclopedia->onClick.connect([this, soldIs = offer.soldIs] { openEncyclopedia(soldIs, true); });
    selectVehicleBtn->onClick.connect([this, sellerLand = offer.sellerLand] { chooseVehicle(sellerLand); });
    // The whole offer is copied, so the purchase uses the terms this view displays. A changed
    // offer brings a new button with its own copy.
    btnBuy->onClick.connect(
        [this, offer] { callbackBuy(offer.sellerId, offer.sellerLand, offer.soldIs, offer.unitPrice); });
}

// With metadata the page is that of this exact stack; without it, the page of the item type in
// general. The buying view asks for the first, the seller's view for the second.
void ShowOfferPanel::openEncyclopedia(const ItemStack& soldIs, bool withMetaData) {
    auto encyclopedia = Encyclopedia::create(
        withMetaData ? Encyclopedia::getRouteFor(soldIs) : Encyclopedia::getRouteFor(soldIs.getIT()), true);
    m_scope->open(encyclopedia, WindowKind::SideWindow);
}

// The seller's land travels with the handler because the route is worked out only once a vehicle
// is known. No amount is asked for, as vehicleChosen brings the count to one.
void ShowOfferPanel::chooseVehicle(sf::Vector2i sellerLand) {
    auto picker = StoragePicker::open(*m_scope, WindowKind::ItemPicker, QM_TEXT_ID("Select a vehicle"),
                                      {.choosingAmount = false}, StoragePicker::vehicles());
    // The picker is the panel's child: its confirm runs on a living panel.
    picker->onConfirm.connect([this, sellerLand](const ItemStack& chosen) { vehicleChosen(chosen, sellerLand); });
}

// Takes the stack by value because it changes the count. It records the choice, then shows the
// travel time and path that go with it.
void ShowOfferPanel::vehicleChosen(ItemStack vehicle, sf::Vector2i sellerLand) {
    // The picked stack may hold several vehicles, but one makes the trip: a stack of 3 is stored,
    // and later sent, as 1.
    vehicle.setNb(1);
    const auto picture = get<PictureTextWidget>("selectedVehiclePicText");
    const auto travel = get<gui::Label>("labelTravelTime");
    if (!picture || !travel)
        return;
    picture->setPictureText(PictureText::fromItemTypeMetaData(vehicle.getITMD()));
    // This is the selection itself, not decoration: callbackBuy reads the vehicle back from here,
    // as an ItemStack.
    picture->setUserData(vehicle);
    picture->setVisible(true);

    WorldMap& worldMap = m_market.get().m_sc.get().getWorldMap();
    const std::optional<MarketRules::BestRoute> route = MarketRules::bestLand(worldMap, sellerLand, vehicle.getITMD());
    travel->setVisible(true);
    if (route) {
        // The goods arrive after the trip there and back, hence twice the one-way time: 5 minutes
        // one way shows as 10.
        travel->setText(tr("Items available in") + ": " + timeToStringAll(route->oneWay * 2.f));
        worldMap.setDisplayedPath(route->path);
    } else {
        travel->setText(tr("No path"));
        // An empty path wipes the one drawn for a vehicle chosen earlier, which would otherwise
        // stay on the map beside the "No path" text.
        worldMap.setDisplayedPath({});
    }
    // Comes after both branches, so that the small map is updated with the path just set or
    // cleared.
    if (const auto nav = get<WorldMapNavigationCanvasWrapper>("wmNav"))
        nav->getCanvasNavigation()->updateCanvas();
}

// Checks the vehicle, its type, the route and the room on board in that order. The first failure
// shows its message and returns, so nothing is sent until all four pass.
void ShowOfferPanel::callbackBuy(std::uint64_t sellerId, sf::Vector2i sellerLand, const ItemStack& soldIs,
                                 std::uint64_t unitPrice) {
    (void)sellerId;
    const auto picture = get<PictureTextWidget>("selectedVehiclePicText");
    // User data is set only by vehicleChosen, so this covers a player who never picked, and one
    // whose choice went away when the view was rebuilt.
    if (!picture || !picture->hasUserData()) {
        Reply::toastError(tr("You must select a vehicle"));
        return;
    }
    const ItemStack vehicle = picture->getUserData<ItemStack>();
    const auto vehicleType = DataLoader::tryGetVehicleTypeFromItemType(vehicle.getIT());
    if (!vehicleType) {
        Reply::toastError(tr("You must select a valid vehicle"));
        return;
    }
    // Worked out anew instead of kept from vehicleChosen, so the land and path sent come from the
    // world map as it is at the click.
    const std::optional<MarketRules::BestRoute> route =
        MarketRules::bestLand(m_market.get().m_sc.get().getWorldMap(), sellerLand, vehicle.getITMD());
    if (!route) {
        Reply::toastError(tr("No path between you and the seller"));
        return;
    }
    const auto amountSlider = get<gui::Slider>("slider");
    const std::int64_t value = amountSlider ? MarketRules::truncated(amountSlider->getValue()) : 0;
    // Brings the count into the unsigned 32-bit range before the cast: -1 becomes 0 instead of
    // wrapping round to 4294967295. A missing slider also counts as 0.
    const auto amount = static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, UINT32_MAX));
    // Goes to the server with the amount, and afterwards decides whether the purchase earns the
    // success.
    const std::uint64_t askedPrice = MarketRules::totalPrice(unitPrice, amount);
    // Quality is optional metadata. Without it the empty value is passed on to getNbSlotMax, so a
    // vehicle lacking one is still checked.
    std::optional<QualityEnum> quality;
    if (vehicle.getITMD().m_metaData.m_quality)
        quality = vehicle.getITMD().m_metaData.m_quality->quality;
    // Compares slots with stacks, not with single items. An exact fit passes: 4 slots accept 4
    // filled stacks and refuse 5.
    if (vehicleType->getNbSlotMax(quality) < MarketRules::stacksFilled(amount, soldIs.getIT()->getMaxStack())) {
        Reply::toastError(tr("This vehicle can't carry so many items"));
        return;
    }
    // Done, or the offer as the server changed it before the purchase.
    m_scope->ask<std::optional<MarketRules::Offer>>(
        {.route = MarketService::kAcceptOffer,
         .send =
             [id = m_offerId, route = *route, vehicle, amount, askedPrice] {
                 // Everything sent was captured by value, so the request does not depend on
                 // widgets or locals that may be gone when it is made.
                 return MarketService::acceptOffer(id, route.land, route.oneWay, vehicle, route.path, amount,
                                                   askedPrice);
             },
         .read = MarketRules::readPurchase,
         .done =
             [this](std::optional<MarketRules::Offer>& newOffer) {
                 // An empty result means the purchase went through. Otherwise nothing was bought,
                 // and the player must choose a vehicle and press the button again on the new
                 // terms.
                 if (!newOffer) {
                     onClose.emit(this);
                     return;
                 }
                 show(*newOffer);
                 // Opened after show, which empties the panel and would take out a child window
                 // opened before it.
                 m_scope->open(
                     DialogWindowChoice::create(
                         tr("Warning: the offer has changed\nThe price and amount have been updated"), {tr("Ok")}),
                     WindowKind::ChoiceDialog);
             },
         // Owned by the market window: reported even once the panel is closed.
         .effects =
             [scene = m_market.get().m_sc, askedPrice](std::optional<MarketRules::Offer>& newOffer) {
                 // A changed offer is not a purchase, so it earns no success, no tutorial step and
                 // no clearing of the path. This handler captures the scene and the price but not
                 // the panel, which may no longer exist.
                 if (newOffer)
                     return;
                 // The limit itself does not qualify; the price has to be above it.
                 if (askedPrice > MarketRules::kNoSuccessUpTo)
                     Success::get().receiveSuccess("Good buyer");
                 Tutorial::get().receiveAction(TutorialAction::ItemsBought);
                 // Removes the route that vehicleChosen drew for this purchase.
                 scene.get().getWorldMap().setDisplayedPath({});
             },
         .action = true});
}

// Here the slider holds a change to the offered count, not the count itself: positive values add
// items, negative ones take some back, and 0 leaves it as it is. The range is provisional until
// requestOwnOfferData has the storage count.
void ShowOfferPanel::buildOwnView(const MarketRules::Offer& offer) {
    const gui::Layout m("2%");
    const unsigned int ts = gui::getGlobalTextSize();
    const float t = static_cast<float>(ts);
    // 100 fills the place of the storage count, so that the slider is usable before the reply
    // brings the real one.
    const MarketRules::AmountRange range = MarketRules::ownOfferRange(offer.soldIs.getNb(), 100);

    auto title = makers::outlinedLabel(tr("Custom offer"));
    title->setTextSize(2 * ts);
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", m});

    auto btnRemove = ComboButton::create(gui::String(tr("Remove from market")));
    btnRemove->setSize({"25%", t * 2.5f});
    btnRemove->setOrigin(0.5f, 0.f);
    btnRemove->setPosition({"50%", gui::bindBottom(title) + m});

    auto itemVisu = PictureTextWidget::create(PictureText::fromItemStack(offer.soldIs, false));
    itemVisu->setUserData(offer.soldIs);
    itemVisu->setSize({gui::bindHeight(*itemVisu), "15%"});
    itemVisu->setOrigin(0.5f, 0.f);
    itemVisu->setPosition({"30%", gui::bindBottom(btnRemove) + m * 2});

    auto btnEncyclopedia = ComboButton::create(false, TextureGUIEnum::CLOSED_BOOK, 0.2f, {0, 0});
    btnEncyclopedia->setSize({gui::bindHeight(*btnEncyclopedia), t * 3.f});
    btnEncyclopedia->setOrigin(1.f, 0.5f);
    btnEncyclopedia->setPosition(
        {gui::bindLeft(itemVisu) - m, gui::bindTop(itemVisu) + gui::bindHeight(itemVisu) * 0.5f});

    // The x of the picture's centre: a left edge at 100 and a width of 80 give 140. Widgets with a
    // half-width origin placed there line up under the picture.
    const gui::Layout column = gui::bindLeft(itemVisu) + gui::bindWidth(itemVisu) * 0.5f;
    auto labelHowMany = gui::Label::create(tr("How many item do you want to add ?"));
    labelHowMany->setOrigin(0.5f, 0.f);
    labelHowMany->setPosition({column, gui::bindBottom(itemVisu) + m});

    const makers::SliderStepper stepper =
        makers::sliderStepper(static_cast<float>(range.minimum), static_cast<float>(range.maximum), t * 2.f, {});
    // The maker steps a count's whole part, 0 below zero; this range goes below zero, so its buttons step the
    // value truncated toward zero, the same number on counts.
    for (const auto& [button, by] : {std::pair{stepper.less, -1}, std::pair{stepper.more, 1}}) {
        // Drops the maker's own step first; with both handlers connected, one click would move the
        // value twice.
        button->onClick.disconnectAll();
        // A copy: clang 14 captures no structured binding.
        button->onClick.connect([this, step = by] {
            // Truncating before the step lands on whole numbers: from -1.4 the minus button goes
            // to -2 and the plus button to 0.
            if (const auto s = get<gui::Slider>("slider"))
                s->setValue(static_cast<float>(MarketRules::truncated(s->getValue()) + step));
        });
    }
    const gui::Slider::Ptr& amount = stepper.slider;
    amount->setValue(0.f);
    amount->setSize({"25%", t * 2.f});
    amount->setOrigin(0.5f, 0.f);
    amount->setPosition({column, gui::bindBottom(labelHowMany) + m * 4});

    auto editBoxAmount = editBox(tr("Number"), 50);
    // Set by hand because the slider's handler, which fills this box later, is not connected yet.
    editBoxAmount->setText(std::to_string(MarketRules::truncated(amount->getValue())));

    editBoxAmount->setSize({gui::bindWidth(itemVisu), t * 1.5f});
    editBoxAmount->setOrigin(0.5f, 0.5f);
    // The slider's position is its centre here, because its origin lies at half its width, so the
    // box is centred above it.
    editBoxAmount->setPosition(
        {gui::bindPosX(amount), gui::bindTop(stepper.less) + gui::bindHeight(stepper.less) * 0.5f});

    stepper.less->setOrigin(1.f, 1.f);
    stepper.less->setPosition({gui::bindLeft(editBoxAmount) - m, gui::bindTop(amount) - m});

    stepper.more->setOrigin(0.f, 1.f);
    stepper.more->setPosition({gui::bindRight(editBoxAmount) + m, gui::bindTop(amount) - m});

    auto priceVisu = PictureTextWidget::create(PictureText::fromMoney(offer.unitPrice));
    priceVisu->setSize({gui::bindHeight(*priceVisu), "15%"});
    priceVisu->setOrigin(0.5f, 0.f);
    priceVisu->setPosition({"70%", gui::bindBottom(btnRemove) + m * 2});

    const gui::Layout priceColumn = gui::bindLeft(priceVisu) + gui::bindWidth(priceVisu) * 0.5f;
    // Shows the text for an unknown price until askLowestPrice has an answer.
    auto labelLowestPrice = gui::Label::create(MarketRules::lowestPriceText(std::nullopt));
    labelLowestPrice->setOrigin(0.5f, 0.f);
    labelLowestPrice->setPosition({priceColumn, gui::bindBottom(priceVisu) + m});

    auto editBoxPrice = editBox(tr("Unit price"), 100);
    editBoxPrice->setSize({"20%", t * 2.f});
    editBoxPrice->setOrigin(0.5f, 0.f);
    editBoxPrice->setPosition({priceColumn, gui::bindBottom(labelLowestPrice) + m});

    const gui::Layout top = gui::bindBottom(btnRemove) + m * 2;
    // Runs from the top of the two pictures down to the bottom of the slider, so its length
    // follows the layout of the left column.
    auto line = gui::SeparatorLine::create({2, gui::bindBottom(amount) - top});
    line->setOrigin(0.5f, 0.f);
    line->setPosition({"50%", top});

    auto btnChange = ComboButton::create(gui::String(tr("Set changes")));
    btnChange->setSize({"25%", t * 2.5f});
    btnChange->setOrigin(0.5f, 0.f);
    btnChange->setPosition({"50%", gui::bindBottom(amount) + m * 2});

    addNamed({{title, ""},
              {btnRemove, "btnRemove"},
              {itemVisu, "itemVisu"},
              {btnEncyclopedia, "btnEncyclopedia"},
              {labelHowMany, ""},
              {amount, "slider"},
              {editBoxAmount, "editBoxAmount"},
              {stepper.less, "btnLess"},
              {stepper.more, "btnMore"},
              {priceVisu, ""},
              {labelLowestPrice, "labelLowestPrice"},
              {editBoxPrice, "editBoxPrice"},
              {line, ""},
              {btnChange, "btnChange"}});

    // The slider and the amount box are the panel's children, found by name.
    amount->onValueChange.connect([this](float value) {
        // The slider and the box update each other, and truncation ends the exchange. At 3.6 the
        // box gets "3"; when the rule reads that as 3, it equals the truncated slider value and
        // nothing more is set.
        if (const auto box = get<gui::EditBox>("editBoxAmount"))
            box->setText(std::to_string(MarketRules::truncated(value)));
    });
    editBoxAmount->onTextChange.connect([this](const gui::String& text) {
        const auto box = get<gui::EditBox>("editBoxAmount");
        const auto s = get<gui::Slider>("slider");
        if (!box || !s)
            return;
        const MarketRules::AmountOutcome outcome =
            MarketRules::amountRule(text, MarketRules::truncated(s->getMinimum()),
                                    MarketRules::truncated(s->getMaximum()), MarketRules::truncated(s->getValue()));
        // Rewriting the text runs this rule again for the end of the range.
        if (outcome.text)
            box->setText(std::to_string(*outcome.text));
        // Without this test, a slider resting at 3.6 would be pushed to 3 by its own text.
        if (outcome.nb != MarketRules::truncated(s->getValue()))
            s->setValue(static_cast<float>(outcome.nb));
    });
    btnRemove->onClick.connect([this] { callbackRemoveFromMarket(); });
    btnChange->onClick.connect([this] { callbackSetChanges(); });
    btnEncyclopedia->onClick.connect([this, soldIs = offer.soldIs] { openEncyclopedia(soldIs, false); });

    // Last, because the replies look up the slider and the price label by name.
    requestOwnOfferData(offer.soldIs);
}

// Replaces the provisional range with one based on what the storage holds of this very item,
// metadata included. The count already on offer is copied into the reader, which needs no widget
// to work out the range.
void ShowOfferPanel::requestOwnOfferData(const ItemStack& soldIs) {
    const ItemTypeMetaData itmd = soldIs.getITMD();
    m_scope->ask<MarketRules::AmountRange>(
        {.route = MapService::kGetStorage,
         .send = [] { return MapService::getStorage(); },
         .read =
             [itmd, onOffer = std::uint64_t{soldIs.getNb()}](const Reply::Body& body) {
                 const nlohmann::json& reply = Reply::expectObject(body);
                 // The storage is counted as of the server's time in the same reply, not by the
                 // local clock.
                 const sf::Time serverTime = Reply::time(reply, "server_time");
                 return MarketRules::ownOfferRange(
                     onOffer, MarketRules::storageCount(Reply::cloudStorage(reply, "storage"), serverTime, itmd));
             },
         .done =
             [this, itmd](MarketRules::AmountRange& range) {
                 if (const auto amount = get<gui::Slider>("slider")) {
                     // If the new maximum lies below the current value, the slider pulls the value
                     // down to it, and its handler brings the amount box along.
                     amount->setMaximum(static_cast<float>(range.maximum));
                     amount->setMinimum(static_cast<float>(range.minimum));
                 }
                 // Asked only once the storage reply has been read, so the two requests run one
                 // after the other.
                 askLowestPrice(itmd);
             },
         .failureText = QM_TEXT_ID("Error in getting storage"),
         .kind = "own offer storage"});
}

// The result may be empty, and lowestPriceText has a text for that case too, the same one the
// label started with.
void ShowOfferPanel::askLowestPrice(const ItemTypeMetaData& itmd) {
    m_scope->ask<std::optional<std::uint64_t>>(
        {.route = MarketService::kGetLowestPublicMarketPrice,
         .send = [itmd] { return MarketService::getLowestPublicMarketPrice(itmd); },
         .read = MarketRules::readLowestPrice,
         .done =
             [this](std::optional<std::uint64_t>& lowest) {
                 if (const auto label = get<gui::Label>("labelLowestPrice"))
                     label->setText(MarketRules::lowestPriceText(lowest));
             },
         .failureText = QM_TEXT_ID("Error in getting lowest item price"),
         .kind = "own offer lowest price"});
}

// Reads the amount from the slider rather than the box, since the box can hold text in the middle
// of being typed while the slider stays within its range.
void ShowOfferPanel::callbackSetChanges() {
    const auto amount = get<gui::Slider>("slider");
    const auto priceBox = get<gui::EditBox>("editBoxPrice");
    if (!amount || !priceBox)
        return;
    // The signed range is kept on both sides, because a negative change is valid here, unlike in
    // callbackBuy, where negatives become 0.
    const auto nbAdded = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(MarketRules::truncated(amount->getValue()), INT32_MIN, INT32_MAX));
    const std::optional<std::uint32_t> price =
        MarketRules::newUnitPrice(priceBox->getText(), static_cast<std::uint32_t>(m_unitPrice));
    // Without a valid price nothing is sent, not even a change of amount, and the panel stays open
    // for another try.
    if (!price) {
        Reply::toastError(tr("You must select a valid price"));
        return;
    }
    askOwnOfferAction(MarketService::kChangeOffer, [id = m_offerId, nbAdded, price = *price] {
        return MarketService::changeOffer(id, nbAdded, price);
    });
}

void ShowOfferPanel::callbackRemoveFromMarket() {
    askOwnOfferAction(MarketService::kRemoveFromMarket,
                      [id = m_offerId] { return MarketService::removeFromMarket(id); });
}

// Shared by the change and the withdrawal, which differ only in route and request. Success closes
// the panel instead of refreshing it, so the view never has to follow the changed offer.
void ShowOfferPanel::askOwnOfferAction(std::string_view route, std::function<http::PendingResponse()> send) {
    // An action: a refusal is still toasted once the panel is closed.
    m_scope->ask<Done>({.route = route,
                        .send = std::move(send),
                        .read = readDone,
                        .done = [this](Done&) { onClose.emit(this); },
                        .action = true});
}
