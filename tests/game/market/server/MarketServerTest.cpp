// The market window end to end against the local server: the Merchant's offers paged as curl lists them, another
// player's offers added with curl, an offer made through the make-offer page and refused on a land not owned, with
// items and money conserved as curl reads them, and a preset kept in the settings file across a start.
#include "../MarketTestSupport.hpp"
#include "panels/LiveLand.hpp"

#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/ShowOfferPanel.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"

#include <gui/EditBox.hpp>
#include <gui/Slider.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace market_test;
using nlohmann::json;
using panels_support::curlPost;

// Drives the market window of a real scene against a local server process and checks what it shows
// against curl requests made for the same account. The fixture resets the process-wide settings,
// sounds, layers and client around the test, and post() carries the curl requests. After a click
// the test calls settle() and then compares a label, tile or total with the server's answer. The
// steps share one server, so each relies on the offers left by those before it. The client acts as
// the account signed in last, while curl acts as whichever player's token it is given.
class MarketServer : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp and keeps the test body from running, but gtest still calls
        // TearDown afterwards.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        land_support::displayTestApplication();
        LanguageManager::loadLanguage("english");
        SoundManager::setPlayHook([](SoundEnum) {});
        Settings::get().setFirstTimeGame(false);
        // Presets live in the settings file and would survive from an earlier run. The list
        // shrinks at index 0 until it is empty, because the test later expects exactly one preset
        // row and a file holding just that preset.
        while (!Settings::get().getPresetsMarketOffer().empty())
            Settings::get().removePresetMarketOffer(0);
    }
    void TearDown() override {
        GuiManager::get().clear();
        SoundManager::setPlayHook({});
        GameClient::get()->resetForTests();
    }

    // Sends one request as the token's player and returns the parsed reply. Without a body the
    // file path stays empty. An empty reply becomes {}, while a reply that is not JSON fails the
    // test with its route and text instead of throwing.
    json post(client_support::LocalServer& server, const std::string& token, const std::string& route,
              const std::optional<json>& body = std::nullopt) {
        std::string bodyFile;
        if (body) {
            bodyFile = (dir.path() / "body.json").string();
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before curl reads it. Later calls overwrite the same body.json.
            std::ofstream(bodyFile) << body->dump();
        }
        const std::string text = curlPost(server.process(), token, route, bodyFile);
        const json parsed = json::parse(text.empty() ? "{}" : text, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << route << ": " << text;
        return parsed;
    }
    // A failed assertion returns from this helper alone: the test is marked as failed, but the
    // caller goes on with its next line.
    static void settle() { ASSERT_TRUE(client_support::runQueue()); }
    // The player's COAL: available plus reserved, by curl.
    std::uint64_t coal(client_support::LocalServer& server, const std::string& token) {
        std::uint64_t total = 0;
        // Held: a range over a member of the temporary reply would outlive it.
        const json reply = post(server, token, MapService::kGetStorage);
        for (const json& row : reply["storage"]["stacks"])
            if (row["is"]["item_type_meta_data"]["item_enum"] == "COAL")
                total += row["is"]["nb"].get<std::uint64_t>();
        return total;
    }

    // Holds the world file the server is started with and the request body that post() rewrites.
    client_support::TempDir dir;
};

