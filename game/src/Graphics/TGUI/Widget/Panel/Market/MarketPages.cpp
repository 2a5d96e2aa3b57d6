// Provisional: replaced by the market pages (the search page, the player's offers, the demand and the starter
// offers). Each shows its marking and a label naming it, and sends nothing.
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Item/ItemType.hpp"

#include <gui/Label.hpp>

namespace {

void showName(gui::Group& content, const std::string& text) {
    auto label = gui::Label::create(text);
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    label->setOrigin(0.5f, 0.f);
    label->setPosition({"50%", "2%"});
    content.add(label, "");
}

} // namespace

void MarketPlace::seeSpecificMarket(std::optional<ItemTypeMetaData> itmdSelected) {
    if (itmdSelected)
        m_itmdSought = *itmdSelected;
    showPage(MarketRules::Page::Specific);
    if (m_itmdSought.getIT())
        showName(*m_groupContent, tr(m_itmdSought.getIT()->getTypeEnum()));
}

void MarketPlace::seeMyOffers() {
    showPage(MarketRules::Page::MyOffers);
    showName(*m_groupContent, tr("My offers"));
}

void MarketPlace::seeDemand() {
    showPage(MarketRules::Page::Demand);
    showName(*m_groupContent, tr("Demand"));
}

void MarketPlace::seeAutoOffers() {
    showPage(MarketRules::Page::AutoOffers);
    showName(*m_groupContent, tr("Help me I'm stuck !"));
}
