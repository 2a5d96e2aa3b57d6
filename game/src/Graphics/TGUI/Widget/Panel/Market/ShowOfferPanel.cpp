#include "Graphics/TGUI/Widget/Panel/Market/ShowOfferPanel.hpp"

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
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/FunctionToString.hpp"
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

gui::Label::Ptr label(const gui::String& text, bool outline) {
    auto l = gui::Label::create(text);
    if (outline)
        l->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    return l;
}

ComboButton::Ptr pictureButton(bool isBackground, TextureGUIEnum texture, float padding) {
    return ComboButton::create(isBackground, texture, padding, {0, 0});
}

gui::Slider::Ptr slider(float minimum, float maximum) {
    auto s = gui::Slider::create();
    s->setRenderer(GuiManager::get().getTheme().getRenderer("Slider"));
    s->setStep(1);
    s->setMinimum(minimum);
    s->setMaximum(maximum);
    return s;
}

gui::EditBox::Ptr editBox(const gui::String& defaultText, unsigned int maximum) {
    auto box = gui::EditBox::create();
    box->setRenderer(GuiManager::get().getTheme().getRenderer("EditBox"));
    box->setDefaultText(defaultText);
    box->setInputValidator(gui::EditBox::Validator::Int);
    box->setMaximumCharacters(maximum);
    return box;
}

std::string totalText(std::uint64_t unitPrice, float amount) {
    const std::int64_t nb = MarketRules::truncated(amount);
    return tr("Total price") + ": " +
           std::to_string(MarketRules::totalPrice(unitPrice, nb < 0 ? 0 : static_cast<std::uint64_t>(nb)));
}

} // namespace

ShowOfferPanel::ShowOfferPanel(std::reference_wrapper<MarketPlace> market, std::uint64_t offerId, const char* typeName,
                               bool initRenderer)
    : CloseablePanel(typeName, initRenderer), m_market(market), m_offerId(offerId) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    // Whoever emits it (the close button, Escape, a reply), the panel is closed from then on.
    onClose.connect([this] { m_closed = true; });
    setEnabled(false);
}

ShowOfferPanel::~ShowOfferPanel() = default;

ShowOfferPanel::Ptr ShowOfferPanel::create(std::reference_wrapper<MarketPlace> market, std::uint64_t offerId) {
    auto panel = std::make_shared<ShowOfferPanel>(market, offerId);
    // Its chain is owned by the panel, which only exists as a shared pointer from here.
    panel->load();
    return panel;
}

gui::Signal& ShowOfferPanel::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onRequestSpecificMarket.getName()))
        return onRequestSpecificMarket;
    return CloseablePanel::getSignal(signalName);
}

std::weak_ptr<ShowOfferPanel> ShowOfferPanel::weakSelf() {
    return std::static_pointer_cast<ShowOfferPanel>(shared_from_this());
}

void ShowOfferPanel::setEnabled(bool enabled) {
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

void ShowOfferPanel::close() {
    if (!m_closed)
        onClose.emit(this);
}

void ShowOfferPanel::load() {
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::getMoney(), [this](const http::Response& r) { return handleMoney(r.text); }, 200);
    lr.addAsyncTask([id = m_offerId] { return MarketService::getOffer(id); },
                    [this](const http::Response& r) { return handleOffer(r.text); }, 200);
    GameClient::get()->request(lr);
}

bool ShowOfferPanel::handleMoney(const std::string& text) {
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Refusal) {
        setEnabled(true);
        LOG_ERROR(logger, "Error while fetching money: {}", body.detail);
        close();
        return false;
    }
    std::uint64_t money = 0;
    if (!Reply::guard(MarketService::kGetMoney, [&] { money = Reply::u64(Reply::expectObject(body), "money"); })) {
        setEnabled(true);
        close();
        return false;
    }
    if (m_closed) {
        setEnabled(true);
        LOG_INFO(logger, "Offer panel closed: {} not asked", MarketService::kGetOffer);
        return false;
    }
    m_money = money;
    return true;
}

bool ShowOfferPanel::handleOffer(const std::string& text) {
    setEnabled(true);
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Refusal) {
        LOG_ERROR(logger, "Error: {}", body.detail);
        close();
        return false;
    }
    if (m_closed) {
        LOG_INFO(logger, "Offer panel closed: reply to {} dropped", MarketService::kGetOffer);
        return false;
    }
    const nlohmann::json* value = nullptr;
    if (!Reply::guard(MarketService::kGetOffer, [&] { value = &Reply::expectObject(body); }) ||
        !rebuild(*value, MarketService::kGetOffer)) {
        close();
        return false;
    }
    return true;
}

