#pragma once

// The market's help page: one explanation text in the scroll area of a titled window, wrapped at 94 % of the
// page's width from its first size on (no maximum width before). The page sends nothing and emits nothing of its
// own; the market window sizes, places and layers it and removes its layer on onClose. Main thread only.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include <memory>

class MarketExpl : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<MarketExpl>;

    // The widget type is "TitleScrollPanel" whatever typeName says.
    MarketExpl(const char* typeName = "MarketExpl", bool initRenderer = true);
    ~MarketExpl() override;
    static Ptr create();
};
