#pragma once

// Provisional: replaced by the purchase window of several offers.
// A closeable panel listing the offers it was given, one line each (offer id, count, unit price). It sends nothing;
// the market window sizes, places and layers it and removes its layer on onClose.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"

#include <functional>
#include <memory>
#include <vector>

class SceneBase;

class BuyMultipleOffers : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<BuyMultipleOffers>;

    BuyMultipleOffers(std::reference_wrapper<SceneBase> scene, const std::vector<MarketPlace::DataOffer>& offers,
                      const char* typeName = "BuyMultipleOffers", bool initRenderer = true);
    ~BuyMultipleOffers() override;
    static Ptr create(std::reference_wrapper<SceneBase> scene, const std::vector<MarketPlace::DataOffer>& offers);

private:
    std::reference_wrapper<SceneBase> m_sc;
};