bool ShowOfferPanel::buildGui(const nlohmann::json& offer) {
    return rebuild(offer, MarketService::kGetOffer);
}

bool ShowOfferPanel::rebuild(const nlohmann::json& offer, std::string_view route) {
    MarketRules::Offer read;
    if (!Reply::guard(route, [&] { read = MarketRules::readOffer(offer); }))
        return false;
    removeAllWidgets();
    add(m_btnClose, "");
    m_unitPrice = read.unitPrice;
    if (GameClient::get()->getId() == read.sellerId)
        buildOwnView(read);
    else
        buildBuyView(read);
    return true;
}

void ShowOfferPanel::buildBuyView(const MarketRules::Offer& offer) {
    const gui::Layout m("2%");
    const unsigned int ts = gui::getGlobalTextSize();
    const float t = static_cast<float>(ts);

    auto title = label(tr("Public offer"), true);
    title->setTextSize(2 * ts);
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", m});

    auto itemVisu = PictureTextWidget::create(PictureText::fromItemStack(offer.soldIs, false));
    itemVisu->setUserData(offer.soldIs);
    itemVisu->setSize({gui::bindHeight(*itemVisu), "15%"});
    itemVisu->setOrigin(0.5f, 0.f);
    itemVisu->setPosition({"40%", gui::bindBottom(title) + m});

    auto btnSpecificMarket = ComboButton::create(gui::String(tr("View public market")));
    btnSpecificMarket->setSize({"20%", t * 2.f});
    btnSpecificMarket->setOrigin(1.f, 0.f);
    btnSpecificMarket->setPosition({gui::bindLeft(itemVisu) - m, gui::bindTop(itemVisu)});

    auto btnEncyclopedia = pictureButton(false, TextureGUIEnum::CLOSED_BOOK, 0.2f);
    btnEncyclopedia->setSize({gui::bindHeight(*btnEncyclopedia), t * 2.5f});
    btnEncyclopedia->setOrigin(1.f, 1.f);
    btnEncyclopedia->setPosition({gui::bindLeft(itemVisu) - m, gui::bindBottom(itemVisu)});

    auto labelX = label("X", false);
    labelX->setOrigin(0.5f, 0.5f);
    labelX->setPosition({"50%", gui::bindTop(itemVisu) + gui::bindHeight(itemVisu) * 0.5f});

    auto priceVisu = PictureTextWidget::create(PictureText::fromMoney(offer.unitPrice));
    priceVisu->setSize({gui::bindHeight(*priceVisu), "15%"});
    priceVisu->setOrigin(0.5f, 0.f);
    priceVisu->setPosition({"60%", gui::bindBottom(title) + m});

    std::string since = timeToStringBigger(offer.serverTime - offer.lastUpdate);
    auto infoOffer = label(
        tr("Land\nFrom {}\nDistance: {}\nSeller: {}\nLast update: {}", vector2iToString(offer.sellerLand),
           std::to_string(MarketRules::landDistance(offer.sellerLand, m_market.get().m_sc.get().getCooWorldMap())),
           offer.sellerPseudo, since),
        true);
    infoOffer->setPosition({gui::bindRight(priceVisu) + m, gui::bindTop(priceVisu)});

    auto labelHowMany = label(tr("How many item do you want to buy ?"), false);
    labelHowMany->setOrigin(0.5f, 0.f);
    labelHowMany->setPosition({"50%", gui::bindBottom(priceVisu) + m});

    auto amount = slider(1.f, static_cast<float>(offer.soldIs.getNb()));
    amount->setValue(1.f);
    auto labelNb = label("1", true);
    auto btnLess = pictureButton(true, TextureGUIEnum::MINUS, 0.07f);
    auto btnMore = pictureButton(true, TextureGUIEnum::PLUS, 0.07f);

    btnLess->setSize({gui::bindHeight(*btnLess), t * 2.f});
    btnLess->setOrigin(1.f, 1.f);
    btnLess->setPosition({gui::bindLeft(labelNb) - m, gui::bindTop(amount) - m});

    labelNb->setOrigin(0.5f, 0.5f);
    labelNb->setPosition({"50%", gui::bindTop(btnLess) + gui::bindHeight(btnLess) * 0.5f});

    btnMore->setSize({gui::bindHeight(*btnMore), t * 2.f});
    btnMore->setOrigin(0.f, 1.f);
    btnMore->setPosition({gui::bindRight(labelNb) + m, gui::bindTop(amount) - m});

    amount->setSize({"35%", t * 2.f});
    amount->setOrigin(0.5f, 0.f);
    amount->setPosition({"50%", gui::bindBottom(labelHowMany) + m * 4});

    auto labelTotal = label(totalText(offer.unitPrice, amount->getValue()), false);
    labelTotal->setPosition({gui::Layout("50%") + m, gui::bindBottom(amount) + m});

    auto labelMoney = label(tr("Your money") + ": " + std::to_string(m_money), false);
    labelMoney->setOrigin(1.f, 0.f);
    labelMoney->setPosition({gui::Layout("50%") - m, gui::bindBottom(amount) + m});

    auto line = gui::SeparatorLine::create({"55%", 1});
    line->setOrigin(0.5f, 0.f);
    line->setPosition({"50%", gui::bindBottom(labelMoney) + m});

    auto groupVehicle = gui::Group::create({"90%", "30%"});
    groupVehicle->setOrigin(0.5f, 0.f);
    groupVehicle->setPosition({"50%", gui::bindBottom(line) + m});

    auto selectVehicleBtn = ComboButton::create(gui::String(tr("Select a vehicle")));
    selectVehicleBtn->setSize({"25%", t * 2.f});
    selectVehicleBtn->setOrigin(0.5f, 0.f);
    selectVehicleBtn->setPosition({"50%", m});
    groupVehicle->add(selectVehicleBtn, "");

    auto wmNav = WorldMapNavigationCanvasWrapper::create(
        std::ref<I_NavigationWorldMap>(m_market.get().m_sc.get().getWorldMap()));
    wmNav->setSize({gui::Layout("100%") - gui::bindRight(selectVehicleBtn) - m, "100%"});
    wmNav->setPosition({gui::bindRight(selectVehicleBtn) + m, 0});
    groupVehicle->add(wmNav, "");

    auto vehicle = PictureTextWidget::create(PictureText());
    vehicle->setSize({gui::bindHeight(*vehicle), "50%"});
    vehicle->setOrigin(0.5f, 0.f);
    vehicle->setPosition({"50%", gui::bindBottom(selectVehicleBtn) + m});
    groupVehicle->add(vehicle, "selectedVehiclePicText");

    auto travel = label("", true);
    travel->setOrigin(0.5f, 0.f);
    travel->setPosition({"50%", gui::bindBottom(vehicle) + m});
    groupVehicle->add(travel, "labelTravelTime");

    auto btnBuy = ComboButton::create(gui::String(tr("Buy")));
    btnBuy->setSize({"15%", t * 2.f});
    btnBuy->setOrigin(0.5f, 0.f);
    btnBuy->setPosition({"50%", gui::bindBottom(groupVehicle) + m});

    add(title, "");
    add(itemVisu, "");
    add(btnSpecificMarket, "");
    add(btnEncyclopedia, "");
    add(labelX, "");
    add(priceVisu, "");
    add(infoOffer, "");
    add(labelHowMany, "");
    add(btnLess, "");
    add(labelNb, "");
    add(btnMore, "");
    add(amount, "slider");
    add(labelTotal, "");
    add(labelMoney, "");
    add(line, "");
    add(groupVehicle, "");
    add(btnBuy, "");

    // Children's handlers hold their siblings weakly and the panel by `this`: the panel owns them.
    const std::weak_ptr<gui::Slider> weakAmount = amount;
    const std::weak_ptr<gui::Label> weakTotal = labelTotal;
    const std::weak_ptr<gui::Label> weakNb = labelNb;
    const std::uint64_t unitPrice = offer.unitPrice;
    const auto rewriteTotal = [weakAmount, weakTotal, unitPrice] {
        const auto s = weakAmount.lock();
        const auto l = weakTotal.lock();
        if (s && l)
            l->setText(totalText(unitPrice, s->getValue()));
    };
    const auto step = [weakAmount, rewriteTotal](std::int64_t by) {
        return [weakAmount, rewriteTotal, by] {
            if (const auto s = weakAmount.lock())
                s->setValue(static_cast<float>(MarketRules::truncated(s->getValue()) + by));
            rewriteTotal();
        };
    };
    btnLess->onClick.connect(step(-1));
    btnMore->onClick.connect(step(1));
    amount->onValueChange.connect([weakNb, rewriteTotal](float value) {
        if (const auto l = weakNb.lock())
            l->setText(std::to_string(MarketRules::truncated(value)));
        rewriteTotal();
    });
    btnSpecificMarket->onClick.connect(
        [this, itmd = offer.soldIs.getITMD()] { onRequestSpecificMarket.emit(this, itmd); });
    btnEncyclopedia->onClick.connect([this, soldIs = offer.soldIs] { openEncyclopedia(soldIs, true); });
    selectVehicleBtn->onClick.connect([this, sellerLand = offer.sellerLand] { chooseVehicle(sellerLand); });
    btnBuy->onClick.connect(
        [this, offer] { callbackBuy(offer.sellerId, offer.sellerLand, offer.soldIs, offer.unitPrice); });
}

