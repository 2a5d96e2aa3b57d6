// Provisional: replaced by the market offer panel.
#include "Graphics/TGUI/Widget/Panel/Market/ShowOfferPanel.hpp"

#include "Graphics/GuiManager.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>

#include <string>

ShowOfferPanel::ShowOfferPanel(std::reference_wrapper<MarketPlace> market, std::uint64_t idOffer,
                               const char* /*typeName*/, bool /*initRenderer*/)
    : CloseablePanel("Panel", true), m_market(market) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    auto title = gui::Label::create(std::to_string(idOffer));
    title->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    title->setTextSize(2 * gui::getGlobalTextSize());
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", m_margin});
    add(title, "");
}

ShowOfferPanel::~ShowOfferPanel() = default;

ShowOfferPanel::Ptr ShowOfferPanel::create(std::reference_wrapper<MarketPlace> market, std::uint64_t idOffer) {
    return std::make_shared<ShowOfferPanel>(market, idOffer);
}

gui::Signal& ShowOfferPanel::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onRequestSpecificMarket.getName()))
        return onRequestSpecificMarket;
    return CloseablePanel::getSignal(signalName);
}