// The steps run in the order 1, 2, 3, 5, 4. The preset needs the make-offer page that step 3 has
// filled, and the refused offer comes last because it drops the window and opens a second scene.
TEST_F(MarketServer, PagesOffersMakesOneAndKeepsItemsAndMoney) {
    const std::filesystem::path worldFile = dir.path() / "world.json";
    std::ofstream(worldFile) << world_support::e2eWorld().dump();
    client_support::LocalServer server(json{{"world", {{"file", worldFile.string()}}}});
    client_support::LocalClient local(server);
    // Account b signs in first so that the client is left acting as a. From here b acts through
    // curl alone, with its own token.
    const auto b = client_support::signInNewAccount(server, "bea@example.org", "Bea");
    const auto a = client_support::signInNewAccount(server, "abe@example.org", "Abe");

    // Declared before both scenes that take its address, so it is destroyed after them.
    world_support::FakeWorldMapHost host;
    land_support::SceneFixture f(VisitParam{}, a.mainLand, &host);
    f.open(a.mainLandSave);
    settle();
    sf::Event resize{};
    resize.type = sf::Event::Resized;
    resize.size = {1280, 720};
    f.scene->event(resize);

    // 1. The Merchant's offers, the first page as curl lists it.
    const json first =
        post(server, a.jwt, MarketService::kGetAllOffers, json{{"start_index", 0}, {"nb_requested", 40}});
    // With 40 offers to a page, 45 make two pages of 40 and 5. The page label, the enabled buttons
    // and the tile counts below follow from these numbers.
    ASSERT_EQ(first["nb_total"], 45);
    ASSERT_EQ(first["offers"].size(), 40u);
    const auto market = openMarket(*f.scene);
    settle();
    AllOffersView page(*market);
    ASSERT_TRUE(page.shown());
    EXPECT_EQ(page.label->getText().toStdString(), "Page: 1 / 2");
    EXPECT_FALSE(page.previous->isEnabled());
    EXPECT_TRUE(page.next->isEnabled());
    EXPECT_EQ(labelText(*market, "labelMoney"),
              std::to_string(post(server, a.jwt, MarketService::kGetMoney)["money"].get<std::uint64_t>()));
    ASSERT_EQ(page.tiles.size(), 40u);
    for (std::size_t i = 0; i < page.tiles.size(); ++i) {
        SCOPED_TRACE(i);
        // Tiles and reply rows are paired by position, so this checks the order of the offers as
        // well as their prices. dump() turns the JSON number into plain digits for the text
        // comparison.
        EXPECT_EQ(AllOffersView::priceOf(*page.tiles[i]), first["offers"][i]["unit_price"].dump());
        click(*page.tiles[i]);
        const auto view = topLayerOf<ShowOfferPanel>();
        ASSERT_NE(view, nullptr);
        settle();
        // The Merchant's offer, bought from: the amount runs up to its count.
        const auto amount = view->get<gui::Slider>("slider");
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->getMaximum(), first["offers"][i]["is_sold"]["nb"].get<float>());
        // The panel is taken away before the next tile is clicked, so that the next topLayerOf()
        // finds the panel of that tile and not this one.
        GuiManager::get().removeLayer(view);
    }
    shootGui("market_e2e_offers.png", {20, 90, 30});

    // 2. The next page, then 20 more offers by the other player.
    click(*page.next);
    settle();
    const json rest =
        post(server, a.jwt, MarketService::kGetAllOffers, json{{"start_index", 40}, {"nb_requested", 40}});
    // The view holds the tiles found when it was built, so it is built again after each change of
    // page.
    page = AllOffersView(*market);
    ASSERT_EQ(page.tiles.size(), rest["offers"].size());
    EXPECT_EQ(page.tiles.size(), 5u);
    for (std::size_t i = 0; i < page.tiles.size(); ++i)
        EXPECT_EQ(AllOffersView::priceOf(*page.tiles[i]), rest["offers"][i]["unit_price"].dump()) << i;
    EXPECT_FALSE(page.next->isEnabled());
    // Both balances are read before the test makes any offer. Nobody buys anything in this test,
    // so the same values are expected again at the end.
    const std::uint64_t moneyA = post(server, a.jwt, MarketService::kGetMoney)["money"];
    const std::uint64_t moneyB = post(server, b.jwt, MarketService::kGetMoney)["money"];
    // Prices run from 3 to 22. The offers go in by curl, so the client's open page has no part in
    // creating them. They bring the total from 45 to 65, which is still two pages: 40 and 25.
    for (int i = 0; i < 20; ++i) {
        const json put = post(server, b.jwt, MarketService::kPutOnMarket,
                              json{{"is_sold", stackJson("IRON_PLATE", 1)},
                                   {"unit_price", 3 + i},
                                   {"seller_land", {b.mainLand.x, b.mainLand.y}}});
        ASSERT_FALSE(put.contains("error")) << put.dump();
    }
    // Leaving for the other tab and coming back makes the page list the offers again, starting
    // from the first page. That is why the next button has to be clicked once more.
    click(*buttonOf(*market, "Auto market"));
    click(*buttonOf(*market, "Public market"));
    settle();
    click(*AllOffersView(*market).next);
    settle();
    page = AllOffersView(*market);
    EXPECT_EQ(page.label->getText().toStdString(), "Page: 2 / 2");
    // The second page holds 65 - 40 = 25 offers, laid out as two full rows of 10 and one of 5.
    EXPECT_EQ(page.rows(), (std::vector<std::size_t>{10, 10, 5}));

    // 3. An offer of 10 COAL at 7 through the page.
    const std::uint64_t coalBefore = coal(server, a.jwt);
    click(*page.makeOffer);
    settle();
    auto offerPage = makeOfferPage(*market);
    ASSERT_NE(offerPage, nullptr);
    click(*buttonOf(*offerPage, "Select item"));
    settle();
    const auto picker = topLayerOf<ItemPicker>();
    ASSERT_NE(picker, nullptr);
    // Clicks a widget inside the picker. Its centre is added to the picker's absolute position,
    // and both mouse events go through GuiManager, so they take the usual path through the layers.
    const auto clickInPicker = [&](const gui::Widget& widget) {
        const gui::Vector2f at = picker->getAbsolutePosition() + centreOf(widget);
        GuiManager::get().event(mouse(sf::Event::MouseButtonPressed, at, sf::Mouse::Left));
        GuiManager::get().event(mouse(sf::Event::MouseButtonReleased, at, sf::Mouse::Left));
    };
    // The picker's stacks: curl's available, salable ones, merged per item.
    const json storage = post(server, a.jwt, MapService::kGetStorage);
    // Sums per item the stacks a player can offer now. Reserved stacks have no AvailableAt, and
    // stacks still arriving have a later time than server_time. The comparison uses the time in
    // the same reply, so the test machine's clock plays no part.
    std::map<std::string, std::uint64_t> expected;
    for (const json& row : storage["storage"]["stacks"]) {
        const json& md = row["is"]["item_type_meta_data"]["meta_data"];
        const bool unsalable = md.dump().find("Unsalable") != std::string::npos;
        if (row["status"].contains("AvailableAt") &&
            row["status"]["AvailableAt"]["us"].get<std::int64_t>() <=
                storage["server_time"]["us"].get<std::int64_t>() &&
            !unsalable)
            expected[row["is"]["item_type_meta_data"]["item_enum"]] += row["is"]["nb"].get<std::uint64_t>();
    }
    std::map<std::string, std::uint64_t> offered;
    std::size_t tiles = 0;
    // The grid can hold other widgets too, so the cast picks out the tiles, and each match adds 1.
    for (const auto& w : picker->getGrid()->getWidgets())
        tiles += std::dynamic_pointer_cast<PictureTextWidget>(w) != nullptr;
    EXPECT_EQ(tiles, expected.size());
    // Choose the COAL tile: each tile is tried until the selection holds COAL.
    for (const auto& w : picker->getGrid()->getWidgets())
        if (const auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w)) {
            clickInPicker(*tile);
            // Stopping here leaves COAL selected for the steps below. COAL therefore never enters
            // offered, and its amount is checked on its own after the loop.
            if (picker->getSelection() && picker->getSelection()->getIT()->getTypeEnum() == "COAL")
                break;
            offered[picker->getSelection()->getIT()->getTypeEnum()] = picker->getSelection()->getNb();
        }
    ASSERT_TRUE(picker->getSelection());
    ASSERT_EQ(picker->getSelection()->getIT()->getTypeEnum(), "COAL");
    EXPECT_EQ(picker->getSelection()->getNb(), expected["COAL"]);
    for (const auto& [item, nb] : offered)
        EXPECT_EQ(nb, expected[item]) << item;
    // Until the slider is moved, the selection holds the whole available amount, as the check
    // above shows. Setting 10 makes the offer a part of it.
    picker->getAmountPanel()->get<gui::Slider>("slider")->setValue(10);
    clickInPicker(*picker->getButtonConfirm());
    settle();
    // The lowest price is asked for the item type alone, the automatic price for all 10 pieces,
    // since its label shows a total. A null lowest price is shown as "None".
    const json lowest =
        post(server, a.jwt, MarketService::kGetLowestPublicMarketPrice, stackJson("COAL", 1)["item_type_meta_data"]);
    const json autoPrice =
        post(server, a.jwt, MarketService::kGetAutoMarketPrice, json{{"items", {stackJson("COAL", 10)}}});
    EXPECT_EQ(labelText(*offerPage, "labelLowestPrice"),
              "Lowest public market price: " +
                  (lowest["lowest_price"].is_null() ? std::string("None") : lowest["lowest_price"].dump()));
    EXPECT_EQ(labelText(*offerPage, "labelAutoMarketPrice"),
              "Current total sell price on auto market: " + autoPrice["price"].dump());

    // 5. The preset "coal 7", as python3 reads the settings file, across a start.
    offerPage->get<gui::EditBox>("editBoxPrice")->setText("7");
    offerPage->get<gui::EditBox>("editBoxPreset")->setText("coal 7");
    ASSERT_NE(offerPage->get("btnAddPreset"), nullptr);
    click(*offerPage->get("btnAddPreset"));
    const std::filesystem::path settings = land_support::testApplication().getCacheDirectory() / "settings.json";
    // A separate process reads the presets from the file, so the check covers what was written to
    // disk and not what Settings holds in memory. The command is run again after the preset is
    // removed.
    const std::string python = "python3 -c \"import json,sys; p=json.load(open(sys.argv[1]))['presets']; "
                               "print(json.dumps(p, sort_keys=True))\" '" +
                               settings.string() + "'";
    EXPECT_EQ(json::parse(panels_support::run(python)),
              json::array({{{"name", "coal 7"}, {"item", stackJson("COAL", 10)}, {"price", 7}}}));
    shootGui("market_e2e_make_offer.png", {20, 90, 30});

    // Drops the events recorded so far, so that the exact list below covers this offer alone.
    local.host.clear();
    click(*buttonOf(*offerPage, "Put on market"));
    settle();
    // The first offer's success is announced after its own reply.
    EXPECT_EQ(local.host.announces(), (std::vector<std::string>{"Offer created", "Success achieved"}));
    settle();
    page = AllOffersView(*market);
    ASSERT_TRUE(page.shown());
    // The newest offer is listed first, so asking for one row from index 0 returns the offer just
    // made, and the first tile must show it.
    const json newest =
        post(server, a.jwt, MarketService::kGetAllOffers, json{{"start_index", 0}, {"nb_requested", 1}});
    EXPECT_EQ(newest["offers"][0]["unit_price"], 7);
    EXPECT_EQ(newest["offers"][0]["is_sold"], stackJson("COAL", 10));
    EXPECT_EQ(AllOffersView::priceOf(*page.tiles.at(0)), "7");
    // The offered stack stays in the storage, marked ReservedBy, as a row of exactly 10 COAL. This
    // is why coal(), which counts reserved rows too, returns the same total as before the offer.
    bool reserved = false;
    const json after = post(server, a.jwt, MapService::kGetStorage);
    for (const json& row : after["storage"]["stacks"])
        reserved = reserved || (row["status"].contains("ReservedBy") && row["is"] == stackJson("COAL", 10));
    EXPECT_TRUE(reserved) << after.dump();
    EXPECT_NE(post(server, a.jwt, GameService::kGetSuccesses).dump().find("First offer"), std::string::npos);
    EXPECT_EQ(coal(server, a.jwt), coalBefore);
    EXPECT_EQ(post(server, a.jwt, MarketService::kGetMoney)["money"], moneyA);
    EXPECT_EQ(post(server, b.jwt, MarketService::kGetMoney)["money"], moneyB);

    // The preset after the next start: applying it fills the tile and the price box; removing it empties the file.
    Settings::get().loadSettings(land_support::testApplication().getCacheDirectory());
    click(*page.makeOffer);
    settle();
    offerPage = makeOfferPage(*market);
    ASSERT_NE(offerPage, nullptr);
    const auto rows = presetRows(*offerPage);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(textOf(rows[0].apply), "coal 7");
    click(*rows[0].apply);
    settle();
    // The tile carries its ItemStack as user data. Converting it to JSON lets it be compared with
    // the form used in the requests.
    EXPECT_EQ(json(offerPage->get<PictureTextWidget>("itemVisu")->getUserData<ItemStack>()), stackJson("COAL", 10));
    EXPECT_EQ(offerPage->get<gui::EditBox>("editBoxPrice")->getText().toStdString(), "7");
    // No settle() follows, so the settings file must already be rewritten when the click returns.
    click(*rows[0].remove);
    EXPECT_EQ(json::parse(panels_support::run(python)), json::array());

    // 4. The same page over the other player's land: refused, only the page's toast, the window usable.
    const std::uint64_t coalNow = coal(server, a.jwt);
    // Drops the first window's layers, so that what topLayerOf() and the page helpers find next
    // belongs to the second scene.
    GuiManager::get().clear();
    land_support::SceneFixture other(VisitParam{}, b.mainLand, &host);
    other.open(b.mainLandSave);
    settle();
    other.scene->event(resize);
    const auto onB = openMarket(*other.scene);
    settle();
    // Opens the page with the stack already chosen, without the picker. The client is still signed
    // in as a while the scene shows b's land, and that mismatch is what the server has to refuse.
    onB->seeMakeOffer(ItemStack("COAL"_it, 10));
    settle();
    const auto refusedPage = makeOfferPage(*onB);
    ASSERT_NE(refusedPage, nullptr);
    refusedPage->get<gui::EditBox>("editBoxPrice")->setText("7");
    local.host.clear();
    click(*buttonOf(*refusedPage, "Put on market"));
    settle();
    // The whole list of notices is compared, so a second message for the same refusal would fail
    // the test.
    const std::vector<client_support::HostEvent> only{
        {client_support::HostEvent::Kind::Error, "You can't sell these items"}};
    EXPECT_EQ(local.host.notices(), only);
    // The same page object must still be there: a refusal neither closes nor rebuilds it, and
    // Escape must still close the window.
    EXPECT_EQ(makeOfferPage(*onB), refusedPage);
    EXPECT_TRUE(onB->onClose.isEnabled());
    pressEscape(*onB);
    EXPECT_FALSE(isLayer(onB));
    EXPECT_EQ(coal(server, a.jwt), coalNow);
    EXPECT_EQ(post(server, a.jwt, MarketService::kGetMoney)["money"], moneyA);
    // Removes the layers while both scenes and the host still exist. TearDown would come too late
    // for that, since the locals are destroyed before it runs.
    GuiManager::get().clear();
}

} // namespace