void ShowOfferPanel::openEncyclopedia(const ItemStack& soldIs, bool withMetaData) {
    auto encyclopedia = Encyclopedia::create(
        withMetaData ? Encyclopedia::getRouteFor(soldIs) : Encyclopedia::getRouteFor(soldIs.getIT()), true);
    openWindow(encyclopedia, encyclopedia->onClose, {.size = gui::Layout2d{"50%", "95%"}});
}

void ShowOfferPanel::chooseVehicle(sf::Vector2i sellerLand) {
    auto picker = StoragePicker::open("Select a vehicle", {.choosingAmount = false}, StoragePicker::vehicles());
    const std::weak_ptr<ItemPicker> weakPicker = picker;
    // The picker has a layer of its own and may outlive the panel: both are held weakly.
    picker->onConfirm.connect([weakPicker, weakPanel = weakSelf(), sellerLand](const ItemStack& chosen) {
        if (const auto panel = weakPanel.lock())
            panel->vehicleChosen(chosen, sellerLand);
        if (const auto p = weakPicker.lock())
            GuiManager::get().removeLayer(p);
    });
}

void ShowOfferPanel::vehicleChosen(ItemStack vehicle, sf::Vector2i sellerLand) {
    if (m_closed)
        return;
    vehicle.setNb(1);
    const auto picture = get<PictureTextWidget>("selectedVehiclePicText");
    const auto travel = get<gui::Label>("labelTravelTime");
    if (!picture || !travel)
        return;
    picture->setPictureText(PictureText::fromItemTypeMetaData(vehicle.getITMD()));
    picture->setUserData(vehicle);
    picture->setVisible(true);

    WorldMap& worldMap = m_market.get().m_sc.get().getWorldMap();
    const std::optional<MarketRules::BestRoute> route = MarketRules::bestLand(worldMap, sellerLand, vehicle.getITMD());
    travel->setVisible(true);
    if (route) {
        travel->setText(tr("Items available in") + ": " + timeToStringAll(route->oneWay * 2.f));
        worldMap.setDisplayedPath(route->path);
    } else {
        travel->setText(tr("No path"));
        worldMap.setDisplayedPath({});
    }
    for (const gui::Widget::Ptr& widget : travel->getParent()->getWidgets())
        if (const auto nav = std::dynamic_pointer_cast<WorldMapNavigationCanvasWrapper>(widget))
            nav->getCanvasNavigation()->updateCanvas();
}

