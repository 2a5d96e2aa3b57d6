#pragma once

// "Sell items": one page, its text followed by the picture SHOPPING_CART_WORLD. The opener sizes, places and layers
// it and removes its layer on onClose.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include <cstdint>
#include <memory>

class SellTutoHelp : public HelpPanel {
public:
    using Ptr = std::shared_ptr<SellTutoHelp>;

    SellTutoHelp(const char* typeName = "HelpPanel", bool initRenderer = true);
    static Ptr create();

    void loadPage(unsigned int page) override;

private:
    std::uint64_t m_wrapHandler = 0;
};
