/*
 * Builds the market window and switches the page shown inside it. Clicks on the tabs, arrows and
 * tiles end in a see… method, which calls showPage to empty the content group and mark the tabs,
 * then fills the group from a server reply or with a new panel. Requests and child windows go
 * through m_scope, whose busy state greys the window out, while m_pageShown and m_pageFilled hold
 * what is needed to mark the tabs again afterwards. The window has to come from create, because
 * the constructor leaves m_scope unset and the pages use it.
 */
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/BuyMultipleOffers.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MakeAutoSell.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MakePublicOfferPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/ShowOfferPanel.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>

#include <array>
#include <string>
#include <utility>

namespace {

using makers::outlinedLabel;
using makers::textSize;

using MarketRules::Page;
using MarketRules::Tab;

// setEnabled and applyMarking both walk this list, so a tab left out of it would keep whatever
// enabled and visible state it had when the page changes.
constexpr std::array<Tab, 7> kTabs{Tab::PublicMarket, Tab::Market,   Tab::MyOffers,  Tab::Demand,
                                   Tab::AutoMarket,   Tab::AutoSale, Tab::AutoOffers};

// The row is transparent and has only a bottom border of 2, which draws the line under its tabs.
gui::Panel::Ptr tabRow(const gui::Layout2d& size) {
    auto row = gui::Panel::create(size);
    row->getRenderer()->setBorders({0, 0, 0, 2});
    row->getRenderer()->setBorderColor({50, 50, 50, 255});
    row->getRenderer()->setBackgroundColor({0, 0, 0, 0});
    return row;
}

// The origin is the button's centre, so x names the middle of the tab and not its left edge: a
// width of "23%" at "35%" covers 23.5% to 46.5% of the row. The height follows the text size, not
// the row.
ComboButton::Ptr addTabButton(gui::Container& row, const char* textId, const gui::Layout& width, const char* x,
                              const gui::String& name) {
    auto button = ComboButton::create(gui::String(tr(textId)));
    button->setSize({width, textSize() * 2.25f});
    button->setOrigin(0.5f, 0.5f);
    button->setPosition({x, "50%"});
    row.add(button, name);
    return button;
}

} // namespace

