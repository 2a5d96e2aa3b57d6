// The market window over the sample land, opened as the HUD opens it, with money and offers as large as the server
// sends: the search of iron plates with its order book of nine offers (one the player's own), the same search with
// its advanced form open, and the automatic sale of two kinds of items. Drawn in English and in French.
#include "ItemPages.hpp"
#include "LandScene.hpp"

#include "world/WorldFixtures.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/Inventory.hpp"
#include "Network/GameClient.hpp"
#include "Network/MarketService.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

using nlohmann::json;

json stack(const char* item, std::uint32_t nb) {
    return {{"item_type_meta_data", {{"item_enum", item}, {"meta_data", json::array()}}}, {"nb", nb}};
}

// The replies of the market's routes; the sellers' lands are the gallery world's, loaded in the land's world map.
void answerMarket(gallery::LandScene& land) {
    static const bool worldLoaded = world_support::loadWorldMap(land.f.worldMap, world_support::galleryWorld());
    if (!worldLoaded)
        throw std::runtime_error("the gallery world did not load");
    GameClient::get()->setAuthData(world_support::kFixturePlayerId, "jwt");
    json offers = json::array();
    for (std::uint64_t i = 0; i < 9; ++i)
        offers.push_back({{"id", i + 1},
                          {"seller_id", i == 2 ? world_support::kFixturePlayerId : 50 + i},
                          {"seller_land", {1, 2}},
                          {"is_sold", stack("IRON_PLATE", 999'999 - static_cast<std::uint32_t>(i))},
                          {"unit_price", 9'999'999 - i}});
    const auto answer = [&](const char* route, const json& body) {
        land.client.answer(route, client_support::reply(200, body.dump()));
    };
    answer(MarketService::kGetMoney, {{"money", 999'999'999'999}});
    answer(MarketService::kGetAllOffers, {{"nb_total", 0}, {"server_time", {{"us", 1}}}, {"offers", json::array()}});
    answer(MarketService::kGetPricesAndOffersFor,
           {{"server_time", {{"us", 1}}}, {"nb_total", 9}, {"history", json::array()}, {"offers", offers}});
    answer(MarketService::kGetOwnedWaitingOffers, {{"offers", json::array()}});
    answer(MarketService::kGetPublicDemand, {{"public_demand", json::array()}});
    answer(MarketService::kGetAutoMarketPrice, {{"price", 9'999'999}});
}

MarketPlace::Ptr openMarket(gallery::PageContext& context) {
    auto& land = gallery::LandScene::forPage(context);
    answerMarket(land);
    auto market = MarketPlace::create(std::ref(land.scene()));
    market->seeAllMarket(0);
    openWindow(market, market->onClose, {.size = gui::Layout2d{"95%", "95%"}, .layerId = "marketPlace"});
    land.replies();
    return market;
}

// Inside the window's bottom left corner, below its pages: the window's own background.
void probeWindow(gallery::PageContext& context, const MarketPlace& market) {
    gallery::probePanel(context, market, {0, 1}, {4, -4});
}

void search(gallery::PageContext& context, bool advanced) {
    const auto market = openMarket(context);
    market->seeSpecificMarket(ItemTypeMetaData("IRON_PLATE"_it));
    gallery::LandScene::replies();
    if (advanced) {
        gallery::clickCentre(context, *market->getSearchPage()->btnAdvancedResearch);
        gallery::LandScene::replies();
    }
    probeWindow(context, *market);
}

void searchBook(gallery::PageContext& context) {
    search(context, false);
}

void searchAdvanced(gallery::PageContext& context) {
    search(context, true);
}

void autoSale(gallery::PageContext& context) {
    const auto market = openMarket(context);
    Inventory inventory(std::nullopt);
    inventory.addItem(ItemStack(ItemTypeMetaData("IRON_PLATE"_it), 9'999));
    inventory.addItem(ItemStack(ItemTypeMetaData("MINERAL_DRILL"_it), 999));
    market->seeAutoSale(inventory);
    gallery::LandScene::replies();
    probeWindow(context, *market);
}

} // namespace

QM_GALLERY_PAGE_AND_FRENCH("market-search-book", searchBook);
QM_GALLERY_PAGE_AND_FRENCH("market-search-advanced", searchAdvanced);
QM_GALLERY_PAGE_AND_FRENCH("market-auto-sale", autoSale);
