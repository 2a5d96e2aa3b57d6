// Provisional: replaced by the purchase window of several offers.
#include "Graphics/TGUI/Widget/Panel/Market/BuyMultipleOffers.hpp"

#include "Graphics/GuiManager.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>

#include <string>

BuyMultipleOffers::BuyMultipleOffers(std::reference_wrapper<SceneBase> scene,
                                     const std::vector<MarketPlace::DataOffer>& offers, const char* /*typeName*/,
                                     bool /*initRenderer*/)
    : CloseablePanel("Panel", true), m_sc(scene) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    std::string lines;
    for (const auto& offer : offers)
        lines += std::to_string(offer.idOffer) + ": " + std::to_string(offer.isSold.getNb()) + " x " +
                 std::to_string(offer.unitPrice) + "\n";
    auto list = gui::Label::create(lines);
    list->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    list->setPosition({m_margin, m_margin});
    add(list, "");
}

BuyMultipleOffers::~BuyMultipleOffers() = default;

BuyMultipleOffers::Ptr BuyMultipleOffers::create(std::reference_wrapper<SceneBase> scene,
                                                 const std::vector<MarketPlace::DataOffer>& offers) {
    return std::make_shared<BuyMultipleOffers>(scene, offers);
}