MarketPlace::MarketPlace(std::reference_wrapper<SceneBase> scene, const char* typeName, bool initRenderer)
    : CloseablePanel(typeName, initRenderer), m_sc(scene),
      m_priceChart({0.f, 0.f}, {50.f, 50.f}, *GuiManager::get().getFontSFML(FontEnum::DEJA_VU), tr("Time"),
                   tr("Price")) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    m_margin = "2%";

    auto help = ComboButton::create(true, TextureGUIEnum::HELP, 0.07f, {0, 0});
    help->setSize({gui::bindHeight(*help), "6%"});
    help->setPosition({"2%", "2%"});
    help->onClick.connect([this] { openHelp(); });
    add(help, "btnHelp");

    auto title = m_title = outlinedLabel(tr("Market place"));
    title->setHorizontalAlignment(gui::Label::HorizontalAlignment::Center);
    title->setTextSize(2 * gui::getGlobalTextSize());
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", "2%"});
    add(title, "");

    m_groupBtn = tabRow({"80%", "8%"});
    m_groupBtn->setOrigin(0.5f, 0.f);
    m_groupBtn->setPosition({"50%", gui::bindBottom(title)});
    add(m_groupBtn, "groupBtn");
    m_btnPublicMarket = addTabButton(*m_groupBtn, QM_TEXT_ID("Public market"), "23%", "35%", "btnPublicMarket");
    m_btnAutoMarket = addTabButton(*m_groupBtn, QM_TEXT_ID("Auto market"), "23%", "65%", "btnAutoMarket");

    m_groupSubBtn = tabRow({"90%", "8%"});
    m_groupSubBtn->setPosition({"5%", gui::bindBottom(m_groupBtn)});
    add(m_groupSubBtn, "");
    m_btnMarket = addTabButton(*m_groupSubBtn, QM_TEXT_ID("Market"), "20%", "17%", "");
    m_btnMyOffers = addTabButton(*m_groupSubBtn, QM_TEXT_ID("My offers"), "20%", "50%", "");
    m_btnDemand = addTabButton(*m_groupSubBtn, QM_TEXT_ID("Demand"), "20%", "83%", "");
    // This tab and the next share the row with the three above and overlap them: "Auto sale"
    // covers 13.5% to 36.5%, where "Market" covers 7% to 27%. That works because
    // MarketRules::isShown shows either the public tabs or the automatic ones, not both.
    m_btnAutoOffers = addTabButton(*m_groupSubBtn, QM_TEXT_ID("Help me I'm stuck !"), "23%", "75%", "");
    m_btnAutoSale = addTabButton(*m_groupSubBtn, QM_TEXT_ID("Auto sale"), "23%", "25%", "btnAutoSale");

    // The layouts are bound to the row above, so the content takes the height that is left and
    // follows when the window is resized.
    m_groupContent = gui::Group::create({"100%", gui::Layout("100%") - gui::bindBottom(m_groupSubBtn)});
    m_groupContent->setPosition({0, gui::bindBottom(m_groupSubBtn)});
    add(m_groupContent, "");

    const auto& moneyTexture = *GuiManager::get().getTextureTGUI(TextureGUIEnum::MONEY);
    // Both sides are cast before the division, as a division of whole numbers would drop the
    // fraction and distort the icon.
    const float moneyRatio =
        static_cast<float>(moneyTexture.getImageSize().x) / static_cast<float>(moneyTexture.getImageSize().y);
    auto moneyIcon = gui::Picture::create(moneyTexture);
    moneyIcon->setSize({gui::bindHeight(*moneyIcon) * moneyRatio, textSize() * 2.f});
    moneyIcon->setPosition({gui::bindRight(help) + gui::Layout("2%"), "2%"});
    add(moneyIcon, "");

    // The placeholder stays until showMoney finds the label by its name "labelMoney" and writes
    // the first amount.
    auto money = outlinedLabel(tr("fetching"));
    money->setTextSize(gui::getGlobalTextSize());
    money->setPosition({gui::bindRight(moneyIcon) + gui::Layout("2%"), "2%"});
    add(money, "labelMoney");
    // The title's left edge moves with the window's width, so the room left for the amount has to
    // be measured again.
    onSizeChange.connect([this] { fitMoney(); });

    m_btnPublicMarket->onClick.connect([this] { seeAllMarket(0); });
    m_btnMarket->onClick.connect([this] { seeAllMarket(0); });
    m_btnMyOffers->onClick.connect([this] { seeMyOffers(); });
    m_btnDemand->onClick.connect([this] { seeDemand(); });
    m_btnAutoOffers->onClick.connect([this] { seeAutoOffers(); });
    // A click on the tab starts with an empty inventory; other callers of seeAutoSale can hand
    // over items to begin with.
    m_btnAutoMarket->onClick.connect([this] { seeAutoSale(Inventory()); });
    m_btnAutoSale->onClick.connect([this] { seeAutoSale(Inventory()); });
}

MarketPlace::~MarketPlace() = default;

// The scope needs a shared pointer to the finished window, which does not exist yet inside the
// constructor, so the object is made first and m_scope is set here.
MarketPlace::Ptr MarketPlace::create(std::reference_wrapper<SceneBase> scene) {
    auto market = std::make_shared<MarketPlace>(scene);
    // Busy disables the window and its tabs; idle applies the page's marking. The marker runs while the window
    // lives.
    MarketPlace& m = *market;
    // The marker holds a plain reference on purpose: a shared pointer kept in the window's own
    // scope would make the window own itself, and it would not be destroyed.
    market->m_scope =
        std::make_unique<WindowScope>(market, market->onClose, market->actionOwner(),
                                      WindowScope::BusyStyle{.disable = false, .marker = [&m](bool busy) {
                                                                 if (busy)
                                                                     m.setEnabled(false);
                                                                 else
                                                                     m.applyMarking(m.m_pageShown, m.m_pageFilled);
                                                             }});
    return market;
}

