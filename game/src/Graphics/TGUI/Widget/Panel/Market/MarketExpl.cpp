/*
 * Builds the market's help page from one translated text in a panel that scrolls only vertically,
 * with the text's wrapping tied to the page's size.
 */
#include "Graphics/TGUI/Widget/Panel/Market/MarketExpl.hpp"

#include "../HelpPageLayout.hpp"
#include "Core/LanguageManager.hpp"

#include <gui/Group.hpp>
#include <gui/Layout.hpp>
#include <gui/Scrollbar.hpp>

// Both parameters are ignored; the base gets fixed values.
MarketExpl::MarketExpl(const char* /*typeName*/, bool /*initRenderer*/)
    : TitleScrollPanel(tr("Market - help"), "TitleScrollPanel", true) {
    m_sp->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);

    auto text = help_page::explanation(tr("_explanation_market_0"));
    text->setPosition({"2%", "2%"});
    m_sp->add(text, "");

    // Empty space below the text, so scrolling doesn't end flush with its last line.
    auto spacer = gui::Group::create({"10%", "3%"});
    spacer->setPosition({0, gui::bindBottom(text)});
    m_sp->add(spacer, "");

    help_page::wrapOnResize(*this, {text});
}

MarketExpl::~MarketExpl() = default;

MarketExpl::Ptr MarketExpl::create() {
    return std::make_shared<MarketExpl>("MarketExpl", true);
}
