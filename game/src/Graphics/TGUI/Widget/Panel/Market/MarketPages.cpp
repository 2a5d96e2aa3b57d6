// The market window's pages of the player's own offers, of the public demand and of the starter offers.

#include "MarketWidgets.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/I_ClientHost.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/common.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>

#include <string>

namespace {

using market_widgets::outlineLabel;
using market_widgets::textSize;

using MarketRules::Page;

// A labelled column of a card: the label at the top, the tile below it, square.
gui::Group::Ptr tileColumn(const gui::Layout2d& size, const std::string& textId, gui::Label::Ptr& label) {
    auto group = gui::Group::create(size);
    label = outlineLabel(tr(textId));
    label->setOrigin(0.5f, 0.f);
    label->setPosition({"50%", "2%"});
    group->add(label, "");
    return group;
}

} // namespace

void MarketPlace::seeMyOffers() {
    showPage(Page::MyOffers);
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    asyncFetchMoney(lr);
    lr.addAsyncTask([] { return MarketService::getOwnedWaitingOffers(); },
                    [this](const http::Response& r) { return handleOwnOffers(r.text); }, 200);
    GameClient::get()->request(lr);
}

bool MarketPlace::handleOwnOffers(const std::string& text) {
    auto sp = MyScrollablePanel::create({"100%", "100%"});
    m_groupContent->add(sp, "");
    std::vector<MarketRules::OwnOffer> offers;
    const bool read = Reply::guard(MarketService::kGetOwnedWaitingOffers,
                                   [&] { offers = MarketRules::readOwnOffers(Reply::parseObject(text)); });
    gui::Widget::Ptr last;
    for (const MarketRules::OwnOffer& offer : offers)
        addOwnOfferCard(*sp, offer, last);
    applyMarking(Page::MyOffers);
    return read;
}

void MarketPlace::addOwnOfferCard(gui::Container& area, const MarketRules::OwnOffer& offer, gui::Widget::Ptr& last) {
    const gui::Layout m("2%");
    auto panel = gui::Panel::create({"40%", 150.f * GuiManager::get().getScaleFactor()});
    panel->setRenderer(GuiManager::get().getTheme().getRenderer("PanelLightRound"));
    panel->setOrigin(0.5f, 0.f);
    panel->setPosition({"50%", last ? gui::bindBottom(last) + m : m});

    gui::Label::Ptr labelOffered;
    auto groupTrade = tileColumn({"33%", "100%"}, "Sold item", labelOffered);
    auto itemVisu = PictureTextWidget::create(PictureText::fromItemStack(offer.isSold, false));
    itemVisu->setOrigin(0.5f, 0.5f);
    itemVisu->setSize({gui::bindHeight(*itemVisu), gui::Layout("90%") - gui::bindHeight(labelOffered)});
    itemVisu->setPosition({"50%", gui::Layout("95%") - gui::bindHeight(*itemVisu) * 0.5f});
    groupTrade->add(itemVisu, "");
    panel->add(groupTrade, "");

    gui::Label::Ptr labelCost;
    auto groupCost = tileColumn({"33%", "100%"}, "Unit cost", labelCost);
    groupCost->setPosition({gui::bindRight(groupTrade), 0});
    // The unit price as the server sends it, 64 bits wide.
    auto money = PictureTextWidget::create(PictureText::fromMoney(offer.unitPrice));
    money->setOrigin(0.5f, 0.5f);
    money->setSize({gui::bindHeight(*money), gui::Layout("90%") - gui::bindHeight(labelCost)});
    money->setPosition({"50%", gui::bindTop(itemVisu) + gui::bindHeight(itemVisu) * 0.5f});
    groupCost->add(money, "");
    panel->add(groupCost, "");

    auto groupBtn = gui::Group::create({"33%", "100%"});
    groupBtn->setPosition({gui::bindRight(groupCost), 0});
    auto btnCustom = ComboButton::create(gui::String(tr("Custom")));
    btnCustom->setSize({"80%", textSize() * 1.5f});
    btnCustom->setOrigin(0.5f, 0.5f);
    btnCustom->setPosition({"50%", "30%"});
    auto btnRemove = ComboButton::create(gui::String(tr("Remove")));
    btnRemove->setSize({"80%", textSize() * 1.5f});
    btnRemove->setOrigin(0.5f, 0.5f);
    btnRemove->setPosition({"50%", "70%"});
    groupBtn->add(btnCustom, "");
    groupBtn->add(btnRemove, "");
    panel->add(groupBtn, "");

    itemVisu->onClick.connect([this, stack = offer.isSold] { openEncyclopedia(stack); });
    btnCustom->onClick.connect([this, id = offer.id] { customOwnOffer(id); });
    btnRemove->onClick.connect([this, id = offer.id] { removeOwnOffer(id); });
    area.add(panel, "");
    last = panel;
}