// The weak pointer lets its holder notice that the scene is gone without keeping the scene alive.
std::weak_ptr<const void> MarketPlace::actionOwner() const {
    return m_sc.get().weak_from_this();
}

// AutoOffers leaves the switch and takes the last return, which also gives the function a result
// on every path.
ComboButton::Ptr& MarketPlace::tabButton(Tab tab) {
    switch (tab) {
        case Tab::PublicMarket:
            return m_btnPublicMarket;
        case Tab::Market:
            return m_btnMarket;
        case Tab::MyOffers:
            return m_btnMyOffers;
        case Tab::Demand:
            return m_btnDemand;
        case Tab::AutoMarket:
            return m_btnAutoMarket;
        case Tab::AutoSale:
            return m_btnAutoSale;
        case Tab::AutoOffers:
            break;
    }
    return m_btnAutoOffers;
}

// The close signal is switched along with the widgets, so a disabled window does not run its close
// handlers either. The tabs sit inside the rows and applyMarking disables them one by one, so
// enabling the rows alone would leave a marked tab disabled; hence the second loop.
void MarketPlace::setEnabled(bool enabled) {
    onClose.setEnabled(enabled);
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
    for (const Tab tab : kTabs)
        if (const ComboButton::Ptr& button = tabButton(tab))
            button->setEnabled(enabled);
}

// Everything is enabled first and the marked tabs are disabled after that; the other order would
// wipe the marks. For Page::MyOffers with marked set, the public market tab and the "My offers"
// tab become unclickable, while "Market" and "Demand" stay usable. With marked false the page's
// own tabs stay clickable, so a page that was not filled can be asked for again.
void MarketPlace::applyMarking(Page page, bool marked) {
    m_pageShown = page;
    setEnabled(true);
    const MarketRules::Marking marking = MarketRules::marking(page);
    for (const Tab tab : kTabs) {
        ComboButton& button = *tabButton(tab);
        button.setVisible(MarketRules::isShown(marking, tab));
        if (marked && MarketRules::isMarked(marking, tab))
            button.setEnabled(false);
    }
}

// While a request runs, the window must stay disabled, so nothing is done here; the scope's marker
// applies the marking when it turns idle.
void MarketPlace::redoMarking() {
    if (!m_scope->busy())
        applyMarking(m_pageShown, m_pageFilled);
}

// Call this before adding the new page's widgets, because it ends by emptying the content group.
// The value of `filled` is kept for the marker, which uses it when a request ends.
void MarketPlace::showPage(Page page, bool filled) {
    m_search.reset();
    m_pageFilled = filled;
    applyMarking(page);
    // applyMarking has just enabled the whole window, so a request still running needs it disabled
    // again.
    if (m_scope->busy())
        setEnabled(false);
    m_groupContent->removeAllWidgets();
}

void MarketPlace::showMoney(std::uint64_t money) {
    m_cacheMoney = money;
    if (const auto label = get<gui::Label>("labelMoney"))
        label->setText(std::to_string(money));
    // A new amount changes the label's width, so the text size is chosen again.
    fitMoney();
}

