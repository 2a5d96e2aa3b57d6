// The market window's pages of the player's own offers, of the public demand and of the starter offers.

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Network/GameClient.hpp"
#include "Network/I_ClientHost.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>

#include <string>

namespace {

using makers::outlinedLabel;
using makers::textSize;

using MarketRules::Page;

// A labelled column of a card: the label at the top, the tile below it, square.
gui::Group::Ptr tileColumn(const gui::Layout2d& size, const char* textId, gui::Label::Ptr& label) {
    // Returns the group with only its label in it. The label is handed back as well, because
    // callers size their tile by the height it leaves free.
    auto group = gui::Group::create(size);
    label = outlinedLabel(tr(textId));
    label->setOrigin(0.5f, 0.f);
    label->setPosition({"50%", "2%"});
    group->add(label, "");
    return group;
}

// The column of a card's item: its label, then the stack's tile filling the rest, square.
gui::Group::Ptr itemColumn(const gui::Layout2d& size, const char* textId, const ItemStack& stack,
                           PictureTextWidget::Ptr& itemVisu) {
    // The tile is handed back through itemVisu so that the caller can connect its click and align
    // the price tile with it.
    gui::Label::Ptr label;
    auto group = tileColumn(size, textId, label);
    itemVisu = PictureTextWidget::create(PictureText::fromItemStack(stack, false));
    itemVisu->setOrigin(0.5f, 0.5f);
    // In a column 150 high with a label of 20, the tile is 135 - 20 = 115 high and as wide.
    itemVisu->setSize({gui::bindHeight(*itemVisu), gui::Layout("90%") - gui::bindHeight(label)});
    // The origin is the centre, so half the height is taken off to put the lower edge at 95%. In
    // the same example the centre is at 142.5 - 57.5 = 85 and the tile runs from 27.5 to 142.5,
    // just below the label that ends at 23.
    itemVisu->setPosition({"50%", gui::Layout("95%") - gui::bindHeight(*itemVisu) * 0.5f});
    group->add(itemVisu, "");
    return group;
}

} // namespace

// Shows the page, refreshes the money and asks for the offers only from the money's callback, so
// the two requests run one after the other.
void MarketPlace::seeMyOffers() {
    showPage(Page::MyOffers);
    // The list is shown, empty, also when the reply is refused or unusable.
    auto sp = MyScrollablePanel::create({"100%", "100%"});
    // The callbacks hold this panel by shared pointer, so a late reply fills this panel and not
    // another page that has since taken its place.
    m_groupContent->add(sp, "spPage");
    fetchMoney("page", [this, sp] {
        m_scope->ask<std::vector<MarketRules::OwnOffer>>(
            {.route = MarketService::kGetOwnedWaitingOffers,
             .send = [] { return MarketService::getOwnedWaitingOffers(); },
             .read = [](const Reply::Body& body) { return MarketRules::readOwnOffers(Reply::expectObject(body)); },
             .done =
                 [this, sp](std::vector<MarketRules::OwnOffer>& offers) {
                     // Starts empty for each reply; addOwnOfferCard moves it on to the card just
                     // added.
                     gui::Widget::Ptr last;
                     for (const MarketRules::OwnOffer& offer : offers)
                         addOwnOfferCard(*sp, offer, last);
                 },
             .failure = WindowScope::Failure::LogOnly,
             .kind = "page"});
    });
}

// Adds one card with the item, its unit cost and two buttons. The parameter last is read to place
// the card under the former one and then set to the new card, so calls must follow the display
// order; an empty last means the top of the list.
void MarketPlace::addOwnOfferCard(gui::Container& area, const MarketRules::OwnOffer& offer, gui::Widget::Ptr& last) {
    const gui::Layout m("2%");
    // The height is in scaled pixels and not a share of the area, so many offers make the list
    // scroll instead of shrinking the cards.
    auto panel = gui::Panel::create({"40%", 150.f * GuiManager::get().getScaleFactor()});
    panel->setRenderer(GuiManager::get().getTheme().getRenderer("PanelLightRound"));
    panel->setOrigin(0.5f, 0.f);
    panel->setPosition({"50%", last ? gui::bindBottom(last) + m : m});

    PictureTextWidget::Ptr itemVisu;
    auto groupTrade = itemColumn({"33%", "100%"}, QM_TEXT_ID("Sold item"), offer.isSold, itemVisu);
    panel->add(groupTrade, "");

    gui::Label::Ptr labelCost;
    auto groupCost = tileColumn({"33%", "100%"}, QM_TEXT_ID("Unit cost"), labelCost);
    groupCost->setPosition({gui::bindRight(groupTrade), 0});
    // The unit price as the server sends it, 64 bits wide.
    auto money = PictureTextWidget::create(PictureText::fromMoney(offer.unitPrice));
    money->setOrigin(0.5f, 0.5f);
    money->setSize({gui::bindHeight(*money), gui::Layout("90%") - gui::bindHeight(labelCost)});
    // Binds to the item tile although that is in the other column. This lines up because both
    // columns start at the top of the card and have its full height.
    money->setPosition({"50%", gui::bindTop(itemVisu) + gui::bindHeight(itemVisu) * 0.5f});
    groupCost->add(money, "picTextCost");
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

    // The handlers copy the stack and the id, since offer refers to the reply's vector, which need
    // not exist any more when the player clicks.
    itemVisu->onClick.connect([this, stack = offer.isSold] { openEncyclopedia(stack); });
    btnCustom->onClick.connect([this, id = offer.id] { customOwnOffer(id); });
    btnRemove->onClick.connect([this, id = offer.id] { removeOwnOffer(id); });
    area.add(panel, "");
    last = panel;
}

