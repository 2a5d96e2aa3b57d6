#pragma once

// Provisional: replaced by the automatic-sale panel.
// The market's automatic-sale page: a title and one tile per stack it was given. It sends nothing, so it never
// emits onAskEnabled. The market window sizes it and adds it to its content area.

#include "Graphics/TGUI/Widget/CloseableGroup.hpp"
#include "Item/Inventory.hpp"

#include <gui/Signal.hpp>

#include <functional>
#include <memory>

class MarketPlace;

class MakeAutoSell : public CloseableGroup {
public:
    using Ptr = std::shared_ptr<MakeAutoSell>;

    MakeAutoSell(std::reference_wrapper<MarketPlace> market, const Inventory& invAlreadySet,
                 const char* typeName = "MakeAutoSell", bool initRenderer = true);
    ~MakeAutoSell() override;
    static Ptr create(std::reference_wrapper<MarketPlace> market, const Inventory& invAlreadySet);

    gui::Signal& getSignal(gui::String signalName) override;

    gui::SignalBool onAskEnabled{"onAskEnabled"};

private:
    std::reference_wrapper<MarketPlace> m_market;
};
