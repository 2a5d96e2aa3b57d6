#pragma once

// The market's make-offer page: a stack chosen from the cloud storage (salable stacks only), a unit price, and the
// stack put on the public market; beside it the lowest public price of the item and what the automatic market would
// pay for the whole stack, as the server reports them, and a column of named presets kept in the settings file.
//
// Contract:
// - Its state lives in named children: the chosen stack is the user data of "itemVisu", the price the text of
//   "editBoxPrice", a new preset's name the text of "editBoxPreset", the rows the children of "spPresets".
// - onAskEnabled(false) goes just before the price requests (one chain with the market's money) and the offer, and
//   onAskEnabled(true) once they were answered; the owner (MarketPlace::seeMakeOffer) connects it after create, so
//   the first price requests of a page built with a stack run with the window enabled. The picker and the offer go
//   through the page's WindowScope, which tells its busy state the same way.
// - The prices and the storage picker are the page's: a replaced page's replies change nothing. The offer is an
//   action: once the server made it, its success, the tutorial's step and the announce happen without the page.
// - Prices are unsigned 32-bit as typed: a text beyond 4294967295 reads as 0 and is refused, never narrowed; the
//   server decides the rest. The client changes no money or storage.
// - Presets are outside data: an entry that cannot be read is listed under its name (or "?") so that it can be
//   removed, and applying it changes nothing but a toast. Another page may change the array meanwhile: a row acts
//   only while the array holds its preset at its index, and is rebuilt otherwise.
// - Escape emits onClose (the owner shows all offers again), as does an accepted offer. Main thread only.

#include "Graphics/TGUI/Widget/CloseableGroup.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/ItemStack.hpp"

#include <gui/Signal.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class MarketPlace;

class MakePublicOfferPanel : public CloseableGroup {
public:
    using Ptr = std::shared_ptr<MakePublicOfferPanel>;

    MakePublicOfferPanel(std::reference_wrapper<MarketPlace> market, const std::optional<ItemStack>& isAlreadySet,
                         const char* typeName = "MakePublicOfferPanel", bool initRenderer = true);
    ~MakePublicOfferPanel() override;
    // Builds the page, then asks the prices of a given stack.
    static Ptr create(std::reference_wrapper<MarketPlace> market, const std::optional<ItemStack>& isAlreadySet);

    // Rebuilds the rows from the settings.
    void loadPresets();
    void callbackSavePreset();
    void callbackPutOnMarket();
    // Asks the money and both prices for the chosen stack; nothing without one.
    void updatePriceLabels();

    gui::Signal& getSignal(gui::String signalName) override;

    gui::SignalBool onAskEnabled{"onAskEnabled"};

private:
    std::optional<ItemStack> chosenStack() const;
    void showStack(const ItemStack& stack);
    void openPicker();
    // Act only while "presets" still holds `copy` at `index`.
    void applyPreset(std::size_t index, const nlohmann::json& copy);
    void removePreset(std::size_t index, const nlohmann::json& copy);

    std::reference_wrapper<MarketPlace> m_market;
    std::unique_ptr<WindowScope> m_scope;
};
