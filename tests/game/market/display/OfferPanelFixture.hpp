#pragma once

// The offer panel opened from a tile of the all-offers page, over the market window's fixture: the player's lands of
// the gallery world in the world map's lands cache, the offer and the storage answered as each test writes them.

#include "MarketFixture.hpp"
#include "../OfferPanelViews.hpp"

#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/WorldMap.hpp"

#include <cstdint>
#include <string>

namespace market_test {

// The server's present time of the canned offers and storages, in microseconds.
inline constexpr std::int64_t kServerUs = 1'000'000'000;

// A reply of "/market/get_offer", last changed `sinceUs` before the server's time.
inline json offerJson(std::uint64_t sellerId, const std::string& item, std::uint32_t nb, std::uint64_t unitPrice,
                      sf::Vector2i land = world_support::kGalleryMerchant[0], std::int64_t sinceUs = 90'000'000,
                      const std::string& pseudo = world_support::kMerchantPseudo) {
    return {{"seller_land", {land.x, land.y}},
            {"seller_id", sellerId},
            {"is_sold", stackJson(item, nb)},
            {"unit_price", unitPrice},
            {"server_time", {{"us", kServerUs}}},
            {"last_update", {{"us", kServerUs - sinceUs}}},
            {"seller_pseudo", pseudo}};
}

class OfferPanelScene : public MarketScene {
protected:
    explicit OfferPanelScene(bool withWindow = false) : MarketScene(withWindow) {}

    void SetUp() override {
        MarketScene::SetUp();
        setLands({world_support::kGalleryOwn[0], world_support::kGalleryOwn[1], world_support::kGalleryOwn[2]});
        answer(MarketService::kGetAllOffers, offersBody(1, 1));
    }

    // The world map's lands cache, as "/world_map/get_all_map_coo_for_user" fills it.
    void setLands(const std::vector<sf::Vector2i>& lands) {
        json list = json::array();
        for (const sf::Vector2i land : lands)
            list.push_back({{"coo", {land.x, land.y}}, {"name", nullptr}});
        client.answer(WorldMapService::kGetAllMapCooForUser,
                      client_support::reply(200, json{{"main_land", list.at(0).at("coo")}, {"lands", list}}.dump()));
        LinkedRequests lr;
        f.worldMap.fetchAvailableLands(lr);
        GameClient::get()->request(lr);
        settle();
    }
    // The market window, then the offer panel through the page's only tile; replies handled unless `settled` is
    // false.
    ShowOfferPanel::Ptr openOffer(const json& offer, bool settled = true) {
        return openOfferBody(offer.dump(), settled);
    }
    ShowOfferPanel::Ptr openOfferBody(const std::string& body, bool settled = true) {
        answer(MarketService::kGetOffer, body);
        if (!market)
            market = open();
        while (const auto shown = topLayerOf<ShowOfferPanel>())
            GuiManager::get().removeLayer(shown);
        click(*AllOffersView(*market).tiles.at(0));
        auto panel = topLayerOf<ShowOfferPanel>();
        if (panel)
            panel->onClose.connect([this] { ++closes; });
        if (settled)
            settle();
        return panel;
    }
    // The vehicle picker over the buy view, its storage answered with `storage`.
    ItemPicker::Ptr openPicker(const BuyView& view, const std::string& storage) {
        answer(MapService::kGetStorage, storage);
        click(*view.selectVehicle);
        settle();
        return topLayerOf<ItemPicker>();
    }
    // Chooses the picker's tile of that item and confirms.
    void chooseVehicle(const BuyView& view, const std::string& item, const std::string& storage) {
        const auto picker = openPicker(view, storage);
        ASSERT_NE(picker, nullptr);
        for (const auto& tile : tilesOf(*picker)) {
            clickInPicker(*picker, *tile);
            if (picker->getSelection() && picker->getSelection()->getIT()->getTypeEnum() == item)
                break;
        }
        ASSERT_TRUE(picker->getSelection());
        ASSERT_EQ(picker->getSelection()->getIT()->getTypeEnum(), item);
        clickInPicker(*picker, *picker->getButtonConfirm());
        ASSERT_FALSE(isLayer(picker));
    }

    MarketPlace::Ptr market;
    int closes = 0;
};

} // namespace market_test
