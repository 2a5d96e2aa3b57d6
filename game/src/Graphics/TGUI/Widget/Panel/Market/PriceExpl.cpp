#include "Graphics/TGUI/Widget/Panel/Market/PriceExpl.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/Panel/HelpPages.hpp"
#include "Utils/TextId.h"

PriceExpl::PriceExpl(const char* typeName, bool initRenderer)
    : HelpPanel(tr(QM_TEXT_ID("Price explanation")), 2, typeName, initRenderer) {
    loadPage(1);
}

PriceExpl::Ptr PriceExpl::create() {
    return std::make_shared<PriceExpl>();
}

void PriceExpl::loadPage(unsigned int page) {
    HelpPanel::loadPage(page);
    const char* const textId = page == 2 ? QM_TEXT_ID("_price_expl_1") : QM_TEXT_ID("_price_expl_0");
    HelpPages::fillTextPage(*this, *m_sp, m_margin, tr(textId), m_wrapHandler);
    HelpPages::applyWrap(*this);
}