// The card isn't taken out locally. The list is fetched again, so the page shows what the server
// still holds.
void MarketPlace::removeOwnOffer(std::uint64_t idOffer) {
    m_scope->ask<bool>({.route = MarketService::kRemoveFromMarket,
                        .send = [idOffer] { return MarketService::removeFromMarket(idOffer); },
                        // Done, or JSON that says nothing readable: the server's list tells.
                        .read = [](const Reply::Body&) { return true; },
                        .done = [this](bool&) { seeMyOffers(); },
                        .failure = WindowScope::Failure::LogOnly,
                        .action = true,
                        // A refusal keeps the cards; a body that is not JSON: the server's list tells.
                        .failed =
                            [this](const Reply::Body& body) {
                                if (body.kind == Reply::Kind::Refusal)
                                    Reply::toastRefusal(body.detail);
                                else
                                    seeMyOffers();
                            }});
}

// Hands over a callback leading back to this list. It captures nothing and gets the market as its
// argument, so it holds no pointer that could go stale.
void MarketPlace::customOwnOffer(std::uint64_t idOffer) {
    openOfferView(idOffer, [](MarketPlace& market) { market.seeMyOffers(); });
}

// The stack decides which encyclopedia route is opened; the window belongs to the market's scope.
void MarketPlace::openEncyclopedia(const ItemStack& stack) {
    m_scope->open(Encyclopedia::create(Encyclopedia::getRouteFor(stack), true), WindowKind::SideWindow);
}

// Asks for the list at once, without the money refresh that the other two pages make first.
void MarketPlace::seeDemand() {
    showPage(Page::Demand);
    // Shown whole or not at all; a refusal has no list and shows the empty page too.
    auto sp = MyScrollablePanel::create({"100%", "100%"});
    m_groupContent->add(sp, "spPage");
    m_scope->ask<std::vector<ItemTypeMetaData>>(
        {.route = MarketService::kGetPublicDemand,
         .send = [] { return MarketService::getPublicDemand(); },
         .read = [](const Reply::Body& body) { return MarketRules::readDemand(Reply::expectObject(body)); },
         .done = [this, sp](std::vector<ItemTypeMetaData>& wanted) { showDemand(*sp, wanted); },
         .failure = WindowScope::Failure::LogOnly,
         .kind = "page"});
}

// Lays the tiles out in a grid of squares, filled row by row from the left. A click leads to the
// market of that item type.
void MarketPlace::showDemand(gui::Container& sp, const std::vector<ItemTypeMetaData>& wanted) {
    const gui::Layout m("2%");
    // A row of n tiles has n + 1 margins, counting both edges. With 4 per row, for example, the
    // side would be (100% - 5 * 2%) / 4 = 22.5%.
    const gui::Layout side = (gui::Layout("100%") - m * static_cast<float>(MarketRules::kDemandTilesPerRow + 1)) /
                             static_cast<float>(MarketRules::kDemandTilesPerRow);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        auto tile = PictureTextWidget::create(PictureText::fromItemTypeMetaDataWithName(wanted[i]));
        tile->setSize({side, gui::bindWidth(*tile)});
        const auto column = static_cast<float>(i % MarketRules::kDemandTilesPerRow);
        // The division is done on integers before the cast, which gives whole rows. With 4 per
        // row, index 5 lands in column 1 of row 1, while a float division would put it at row
        // 1.25.
        const auto row = static_cast<float>(i / MarketRules::kDemandTilesPerRow);
        // The step down uses the width too, as the tiles are square.
        tile->setPosition({m + (gui::bindWidth(*tile) + m) * column, m + (gui::bindWidth(*tile) + m) * row});
        tile->onClick.connect([this, itmd = wanted[i]] { seeSpecificMarket(itmd); });
        sp.add(tile, "");
    }
}