void ShowOfferPanel::callbackBuy(std::uint64_t sellerId, sf::Vector2i sellerLand, const ItemStack& soldIs,
                                 std::uint64_t unitPrice) {
    (void)sellerId;
    const auto picture = get<PictureTextWidget>("selectedVehiclePicText");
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
    const std::optional<MarketRules::BestRoute> route =
        MarketRules::bestLand(m_market.get().m_sc.get().getWorldMap(), sellerLand, vehicle.getITMD());
    if (!route) {
        Reply::toastError(tr("No path between you and the seller"));
        return;
    }
    const auto amountSlider = get<gui::Slider>("slider");
    const std::int64_t value = amountSlider ? MarketRules::truncated(amountSlider->getValue()) : 0;
    const auto amount = static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, UINT32_MAX));
    const std::uint64_t askedPrice = MarketRules::totalPrice(unitPrice, amount);
    std::optional<QualityEnum> quality;
    if (vehicle.getITMD().m_metaData.m_quality)
        quality = vehicle.getITMD().m_metaData.m_quality->quality;
    if (vehicleType->getNbSlotMax(quality) < MarketRules::stacksFilled(amount, soldIs.getIT()->getMaxStack())) {
        Reply::toastError(tr("This vehicle can't carry so many items"));
        return;
    }
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::acceptOffer(m_offerId, route->land, route->oneWay, vehicle, route->path, amount, askedPrice),
        [this, askedPrice](const http::Response& r) { return handlePurchase(r.text, askedPrice); }, 200);
    GameClient::get()->request(lr);
}

