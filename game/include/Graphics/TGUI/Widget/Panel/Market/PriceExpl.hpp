#pragma once

// Provisional: replaced by the market's help pages.
// A closeable panel titled "Price explanation". It sends nothing; its opener sizes, places and layers it and removes
// its layer on onClose.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"

#include <memory>

class PriceExpl : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<PriceExpl>;

    PriceExpl(const char* typeName = "PriceExpl", bool initRenderer = true);
    ~PriceExpl() override;
    static Ptr create();
};