// The offers are worked out from the cached money, so they are built only in the callback of its
// refresh. Until then the page has no list.
void MarketPlace::seeAutoOffers() {
    showPage(Page::AutoOffers);
    fetchMoney("page", [this] { buildStarterOffers(); });
}

// Makes the cards locally from m_cacheMoney, with no request for the offers themselves.
void MarketPlace::buildStarterOffers() {
    auto sp = MyScrollablePanel::create({"100%", "100%"});
    m_groupContent->add(sp, "spPage");
    const std::vector<MarketRules::StarterOffer> offers = MarketRules::starterOffers(m_cacheMoney);
    for (std::size_t i = 0; i < offers.size(); ++i) {
        const MarketRules::StarterOffer& offer = offers[i];
        auto panel = gui::Panel::create({"35%", 180.f * GuiManager::get().getScaleFactor()});
        panel->setRenderer(GuiManager::get().getTheme().getRenderer("PanelLightRound"));
        // Even indexes go left, odd ones right. The columns cover 10% to 45% and 55% to 90%, and i
        // / 2 gives the row, so index 3 is the right card of the second row.
        panel->setPosition(
            {i % 2 == 0 ? "10%" : "55%",
             gui::Layout("2%") + (gui::bindHeight(*panel) + gui::Layout("2%")) * static_cast<float>(i / 2)});

        PictureTextWidget::Ptr itemVisu;
        // Across the card, 6% + 41% + 6% + 41% + 6% make up the full width. The columns stop at
        // 80% of the height to leave room for the button centred at 85%.
        auto left = itemColumn({"41%", "80%"}, QM_TEXT_ID("Offered"), offer.stack, itemVisu);
        left->setPosition({"6%", 0});
        panel->add(left, "");

        gui::Label::Ptr labelCost;
        auto right = tileColumn({"41%", "80%"}, QM_TEXT_ID("Cost"), labelCost);
        right->setPosition({gui::bindRight(left) + gui::Layout("6%"), 0});
        auto money = PictureTextWidget::create(PictureText::fromMoney(std::uint64_t{offer.price}));
        money->setOrigin(0.5f, 0.5f);
        // Takes its height from the item tile, so both tiles have the same size as well as the
        // same centre.
        money->setSize({gui::bindHeight(*money), gui::bindHeight(itemVisu)});
        money->setPosition({"50%", gui::bindTop(itemVisu) + gui::bindHeight(itemVisu) * 0.5f});
        right->add(money, "picTextCost");
        panel->add(right, "");

        // The one text of the page shown as it stands.
        auto buy = ComboButton::create(gui::String("Buy"));
        buy->setOrigin(0.5f, 0.5f);
        buy->setSize({"16%", textSize() * 1.5f});
        buy->setPosition({"50%", "85%"});
        panel->add(buy, "btnBuy");

        // Both handlers need copies: offer refers to an element of the local vector, which is gone
        // once this method returns.
        itemVisu->onClick.connect([this, stack = offer.stack] { openEncyclopedia(stack); });
        buy->onClick.connect([this, offer] { buyStarterOffer(offer); });
        sp->add(panel, "");
    }
}

// Stops with a message if the item is already found on the current land; otherwise the stack and
// price of the card are sent for acceptance.
void MarketPlace::buyStarterOffer(const MarketRules::StarterOffer& offer) {
    // A convenience for the current land only: other lands and the server's own checks are not seen here.
    if (MarketRules::alreadyOnLand(m_sc.get().getRegistry(), offer.stack.getITMD())) {
        Reply::toastError(tr("You already have this building in your current land"));
        return;
    }
    // The request copies the offer because the parameter may refer to the one held by the clicked
    // button. On success the money is fetched again, but the cards are not rebuilt here.
    m_scope->ask<bool>({.route = MarketService::kAcceptNpcOffer,
                        .send = [offer] { return MarketService::acceptNPCOffer(offer.stack, offer.price); },
                        .read = MarketRules::acceptedBody,
                        .done = [this](bool&) { fetchMoney("page"); },
                        .effects =
                            [](bool&) {
                                // The announce needs a host and is skipped without one; the
                                // tutorial is told either way.
                                if (I_ClientHost* host = GameClient::get()->getApplication())
                                    host->broadcastAnnounce(tr("Items bought"));
                                Tutorial::get().receiveAction(TutorialAction::ItemsBought);
                            },
                        .action = true});
}
