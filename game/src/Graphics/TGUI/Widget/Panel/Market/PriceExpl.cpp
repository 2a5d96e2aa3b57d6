// Provisional: replaced by the market's help pages.
#include "Graphics/TGUI/Widget/Panel/Market/PriceExpl.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>

// Neither argument is used: the base gets "Panel" and true whatever the caller passes.
PriceExpl::PriceExpl(const char* /*typeName*/, bool /*initRenderer*/) : CloseablePanel("Panel", true) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    auto title = gui::Label::create(tr("Price explanation"));
    title->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    title->setTextSize(2 * gui::getGlobalTextSize());
    // An origin at half the width makes the 50% position the title's centre rather than its left
    // edge.
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", m_margin});
    add(title, "");
}

PriceExpl::~PriceExpl() = default;

PriceExpl::Ptr PriceExpl::create() {
    return std::make_shared<PriceExpl>();
}
