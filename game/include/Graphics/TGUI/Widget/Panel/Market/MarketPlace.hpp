#pragma once

// The market window: a closeable panel with a title, two rows of tab buttons, the player's money at the top left
// and one content area showing one market page at a time (all offers, one item kind, the player's offers, the
// public demand, making an offer, the automatic sale, the starter offers).
//
// Contract:
// - The opener creates it, calls one page method, then sizes, places and layers it (the base scene and the cloud
//   storage panel use the layer id "marketPlace", which the tutorial looks for) and removes its layer on onClose.
//   The constructor sends nothing; the money label reads "fetching" until the first money reply.
// - A page applies its marking when shown and again once the window is idle: the window enabled, the page buttons
//   of its tab shown, the buttons of the current tab and page disabled ("marked"). A page whose content request
//   was refused or unusable is shown unmarked, so it can be asked again. While any request of the window or of its
//   pages runs, the window is disabled, onClose included, so it cannot be closed (WindowScope, made in create).
// - Requests go through the window's scope: a page's requests are of the kind "page", the search of the kind
//   "search", so a superseded reply is dropped. Purchases, sales and removals of own offers are actions owned by
//   actionOwner() (the scene): their success, tutorial action and toast happen even once the window is gone.
//   Child windows (offer views, the purchase window, help, encyclopedia, pickers) open through the scope and
//   close with the window. Replies are read whole before anything is shown; money and prices stay unsigned 64-bit
//   up to the labels and tiles, which show plain digits.
// - It holds its scene by reference and never outlives it: the GUI is cleared at every scene switch. Main thread.

#include "Graphics/SFML/Chart.hpp"
#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Network/LinkedRequests.hpp"

#include <gui/Group.hpp>
#include <gui/CanvasSFML.hpp>
#include <gui/EditBox.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/Slider.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SceneBase;

class MarketPlace : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<MarketPlace>;

    // One public offer as the client holds it.
    struct DataOffer {
        std::uint64_t idOffer = 0;
        std::uint64_t sellerId = 0;
        ItemStack isSold;
        std::uint64_t unitPrice = 0;
    };

    MarketPlace(std::reference_wrapper<SceneBase> scene, const char* typeName = "MarketPlace",
                bool initRenderer = true);
    ~MarketPlace() override;
    static Ptr create(std::reference_wrapper<SceneBase> scene);

    // The onClose signal, every direct child and the seven tab buttons; the window's own flag stays.
    void setEnabled(bool enabled) override;

    // Page `page` (from 0) of all public offers, forty a page.
    void seeAllMarket(unsigned int page);
    // The market of one item kind; a given kind is kept as the one sought.
    void seeSpecificMarket(std::optional<ItemTypeMetaData> itmdSelected);
    void seeMyOffers();
    void seeDemand();
    // The make-offer page, with that stack chosen when given.
    void seeMakeOffer(const std::optional<ItemStack>& isAlreadySet);
    // The automatic-sale page, filled with that inventory: "autoSalePage" in the content area.
    void seeAutoSale(const Inventory& invAlreadySet);
    void seeAutoOffers();

    // The purchase window over these offers, at this window's size; closing it shows the market of the item sought
    // again.
    void openBuyMultipleOffers(const std::vector<DataOffer>& offers);
    // The owner of the actions of this window and of the windows over it (the scene): an action's effects outlive
    // the window.
    std::weak_ptr<const void> actionOwner() const;

    // Read-only views for the pages and tests.
    std::uint64_t getCacheMoney() const { return m_cacheMoney; }
    const ItemTypeMetaData& getItmdSought() const { return m_itmdSought; }
    const gui::Group::Ptr& getGroupContent() const { return m_groupContent; }
    const std::vector<DataOffer>& getSaleOrders() const { return m_saleOrders; }
    const Chart& getPriceChart() const { return m_priceChart; }

    // The search page's widgets while it is shown, for its handlers and tests.
    struct SearchPage;
    const SearchPage* getSearchPage() const { return m_search.get(); }

