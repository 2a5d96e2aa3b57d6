#pragma once

// Provisional: replaced by the market place.
// The window's frame and title; a page shown asks the server for its offers, which are not laid out yet.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <cstdint>
#include <functional>
#include <optional>

class SceneBase;

class MarketPlace : public TitledPanel {
public:
    using Ptr = std::shared_ptr<MarketPlace>;

    explicit MarketPlace(SceneBase& scene);
    static Ptr create(std::reference_wrapper<SceneBase> scene);

    // Offers on one page of the public market.
    static constexpr std::uint32_t offersPerPage = 40;

    // Shows page `page` (from 0) of every public offer. Call it once the window is held by a shared pointer.
    void seeAllMarket(std::uint32_t page);
    // The page that makes a public offer, with that stack chosen (none: nothing chosen). Not laid out yet: does
    // nothing.
    void seeMakeOffer(const std::optional<ItemStack>& isAlreadySet);
    // The page that sells to the automatic buyer, filled with that inventory. Not laid out yet: does nothing.
    void seeAutoSale(const Inventory& invAlreadySet);

private:
    SceneBase& m_scene;
};