void MarketPlace::removeOwnOffer(std::uint64_t idOffer) {
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::removeFromMarket(idOffer),
        [this](const http::Response& r) {
            const Reply::Acceptance done = Reply::accepted(r.text, MarketService::kRemoveFromMarket);
            if (done.kind == Reply::Acceptance::Kind::Refused) {
                Reply::toastRefusal(done.detail);
                applyMarking(Page::MyOffers);
                return false;
            }
            // Done, or a body that says nothing readable: the server's list tells.
            seeMyOffers();
            return true;
        },
        200);
    GameClient::get()->request(lr);
}

void MarketPlace::customOwnOffer(std::uint64_t idOffer) {
    openOfferView(idOffer, [](MarketPlace& market) { market.seeMyOffers(); });
}

void MarketPlace::openEncyclopedia(const ItemStack& stack) {
    auto page = Encyclopedia::create(Encyclopedia::getRouteFor(stack), true);
    openWindow(page, page->onClose, {.size = gui::Layout2d{"50%", "95%"}});
}

void MarketPlace::seeDemand() {
    showPage(Page::Demand);
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::getPublicDemand(), [this](const http::Response& r) { return handleDemand(r.text); }, 200);
    GameClient::get()->request(lr);
}

bool MarketPlace::handleDemand(const std::string& text) {
    applyMarking(Page::Demand);
    auto sp = MyScrollablePanel::create({"100%", "100%"});
    m_groupContent->add(sp, "");
    // Shown whole or not at all; a refusal has no list and shows the empty page too.
    std::vector<ItemTypeMetaData> wanted;
    if (!Reply::guard(MarketService::kGetPublicDemand,
                      [&] { wanted = MarketRules::readDemand(Reply::parseObject(text)); }))
        return false;
    const gui::Layout m("2%");
    const gui::Layout side = (gui::Layout("100%") - m * static_cast<float>(MarketRules::kDemandTilesPerRow + 1)) /
                             static_cast<float>(MarketRules::kDemandTilesPerRow);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        auto tile = PictureTextWidget::create(PictureText::fromItemTypeMetaDataWithName(wanted[i]));
        tile->setSize({side, gui::bindWidth(*tile)});
        const auto column = static_cast<float>(i % MarketRules::kDemandTilesPerRow);
        const auto row = static_cast<float>(i / MarketRules::kDemandTilesPerRow);
        tile->setPosition({m + (gui::bindWidth(*tile) + m) * column, m + (gui::bindWidth(*tile) + m) * row});
        tile->onClick.connect([this, itmd = wanted[i]] { seeSpecificMarket(itmd); });
        sp->add(tile, "");
    }
    return true;
}

void MarketPlace::seeAutoOffers() {
    showPage(Page::AutoOffers);
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    asyncFetchMoney(lr);
    lr.addAsyncTask([this] { return buildStarterOffers(); });
    GameClient::get()->request(lr);
}