// The size starts from the global one on each call, so the text can grow back after a shorter
// amount or a wider window. It then shrinks a step at a time until the label ends before the
// title. In a window 1000 wide with a title 300 wide, the limit is 350 - 20 = 330.
void MarketPlace::fitMoney() {
    const auto label = get<gui::Label>("labelMoney");
    if (!label || !m_title)
        return;
    // The title is centred: its left edge follows from the window's width alone.
    const float right = (getSize().x - m_title->getSize().x) / 2 - 0.02f * getSize().x;
    // Half the global size is the smallest text used, so 16 shrinks to 8 at most, and the loop
    // ends there even if the label still does not fit. The minimum of 1 keeps the unsigned size
    // from being counted below zero.
    const unsigned int floor = std::max(1u, gui::getGlobalTextSize() / 2);
    unsigned int size = gui::getGlobalTextSize();
    label->setTextSize(size);
    while (label->getPosition().x + label->getSize().x > right && size > floor)
        label->setTextSize(--size);
}

// Adds the money request to a chain the caller owns, where fetchMoney asks through the window's
// scope. A refusal or an unreadable body leaves the amount on screen as it was, restores the tabs
// and answers false; true is answered once the new amount is shown.
void MarketPlace::asyncFetchMoney(LinkedRequests& lr) {
    // The chain belongs to a content panel of this window, which the window's content holds.
    lr.addAsyncTask([] { return MarketService::getMoney(); },
                    [this](const http::Response& r) {
                        const Reply::Body body = Reply::classify(r.text);
                        if (body.kind == Reply::Kind::Refusal) {
                            LOG_ERROR(logger, "Error asyncFetchMoney: {}", body.detail);
                            redoMarking();
                            return false;
                        }
                        std::uint64_t money = 0;
                        if (!Reply::guard(MarketService::kGetMoney, [&] { money = MarketRules::readMoney(body); })) {
                            redoMarking();
                            return false;
                        }
                        showMoney(money);
                        return true;
                    },
                    200);
}

// `then` is called from the success handler alone, after the amount is shown, so a step that
// depends on the money does not run when the request fails. It may be empty.
void MarketPlace::fetchMoney(const char* kind, std::function<void()> then) {
    m_scope->ask<std::uint64_t>({.route = MarketService::kGetMoney,
                                 .send = [] { return MarketService::getMoney(); },
                                 .read = MarketRules::readMoney,
                                 .done =
                                     [this, then = std::move(then)](std::uint64_t& money) {
                                         showMoney(money);
                                         if (then)
                                             then();
                                     },
                                 .failure = WindowScope::Failure::LogOnly,
                                 .kind = kind});
}

// Pages count from 0. The page starts as not filled, which leaves its tabs clickable, and counts
// as filled only after buildAllOffers has run.
void MarketPlace::seeAllMarket(unsigned int page) {
    showPage(Page::AllOffers, false);
    // The offers are asked once the money came.
    fetchMoney("page", [this, page] {
        m_scope->ask<MarketRules::AllOffers>(
            {.route = MarketService::kGetAllOffers,
             .send =
                 [page] {
                     // The server is asked by the index of the first offer and a number of offers:
                     // page 0 starts at offer 0, page 1 at kOffersPerPage.
                     return MarketService::getAllOffers(page * MarketRules::kOffersPerPage,
                                                        MarketRules::kOffersPerPage);
                 },
             .read = [](const Reply::Body& body) { return MarketRules::readAllOffers(Reply::expectObject(body)); },
             .done =
                 [this, page](MarketRules::AllOffers& reply) {
                     buildAllOffers(page, reply);
                     m_pageFilled = true;
                 },
             .kind = "page"});
    });
}