bool ShowOfferPanel::actionAccepted(const std::string& text, std::string_view route) {
    setEnabled(true);
    const Reply::Acceptance done = Reply::accepted(text, route);
    if (done.kind == Reply::Acceptance::Kind::Refused) {
        if (m_closed)
            LOG_ERROR(logger, "Error: {}", done.detail);
        else
            Reply::toastRefusal(done.detail);
        return false;
    }
    if (!done.ok()) {
        if (!m_closed)
            Reply::failInGame();
        return false;
    }
    return true;
}

bool ShowOfferPanel::handlePurchase(const std::string& text, std::uint64_t askedPrice) {
    if (!actionAccepted(text, MarketService::kAcceptOffer))
        return false;
    if (m_closed) {
        LOG_INFO(logger, "Offer panel closed: reply to {} only logged", MarketService::kAcceptOffer);
        return false;
    }
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Object && body.value.contains("new_offer")) {
        if (!rebuild(body.value["new_offer"], MarketService::kAcceptOffer))
            return Reply::failInGame();
        auto dialog = DialogWindowChoice::create(
            tr("Warning: the offer has changed\nThe price and amount have been updated"), {tr("Ok")});
        openWindow(dialog, dialog->onChoice, {});
        return true;
    }
    if (askedPrice > MarketRules::kNoSuccessUpTo)
        Success::get().receiveSuccess("Good buyer");
    Tutorial::get().receiveAction(TutorialAction::ItemsBought);
    m_market.get().m_sc.get().getWorldMap().setDisplayedPath({});
    close();
    return true;
}