bool MarketPlace::buildStarterOffers() {
    applyMarking(Page::AutoOffers);
    auto sp = MyScrollablePanel::create({"100%", "100%"});
    m_groupContent->add(sp, "");
    const std::vector<MarketRules::StarterOffer> offers = MarketRules::starterOffers(m_cacheMoney);
    for (std::size_t i = 0; i < offers.size(); ++i) {
        const MarketRules::StarterOffer& offer = offers[i];
        auto panel = gui::Panel::create({"35%", 180.f * GuiManager::get().getScaleFactor()});
        panel->setRenderer(GuiManager::get().getTheme().getRenderer("PanelLightRound"));
        panel->setPosition(
            {i % 2 == 0 ? "10%" : "55%",
             gui::Layout("2%") + (gui::bindHeight(*panel) + gui::Layout("2%")) * static_cast<float>(i / 2)});

        gui::Label::Ptr labelOffered;
        auto left = tileColumn({"41%", "80%"}, "Offered", labelOffered);
        left->setPosition({"6%", 0});
        auto itemVisu = PictureTextWidget::create(PictureText::fromItemStack(offer.stack, false));
        itemVisu->setOrigin(0.5f, 0.5f);
        itemVisu->setSize({gui::bindHeight(*itemVisu), gui::Layout("90%") - gui::bindHeight(labelOffered)});
        itemVisu->setPosition({"50%", gui::Layout("95%") - gui::bindHeight(*itemVisu) * 0.5f});
        left->add(itemVisu, "");
        panel->add(left, "");

        gui::Label::Ptr labelCost;
        auto right = tileColumn({"41%", "80%"}, "Cost", labelCost);
        right->setPosition({gui::bindRight(left) + gui::Layout("6%"), 0});
        auto money = PictureTextWidget::create(PictureText::fromMoney(std::uint64_t{offer.price}));
        money->setOrigin(0.5f, 0.5f);
        money->setSize({gui::bindHeight(*money), gui::bindHeight(itemVisu)});
        money->setPosition({"50%", gui::bindTop(itemVisu) + gui::bindHeight(itemVisu) * 0.5f});
        right->add(money, "");
        panel->add(right, "");

        // The one text of the page shown as it stands.
        auto buy = ComboButton::create(gui::String("Buy"));
        buy->setOrigin(0.5f, 0.5f);
        buy->setSize({"16%", textSize() * 1.5f});
        buy->setPosition({"50%", "85%"});
        panel->add(buy, "");

        itemVisu->onClick.connect([this, stack = offer.stack] { openEncyclopedia(stack); });
        buy->onClick.connect([this, offer] { buyStarterOffer(offer); });
        sp->add(panel, "");
    }
    return true;
}

void MarketPlace::buyStarterOffer(const MarketRules::StarterOffer& offer) {
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask([this, itmd = offer.stack.getITMD()] {
        // A convenience for the current land only: other lands and the server's own checks are not seen here.
        if (MarketRules::alreadyOnLand(m_sc.get().getRegistry(), itmd)) {
            Reply::toastError(tr("You already have this building in your current land"));
            applyMarking(Page::AutoOffers);
            return false;
        }
        return true;
    });
    lr.addAsyncTask([offer] { return MarketService::acceptNPCOffer(offer.stack, offer.price); },
                    [this](const http::Response& r) {
                        applyMarking(Page::AutoOffers);
                        const Reply::Acceptance done = Reply::accepted(r.text, MarketService::kAcceptNpcOffer);
                        if (!done.ok())
                            return Reply::failInGame(done);
                        if (I_ClientHost* host = GameClient::get()->getApplication())
                            host->broadcastAnnounce(tr("Items bought"));
                        Tutorial::get().receiveAction(TutorialAction::ItemsBought);
                        return true;
                    },
                    200);
    asyncFetchMoney(lr);
    GameClient::get()->request(lr);
}
