#pragma once

// "Price explanation": two pages of text about the market's prices. The price history's help button opens it;
// the opener sizes, places and layers it and removes its layer on onClose.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include <cstdint>
#include <memory>

class PriceExpl : public HelpPanel {
public:
    using Ptr = std::shared_ptr<PriceExpl>;

    PriceExpl(const char* typeName = "HelpPanel", bool initRenderer = true);
    static Ptr create();

    void loadPage(unsigned int page) override;

private:
    std::uint64_t m_wrapHandler = 0;
};