private:
    friend class BuyMultipleOffers;
    friend class MakeAutoSell;
    friend class MakePublicOfferPanel;
    friend class ShowOfferPanel;

    // Appends the money request, sent when the chain reaches it (a content panel's own chain).
    void asyncFetchMoney(LinkedRequests& lr);
    // The money request through the scope, of the kind `kind`; `then` runs once the money is shown.
    void fetchMoney(const char* kind, std::function<void()> then = {});
    void showMoney(std::uint64_t money);
    // The money in the room between its icon and the title, in smaller type when the global size does not fit.
    void fitMoney();
    // Shows `page`'s marking, its tabs marked or not, and makes it the one applied once the window is idle.
    void applyMarking(MarketRules::Page page, bool marked = true);
    // The marking of the page shown, unless a request still runs (the scope applies it at its end).
    void redoMarking();
    // Starts showing a page: its marking, the content emptied; `filled` false until its content came.
    void showPage(MarketRules::Page page, bool filled = true);
    // A content panel's request for the window's enabling: false disables it, true applies `page`'s marking.
    void connectAskEnabled(gui::SignalBool& signal, MarketRules::Page page);
    void buildAllOffers(unsigned int page, const MarketRules::AllOffers& reply);
    void openOffer(std::uint64_t idOffer);
    // The offer panel over the window; its close shows what backTo shows, the route taken off the map.
    void openOfferView(std::uint64_t idOffer, std::function<void(MarketPlace&)> backTo);
    void openHelp();

    // The search page's parts and steps.
    void buildSearchForms(SearchPage& w);
    void buildChartOrderBook(SearchPage& w);
    void buildBuySell(SearchPage& w);
    void connectSearchPage(const std::shared_ptr<SearchPage>& page);
    void itmdSoughtChanged();
    void showSearch(SearchPage& page, const MarketRules::SearchReply& reply);
    void updateSfmlCanvas();
    void selectIt();
    void openChooser(MarketRules::Chooser chooser, PictureTextWidget& tile);
    void chooseQuality(ComboButton& button, std::optional<MetaDataItem::Quality> quality);
    void onAmountText(const gui::String& text);
    void buySelected();
    void askPublicDemand();
    void openSearchOffer(std::uint64_t idOffer, const ItemTypeMetaData& itmd);
    // The own-offers page's steps.
    void addOwnOfferCard(gui::Container& area, const MarketRules::OwnOffer& offer, gui::Widget::Ptr& last);
    void removeOwnOffer(std::uint64_t idOffer);
    void customOwnOffer(std::uint64_t idOffer);
    void openEncyclopedia(const ItemStack& stack);
    // The demand page's tiles.
    void showDemand(gui::Container& area, const std::vector<ItemTypeMetaData>& wanted);
    // The starter page's steps.
    void buildStarterOffers();
    void buyStarterOffer(const MarketRules::StarterOffer& offer);
    ComboButton::Ptr& tabButton(MarketRules::Tab tab);

    std::reference_wrapper<SceneBase> m_sc;
    std::uint64_t m_cacheMoney = 0;
    gui::Label::Ptr m_title;
    ItemTypeMetaData m_itmdSought;
    gui::Panel::Ptr m_groupBtn;
    gui::Panel::Ptr m_groupSubBtn;
    gui::Group::Ptr m_groupContent;
    ComboButton::Ptr m_btnPublicMarket;
    ComboButton::Ptr m_btnMarket;
    ComboButton::Ptr m_btnMyOffers;
    ComboButton::Ptr m_btnDemand;
    ComboButton::Ptr m_btnAutoMarket;
    ComboButton::Ptr m_btnAutoSale;
    ComboButton::Ptr m_btnAutoOffers;
    std::vector<DataOffer> m_saleOrders;
    Chart m_priceChart;
    std::shared_ptr<SearchPage> m_search;
    // The page shown, whose marking the window applies once idle, and whether its content came.
    MarketRules::Page m_pageShown = MarketRules::Page::AllOffers;
    bool m_pageFilled = true;
    // Made in create; destroyed first, so its children close before the widgets go.
    std::unique_ptr<WindowScope> m_scope;
};

class MyScrollablePanel;

struct MarketPlace::SearchPage {
    gui::Group::Ptr groupFormSimple;
    gui::Group::Ptr groupFormDetailed;
    gui::Group::Ptr groupChartOrderBook;
    gui::Group::Ptr groupBuySell;
    PictureTextWidget::Ptr itemVisu;
    PictureTextWidget::Ptr btnItemType;
    PictureTextWidget::Ptr btnEntityTarget;
    PictureTextWidget::Ptr btnSkin;
    PictureTextWidget::Ptr btnDye;
    ComboButton::Ptr btnViewAll;
    ComboButton::Ptr btnAdvancedResearch;
    ComboButton::Ptr btnSimpleResearch;
    ComboButton::Ptr btnNone;
    ComboButton::Ptr btnBronze;
    ComboButton::Ptr btnSilver;
    ComboButton::Ptr btnGold;
    ComboButton::Ptr btnChart;
    ComboButton::Ptr btnOrderBook;
    ComboButton::Ptr btnWantToBuy;
    ComboButton::Ptr btnLess;
    ComboButton::Ptr btnMore;
    ComboButton::Ptr btnBuy;
    ComboButton::Ptr btnMakeOffer;
    gui::CanvasSFML::Ptr sfmlCanvas;
    std::shared_ptr<MyScrollablePanel> orderBook;
    gui::Slider::Ptr slider;
    gui::EditBox::Ptr editBoxAmount;
    // The chooser or item type picker open over the form, if any.
    gui::Widget::Ptr overlay;
};