// Expects the empty content group showPage leaves. The page label is placed first because the
// arrows, the two buttons and the grid all take their position from it, directly or through one
// another.
void MarketPlace::buildAllOffers(unsigned int page, const MarketRules::AllOffers& reply) {
    const unsigned int count = MarketRules::pageCount(reply.nbTotal);
    const MarketRules::Arrows arrows = MarketRules::arrows(page, count);
    const gui::Layout m("2%");

    auto label = outlinedLabel(tr("Page") + ": " + std::to_string(page + 1) + " / " + std::to_string(count));
    label->setOrigin(0.5f, 0.f);
    label->setPosition({"50%", m});
    m_groupContent->add(label, "labelPage");

    const auto& arrowTexture = *GuiManager::get().getTextureTGUI(TextureGUIEnum::BACK_ARROW);
    // Whole numbers, as the layout was designed with.
    const float ratio = static_cast<float>(arrowTexture.getImageSize().x / arrowTexture.getImageSize().y);

    auto previous = ComboButton::create(true, TextureGUIEnum::BACK_ARROW, 0.f, {0, 0});
    previous->setSize({gui::bindHeight(*previous) * ratio, gui::bindHeight(label)});
    previous->setOrigin(1.f, 0.f);
    previous->setPosition({gui::bindLeft(label) - m, gui::bindTop(label)});
    // The arrow is disabled on page 0, which keeps `page - 1` in its handler from wrapping around.
    previous->setEnabled(arrows.previous);
    previous->onClick.connect([this, page] { seeAllMarket(page - 1); });
    m_groupContent->add(previous, "btnPrevious");

    auto next = ComboButton::create(true, TextureGUIEnum::BACK_ARROW, 0.f, {0, 0});
    // The back arrow's picture serves here too, turned half around its origin. The button then
    // extends to the right of and above its position, which is why it is placed at the label's
    // bottom and not at its top as the other arrow is.
    next->setRotation(180);
    next->setSize({gui::bindHeight(*next) * ratio, gui::bindHeight(label)});
    next->setOrigin(1.f, 0.f);
    next->setPosition({gui::bindRight(label) + m, gui::bindBottom(label)});
    next->setEnabled(arrows.next);
    next->onClick.connect([this, page] { seeAllMarket(page + 1); });
    m_groupContent->add(next, "btnNext");

    const gui::Layout x = gui::bindLeft(previous) - m * 2;
    auto specific = ComboButton::create(gui::String(tr("Specific research")));
    specific->setSize({"20%", textSize() * 2.f});
    specific->setOrigin(1.f, 0.f);
    specific->setPosition({x, gui::bindTop(label)});
    specific->onClick.connect([this] { seeSpecificMarket(m_itmdSought); });
    m_groupContent->add(specific, "btnSpecific");

    auto makeOffer = ComboButton::create(gui::String(tr("Make an offer")));
    makeOffer->setSize({"20%", textSize() * 2.f});
    // Mirrors the research button around the centre: if x, the right edge of that button, lies at
    // 30%, this one starts at 70%.
    makeOffer->setPosition({gui::Layout("50%") + (gui::Layout("50%") - x), gui::bindTop(label)});
    makeOffer->onClick.connect([this] { seeMakeOffer(std::nullopt); });
    m_groupContent->add(makeOffer, "btnMakeOffer");

    auto grid = gui::Group::create({"100%", gui::Layout("100%") - gui::bindBottom(specific)});
    grid->setPosition({0, gui::Layout("100%") - gui::bindHeight(grid) + m});
    m_groupContent->add(grid, "gridOffers");

    // A row holds one more margin than tiles. Five tiles a row, for instance, would leave 100% - 6
    // * 2% = 88%, so 17.6% for each.
    const gui::Layout side = (gui::Layout("100%") - m * static_cast<float>(MarketRules::kTilesPerRow + 1)) /
                             static_cast<float>(MarketRules::kTilesPerRow);
    for (std::size_t i = 0; i < reply.offers.size(); ++i) {
        const MarketRules::ListedOffer& offer = reply.offers[i];
        auto tile = PictureTextWidget::create(PictureText::fromOffer(offer.isSold, offer.unitPrice));
        // The height is bound to the tile's own width, which keeps the tile square at any window
        // size.
        tile->setSize({side, gui::bindWidth(*tile)});
        // The index is split in whole numbers before the cast: with five tiles a row, tile 7 goes
        // to column 2, row 1.
        const auto column = static_cast<float>(i % MarketRules::kTilesPerRow);
        const auto row = static_cast<float>(i / MarketRules::kTilesPerRow);
        tile->setPosition({m + (gui::bindWidth(*tile) + m) * column, m + (gui::bindWidth(*tile) + m) * row});
        // The id, and the item in the next handler, are captured by value because the handlers run
        // long after the reply is gone.
        tile->onClick.connect([this, id = offer.id] { openOffer(id); });
        tile->onRightClick.connect([this, itmd = offer.isSold.getITMD()] { seeSpecificMarket(itmd); });
        grid->add(tile, "");
    }
}

