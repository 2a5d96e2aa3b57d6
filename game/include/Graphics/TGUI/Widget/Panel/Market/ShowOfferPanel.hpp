#pragma once

// Provisional: replaced by the market offer panel.
// The view of one public offer: a closeable panel titled with the offer's id. It sends nothing and never emits
// onRequestSpecificMarket. The market window sizes, places and layers it and removes its layer on its signals.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <gui/Signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>

class MarketPlace;

class ShowOfferPanel : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<ShowOfferPanel>;

    ShowOfferPanel(std::reference_wrapper<MarketPlace> market, std::uint64_t idOffer,
                   const char* typeName = "ShowOfferPanel", bool initRenderer = true);
    ~ShowOfferPanel() override;
    static Ptr create(std::reference_wrapper<MarketPlace> market, std::uint64_t idOffer);

    gui::Signal& getSignal(gui::String signalName) override;

    gui::SignalTyped<ItemTypeMetaData> onRequestSpecificMarket{"onRequestSpecificMarket"};

private:
    std::reference_wrapper<MarketPlace> m_market;
};