void ShowOfferPanel::buildOwnView(const MarketRules::Offer& offer) {
    const gui::Layout m("2%");
    const unsigned int ts = gui::getGlobalTextSize();
    const float t = static_cast<float>(ts);
    const MarketRules::AmountRange range = MarketRules::ownOfferRange(offer.soldIs.getNb(), 100);

    auto title = label(tr("Custom offer"), true);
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

    auto btnEncyclopedia = pictureButton(false, TextureGUIEnum::CLOSED_BOOK, 0.2f);
    btnEncyclopedia->setSize({gui::bindHeight(*btnEncyclopedia), t * 3.f});
    btnEncyclopedia->setOrigin(1.f, 0.5f);
    btnEncyclopedia->setPosition(
        {gui::bindLeft(itemVisu) - m, gui::bindTop(itemVisu) + gui::bindHeight(itemVisu) * 0.5f});

    const gui::Layout column = gui::bindLeft(itemVisu) + gui::bindWidth(itemVisu) * 0.5f;
    auto labelHowMany = label(tr("How many item do you want to add ?"), false);
    labelHowMany->setOrigin(0.5f, 0.f);
    labelHowMany->setPosition({column, gui::bindBottom(itemVisu) + m});

    auto amount = slider(static_cast<float>(range.minimum), static_cast<float>(range.maximum));
    amount->setValue(0.f);
    amount->setSize({"25%", t * 2.f});
    amount->setOrigin(0.5f, 0.f);
    amount->setPosition({column, gui::bindBottom(labelHowMany) + m * 4});

    auto editBoxAmount = editBox(tr("Number"), 50);
    editBoxAmount->setText(std::to_string(MarketRules::truncated(amount->getValue())));
    auto btnLess = pictureButton(true, TextureGUIEnum::MINUS, 0.07f);
    auto btnMore = pictureButton(true, TextureGUIEnum::PLUS, 0.07f);

    editBoxAmount->setSize({gui::bindWidth(itemVisu), t * 1.5f});
    editBoxAmount->setOrigin(0.5f, 0.5f);
    editBoxAmount->setPosition({gui::bindPosX(amount), gui::bindTop(btnLess) + gui::bindHeight(btnLess) * 0.5f});

    btnLess->setSize({gui::bindHeight(*btnLess), t * 2.f});
    btnLess->setOrigin(1.f, 1.f);
    btnLess->setPosition({gui::bindLeft(editBoxAmount) - m, gui::bindTop(amount) - m});

    btnMore->setSize({gui::bindHeight(*btnMore), t * 2.f});
    btnMore->setOrigin(0.f, 1.f);
    btnMore->setPosition({gui::bindRight(editBoxAmount) + m, gui::bindTop(amount) - m});

    auto priceVisu = PictureTextWidget::create(PictureText::fromMoney(offer.unitPrice));
    priceVisu->setSize({gui::bindHeight(*priceVisu), "15%"});
    priceVisu->setOrigin(0.5f, 0.f);
    priceVisu->setPosition({"70%", gui::bindBottom(btnRemove) + m * 2});

    const gui::Layout priceColumn = gui::bindLeft(priceVisu) + gui::bindWidth(priceVisu) * 0.5f;
    auto labelLowestPrice = label(tr("Lowest public market price") + ": None", false);
    labelLowestPrice->setOrigin(0.5f, 0.f);
    labelLowestPrice->setPosition({priceColumn, gui::bindBottom(priceVisu) + m});

    auto editBoxPrice = editBox(tr("Unit price"), 100);
    editBoxPrice->setSize({"20%", t * 2.f});
    editBoxPrice->setOrigin(0.5f, 0.f);
    editBoxPrice->setPosition({priceColumn, gui::bindBottom(labelLowestPrice) + m});

    const gui::Layout top = gui::bindBottom(btnRemove) + m * 2;
    auto line = gui::SeparatorLine::create({2, gui::bindBottom(amount) - top});
    line->setOrigin(0.5f, 0.f);
    line->setPosition({"50%", top});

    auto btnChange = ComboButton::create(gui::String(tr("Set changes")));
    btnChange->setSize({"25%", t * 2.5f});
    btnChange->setOrigin(0.5f, 0.f);
    btnChange->setPosition({"50%", gui::bindBottom(amount) + m * 2});

    add(title, "");
    add(btnRemove, "");
    add(itemVisu, "");
    add(btnEncyclopedia, "");
    add(labelHowMany, "");
    add(amount, "slider");
    add(editBoxAmount, "");
    add(btnLess, "");
    add(btnMore, "");
    add(priceVisu, "");
    add(labelLowestPrice, "");
    add(editBoxPrice, "editBoxPrice");
    add(line, "");
    add(btnChange, "");

    const std::weak_ptr<gui::Slider> weakAmount = amount;
    const std::weak_ptr<gui::EditBox> weakBox = editBoxAmount;
    const auto step = [weakAmount](std::int64_t by) {
        return [weakAmount, by] {
            if (const auto s = weakAmount.lock())
                s->setValue(static_cast<float>(MarketRules::truncated(s->getValue()) + by));
        };
    };
    btnLess->onClick.connect(step(-1));
    btnMore->onClick.connect(step(1));
    amount->onValueChange.connect([weakBox](float value) {
        if (const auto box = weakBox.lock())
            box->setText(std::to_string(MarketRules::truncated(value)));
    });
    editBoxAmount->onTextChange.connect([weakBox, weakAmount](const gui::String& text) {
        const auto box = weakBox.lock();
        const auto s = weakAmount.lock();
        if (!box || !s)
            return;
        const MarketRules::AmountOutcome outcome =
            MarketRules::amountRule(text, MarketRules::truncated(s->getMinimum()),
                                    MarketRules::truncated(s->getMaximum()), MarketRules::truncated(s->getValue()));
        // Rewriting the text runs this rule again for the end of the range.
        if (outcome.text)
            box->setText(std::to_string(*outcome.text));
        if (outcome.nb != MarketRules::truncated(s->getValue()))
            s->setValue(static_cast<float>(outcome.nb));
    });
    btnRemove->onClick.connect([this] { callbackRemoveFromMarket(); });
    btnChange->onClick.connect([this] { callbackSetChanges(); });
    btnEncyclopedia->onClick.connect([this, soldIs = offer.soldIs] { openEncyclopedia(soldIs, false); });

    requestOwnOfferData(offer.soldIs, labelLowestPrice);
}

