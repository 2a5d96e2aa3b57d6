// Provisional: replaced by the market place.
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"

#include "Core/LanguageManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MarketService.hpp"

MarketPlace::MarketPlace(SceneBase& scene) : TitledPanel("MarketPlace", tr("Market")), m_scene(scene) {
    (void)m_scene;
}

MarketPlace::Ptr MarketPlace::create(std::reference_wrapper<SceneBase> scene) {
    return std::make_shared<MarketPlace>(scene.get());
}

void MarketPlace::seeAllMarket(std::uint32_t page) {
    LinkedRequests chain;
    chain.setOwner(weak_from_this());
    chain.addAsyncTask(
        MarketService::getAllOffers(page * offersPerPage, offersPerPage), [](const http::Response&) { return true; },
        200);
    GameClient::get()->request(chain);
}

void MarketPlace::seeMakeOffer(const std::optional<ItemStack>&) {}

void MarketPlace::seeAutoSale(const Inventory&) {}