// Closing the offer leads to the first page, whichever page the offer was opened from, and asks
// the server for fresh offers.
void MarketPlace::openOffer(std::uint64_t idOffer) {
    openOfferView(idOffer, [](MarketPlace& market) { market.seeAllMarket(0); });
}

void MarketPlace::openOfferView(std::uint64_t idOffer, std::function<void(MarketPlace&)> backTo) {
    auto view = ShowOfferPanel::create(*this, idOffer);
    // What the view's close shows: backTo, or the market of the kind the view asked for. The child closes with
    // this window, so its handlers find the window alive.
    const auto shown = std::make_shared<std::function<void(MarketPlace&)>>(std::move(backTo));
    ShowOfferPanel& v = *view;
    // The target is replaced before the close signal is emitted, since closing runs it. The view
    // is captured by reference, as a shared pointer kept in the view's own signal would keep the
    // view alive.
    view->onRequestSpecificMarket.connect([&v, shown](const ItemTypeMetaData& itmd) {
        *shown = [itmd](MarketPlace& market) { market.seeSpecificMarket(itmd); };
        v.onClose.emit(&v);
    });
    m_scope->open(view, WindowKind::OverWindow, [this, shown] {
        (*shown)(*this);
        // Clears the path shown on the world map, whichever page comes next.
        m_sc.get().getWorldMap().setDisplayedPath({});
    });
}

// Closing searches again for the item last sought, so the list reflects what was bought meanwhile.
void MarketPlace::openBuyMultipleOffers(const std::vector<DataOffer>& offers) {
    m_scope->open(BuyMultipleOffers::create(m_sc, offers, actionOwner()), WindowKind::OverWindow,
                  [this] { seeSpecificMarket(m_itmdSought); });
}

void MarketPlace::openHelp() {
    m_scope->open(MarketExpl::create(), WindowKind::HelpPage);
}

// Lets a panel that sends its own requests disable the whole window meanwhile. Enabling is skipped
// while the window's scope is busy, because the scope's marker restores the tabs when it turns
// idle.
void MarketPlace::connectAskEnabled(gui::SignalBool& signal, Page page) {
    // The panel lives in this window's content: its signal finds the window alive.
    signal.connect([this, page](bool enabled) {
        if (!enabled)
            setEnabled(false);
        else if (!m_scope->busy())
            applyMarking(page);
    });
}

// Opens the form with the given stack already chosen, or with none for std::nullopt. The form is
// part of the content and not a window of its own, so its close signal is what leads back to the
// offers.
void MarketPlace::seeMakeOffer(const std::optional<ItemStack>& isAlreadySet) {
    showPage(Page::MakeOffer);
    auto panel = MakePublicOfferPanel::create(*this, isAlreadySet);
    panel->setSize({"100%", "100%"});
    connectAskEnabled(panel->onAskEnabled, Page::MakeOffer);
    panel->onClose.connect([this] { seeAllMarket(0); });
    m_groupContent->add(panel, "");
}

// showPage goes first, since it would remove the panel if it ran after the add.
void MarketPlace::seeAutoSale(const Inventory& invAlreadySet) {
    showPage(Page::AutoSale);
    auto panel = MakeAutoSell::create(*this, invAlreadySet);
    panel->setSize({"100%", "100%"});
    m_groupContent->add(panel, "autoSalePage");
}