void ShowOfferPanel::requestOwnOfferData(const ItemStack& soldIs, const std::weak_ptr<gui::Label>& lowestLabel) {
    ItemStack single = soldIs;
    single.setNb(1);
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MapService::getStorage(),
        [this, itmd = soldIs.getITMD(), onOffer = soldIs.getNb()](const http::Response& r) {
            return handleOwnStorage(r.text, itmd, onOffer);
        },
        200);
    lr.addAsyncTask(
        MarketService::getLowestPublicMarketPrice(single.getITMD()),
        [this, lowestLabel](const http::Response& r) { return handleLowestPrice(r.text, lowestLabel); }, 200);
    GameClient::get()->request(lr);
}

bool ShowOfferPanel::handleOwnStorage(const std::string& text, const ItemTypeMetaData& itmd, std::uint64_t onOffer) {
    const MapService::StorageReply reply = MapService::readStorage(MapService::kGetStorage, text);
    if (reply.kind != MapService::StorageReply::Kind::Storage) {
        setEnabled(true);
        if (reply.kind == MapService::StorageReply::Kind::Refused) {
            if (m_closed)
                LOG_ERROR(logger, "Error: {}", reply.errorId);
            else
                Reply::toastRefusal(reply.errorId, "Error in getting storage");
        } else if (!m_closed) {
            Reply::toastError(tr("Error in getting storage"));
        }
        return false;
    }
    if (m_closed) {
        setEnabled(true);
        LOG_INFO(logger, "Offer panel closed: reply to {} only logged", MapService::kGetStorage);
        return false;
    }
    const MarketRules::AmountRange range =
        MarketRules::ownOfferRange(onOffer, MarketRules::storageCount(reply.storage, reply.serverTime, itmd));
    if (const auto amount = get<gui::Slider>("slider")) {
        amount->setMaximum(static_cast<float>(range.maximum));
        amount->setMinimum(static_cast<float>(range.minimum));
    }
    return true;
}

bool ShowOfferPanel::handleLowestPrice(const std::string& text, const std::weak_ptr<gui::Label>& lowestLabel) {
    setEnabled(true);
    const Reply::Body body = Reply::classify(text);
    std::optional<std::uint64_t> lowest;
    const bool refused = body.kind == Reply::Kind::Refusal;
    if (refused || !Reply::guard(MarketService::kGetLowestPublicMarketPrice,
                                 [&] { lowest = Reply::nullableU64(Reply::expectObject(body), "lowest_price"); })) {
        if (refused && m_closed)
            LOG_ERROR(logger, "Error: {}", body.detail);
        else if (refused)
            Reply::toastRefusal(body.detail, "Error in getting lowest item price");
        else if (!m_closed)
            Reply::toastError(tr("Error in getting lowest item price"));
        return false;
    }
    if (m_closed) {
        LOG_INFO(logger, "Offer panel closed: reply to {} only logged", MarketService::kGetLowestPublicMarketPrice);
        return false;
    }
    if (const auto l = lowestLabel.lock())
        l->setText(tr("Lowest public market price") + ": " + (lowest ? std::to_string(*lowest) : "None"));
    return true;
}

void ShowOfferPanel::callbackSetChanges() {
    const auto amount = get<gui::Slider>("slider");
    const auto priceBox = get<gui::EditBox>("editBoxPrice");
    if (!amount || !priceBox)
        return;
    const auto nbAdded = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(MarketRules::truncated(amount->getValue()), INT32_MIN, INT32_MAX));
    const std::optional<std::uint32_t> price =
        MarketRules::newUnitPrice(priceBox->getText(), static_cast<std::uint32_t>(m_unitPrice));
    if (!price) {
        Reply::toastError(tr("You must select a valid price"));
        return;
    }
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::changeOffer(m_offerId, nbAdded, *price),
        [this](const http::Response& r) { return handleDone(r.text, MarketService::kChangeOffer); }, 200);
    GameClient::get()->request(lr);
}

void ShowOfferPanel::callbackRemoveFromMarket() {
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::removeFromMarket(m_offerId),
        [this](const http::Response& r) { return handleDone(r.text, MarketService::kRemoveFromMarket); }, 200);
    GameClient::get()->request(lr);
}

bool ShowOfferPanel::handleDone(const std::string& text, std::string_view route) {
    if (!actionAccepted(text, route))
        return false;
    if (m_closed)
        LOG_INFO(logger, "Offer panel closed: reply to {} only logged", route);
    close();
    return true;
}
