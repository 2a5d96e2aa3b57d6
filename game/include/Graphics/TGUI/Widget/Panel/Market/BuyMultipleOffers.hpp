#pragma once

// The purchase window: one amount of one item bought from several public offers in one request. One row per
// offer, filled by that offer's details as the server has them, with a vehicle chosen from the cloud storage and
// the player's land with the fastest route to the seller; a total line once every row is filled; "Buy" checks the
// rows and sends them together.
//
// Contract:
// - create makes the window's scope (Graphics/WindowScope.hpp) and sends the offers' details requests, one per
//   row. Until the last one ends the window's children (the close button and the title with them) are disabled;
//   Escape still closes it. Closed, the window runs none of its details replies.
// - It closes by the close button, Escape, a row's refused or unusable details (logged, no toast) or a purchase that
//   was accepted. The opener removes the window's layer on onClose.
// - The purchase is an action owned by the market window (`actionOwner`): the window closed before its reply, the
//   reply is still read, a refusal toasted, and an accepted purchase still reports its success and the tutorial's
//   step.
// - Totals and asked prices are unsigned 64-bit (a product past the range saturates); the total line and the
//   request use the records' unit prices, the rows show the server's.
// - The vehicle pickers and the encyclopedia are its child windows: they close with it. It holds its scene by
//   reference and never outlives it. Main thread.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/WindowScope.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SceneBase;
class ItemType;

class BuyMultipleOffers : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<BuyMultipleOffers>;
    using DataBuyOffer = MarketRules::BuyOffer;

    // The widgets of one row, for the window and its tests.
    struct Row {
        gui::Panel::Ptr line;
        gui::Label::Ptr infoOffer;
        gui::Group::Ptr groupPrice;
        gui::Group::Ptr groupVeh;
        // Filled by the details reply.
        PictureTextWidget::Ptr itemVisu;
        PictureTextWidget::Ptr unitPriceVisu;
        PictureTextWidget::Ptr totalPriceVisu;
        ComboButton::Ptr selectVehicleBtn;
        PictureTextWidget::Ptr selectedVehiclePicText;
        gui::Label::Ptr labelTravelTime;
        sf::Vector2i sellerLand;
        bool filled = false;
    };

    BuyMultipleOffers(std::reference_wrapper<SceneBase> sc, const std::vector<MarketPlace::DataOffer>& dataOffers,
                      const char* typeName = "BuyMultipleOffers", bool initRenderer = true);
    ~BuyMultipleOffers() override;
    static Ptr create(std::reference_wrapper<SceneBase> sc, const std::vector<MarketPlace::DataOffer>& dataOffers,
                      std::weak_ptr<const void> actionOwner);

    // Every direct child; the window's own state and onClose stay as they are.
    void setEnabled(bool enabled) override;
    // The Buy button's action.
    void callbackBuy();

    // Read-only views for tests.
    const std::vector<DataBuyOffer>& getDataBuyOffers() const { return m_dataBuyOffers; }
    std::uint32_t getWaitingOffer() const { return m_waitingOffer; }
    const std::vector<Row>& getRows() const { return m_rows; }
    const gui::Panel::Ptr& getLineTotal() const { return m_lineTotal; }
    const PictureTextWidget::Ptr& getItemVisu() const { return m_itemVisu; }
    const PictureTextWidget::Ptr& getUnitPriceVisu() const { return m_unitPriceVisu; }
    const PictureTextWidget::Ptr& getTotalPriceVisu() const { return m_totalPriceVisu; }
    const ComboButton::Ptr& getButtonBuy() const { return m_btnBuy; }

private:
    void requestOffers();
    void fillRow(std::size_t i, const MarketRules::OfferDetails& details);
    void fillTotal();
    void openVehiclePicker(std::size_t i);
    void chooseVehicle(std::size_t i, ItemStack vehicle);
    void openEncyclopedia(const std::shared_ptr<const ItemType>& itemType);

    std::vector<DataBuyOffer> m_dataBuyOffers;
    std::reference_wrapper<SceneBase> m_sc;
    std::uint32_t m_waitingOffer = 0;
    std::vector<Row> m_rows;
    ItemTypeMetaData m_itmdTotal;
    gui::Panel::Ptr m_lineTotal;
    PictureTextWidget::Ptr m_itemVisu;
    PictureTextWidget::Ptr m_unitPriceVisu;
    PictureTextWidget::Ptr m_totalPriceVisu;
    ComboButton::Ptr m_btnBuy;
    std::unique_ptr<WindowScope> m_scope;
};
