#pragma once

// The purchase window, the automatic-sale page and the price history over the market fixture: scripted offer
// details, cloud storage and lands, the tiles' texts, and the pickers driven by clicks.

#include "MarketFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/BuyMultipleOffers.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/WorldMap.hpp"

#include <nlohmann/json.hpp>

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace market_test {

// The gallery's lands of the fixture's player, listed as the server lists them.
inline const std::string kOwnLandsBody =
    R"({"main_land": [-4, -1], "lands": [{"coo": [-4, -1], "name": "Home"}, {"coo": [-3, 1], "name": null},)"
    R"( {"coo": [3, -1], "name": "Harbour"}]})";
// A land of the Ocean strip: no land route reaches it.
inline const sf::Vector2i kAcrossTheOcean{0, 2};

// A reply of "/market/get_offer", the offer last updated `ageS` seconds before the server's time.
inline std::string detailsBody(sf::Vector2i land, const std::string& pseudo, std::uint64_t unitPrice,
                               long long ageS = 7200) {
    return json{{"seller_land", {land.x, land.y}},
                {"seller_id", 7},
                {"unit_price", unitPrice},
                {"seller_pseudo", pseudo},
                {"server_time", {{"us", 10'000'000'000LL}}},
                {"last_update", {{"us", 10'000'000'000LL - ageS * 1'000'000}}}}
        .dump();
}

// A reply of "/map/get_storage" with those stacks available now.
inline std::string storageBody(const std::vector<json>& stacks) {
    json entries = json::array();
    for (const json& s : stacks)
        entries.push_back({{"is", s}, {"status", {{"AvailableAt", {{"us", 0}}}}}});
    return json{{"server_time", {{"us", 100}}}, {"storage", {{"nb_slot", 50}, {"stacks", entries}}}}.dump();
}

inline json qualityStack(const std::string& item, std::uint32_t nb, const std::string& quality) {
    json s = stackJson(item, nb);
    s["item_type_meta_data"]["meta_data"] = json::array({{{"Quality", {{"quality", quality}}}}});
    return s;
}

// Every text a tile shows, in layer order.
inline std::vector<std::string> tileTexts(const PictureTextWidget& tile) {
    std::vector<std::string> texts;
    for (const PictureText::Layer& layer : tile.getPictureText().getLayers())
        if (const auto* text = std::get_if<PictureText::Text>(&layer))
            texts.push_back(text->m_text.getString().toStdString());
    return texts;
}

// Chooses the picker's tile at `index` and confirms.
inline void pick(const ItemPicker& picker, std::size_t index) {
    const auto tiles = tilesOf(picker);
    ASSERT_LT(index, tiles.size());
    clickInPicker(picker, *tiles[index]);
    clickInPicker(picker, *picker.getButtonConfirm());
}

class TradeScene : public MarketScene {
protected:
    explicit TradeScene(bool withWindow = false) : MarketScene(withWindow) {}

    void SetUp() override {
        MarketScene::SetUp();
        fillLands(kOwnLandsBody);
    }
    // The lands cache filled by a chain of its own.
    void fillLands(const std::string& body) {
        answer(WorldMapService::kGetAllMapCooForUser, body);
        LinkedRequests lr;
        f.scene->getWorldMap().fetchAvailableLands(lr);
        GameClient::get()->request(lr);
        settle(3);
    }

    static MarketPlace::DataOffer record(std::uint64_t id, const char* item, std::uint32_t nb, std::uint64_t price) {
        return {id, 7, ItemStack(DataLoader::getItemType(item), nb), price};
    }
    // The purchase window, opened as the search page opens it.
    BuyMultipleOffers::Ptr openBuy(const std::vector<MarketPlace::DataOffer>& offers) {
        market = open();
        market->openBuyMultipleOffers(offers);
        settle();
        return topLayerOf<BuyMultipleOffers>();
    }
    // The indices, among the client's requests, of those to `route`.
    std::vector<std::size_t> indicesOf(const std::string& route) const {
        std::vector<std::size_t> found;
        const auto all = client.requests();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (client_support::routeOf(all[i]) == route)
                found.push_back(i);
        return found;
    }
    // Chooses, through its picker, the storage's stack at `index` as row i's vehicle.
    void chooseVehicle(const BuyMultipleOffers& window, std::size_t i, const std::vector<json>& storage,
                       std::size_t index = 0) {
        answer(MapService::kGetStorage, storageBody(storage));
        click(*window.getRows().at(i).selectVehicleBtn);
        settle();
        const auto picker = topLayerOf<ItemPicker>();
        ASSERT_NE(picker, nullptr);
        pick(*picker, index);
    }
    std::vector<std::string> successesSent() const {
        std::vector<std::string> ids;
        for (const json& body : sent("/game/set_success"))
            ids.push_back(body.is_string() ? body.get<std::string>() : body.dump());
        return ids;
    }

    MarketPlace::Ptr market;
};

} // namespace market_test
