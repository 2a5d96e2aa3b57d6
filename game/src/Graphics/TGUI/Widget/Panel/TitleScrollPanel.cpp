/*
 * Builds a closeable panel with a centred title above a scroll area, and a paged variant that adds
 * a bottom bar with two arrows and a page label. Positions and sizes are bound to the title, so
 * the scroll area follows when the title's height changes. In the paged variant each arrow works
 * out a neighbouring page and hands it to loadPage, which stores it and refreshes the bar. The
 * constructor loads no page itself: the label reads 0/0 until loadPage is called.
 */
#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include "Graphics/GuiManager.hpp"

#include <gui/Global.hpp>
#include <gui/Group.hpp>
#include <gui/Layout.hpp>

#include <string>

TitleScrollPanel::TitleScrollPanel(const gui::String& title, const char* typeName, bool initRenderer)
    : CloseablePanel(typeName, initRenderer) {
    auto& theme = GuiManager::get().getTheme();
    setRenderer(theme.getRenderer("Panel"));

    m_title = gui::Label::create(title);
    m_title->setRenderer(theme.getRenderer("LabelOutline"));
    m_title->setTextSize(2 * gui::getGlobalTextSize());
    m_title->setAutoSize(true);
    m_title->setOrigin(0.5f, 0.f);
    m_title->setPosition({"50%", m_margin});
    add(m_title, "");

    m_sp = MyScrollablePanel::create({"100%", "100%"});
    // The title starts one margin down and the area one margin below it, so taking off the title
    // height and two margins makes the area end exactly at the panel's bottom.
    m_sp->setSize({"100%", gui::Layout("100%") - gui::bindHeight(m_title) - m_margin * 2});
    m_sp->setPosition({0, gui::bindBottom(m_title) + m_margin});
    add(m_sp, "");
}

HelpPanel::HelpPanel(const gui::String& title, unsigned int totalPage, const char* typeName, bool initRenderer)
    : TitleScrollPanel(title, typeName, initRenderer), m_totalPage(totalPage) {
    auto bar = gui::Group::create({"100%", "10%"});
    bar->setPosition({0, "90%"});

    // Replaces the base size to make room for the bar; with the position below, three margins stay
    // free between the area and the bar.
    m_sp->setSize({"100%", gui::Layout("100%") - gui::bindBottom(m_title) - m_margin * 4 - gui::bindHeight(bar)});
    m_sp->setPosition({0, gui::bindBottom(m_title) + m_margin});

    const auto texture = GuiManager::get().getTextureTGUI(TextureGUIEnum::BACK_ARROW);
    // Both sides are cast first, since an integer division would drop the fraction.
    const float ratio = static_cast<float>(texture->getImageSize().x) / static_cast<float>(texture->getImageSize().y);

    m_arrowNext = ComboButton::create(true, TextureGUIEnum::BACK_ARROW, 0.07f, {0, 0});
    m_arrowNext->setOrigin(0.f, 0.5f);
    m_arrowNext->setRotation(180);
    m_arrowNext->setSize({gui::bindHeight(*m_arrowNext) * ratio, "96%"});
    m_arrowNext->setPosition({"98%", "50%"});
    bar->add(m_arrowNext, "");

    m_arrowPrevious = ComboButton::create(true, TextureGUIEnum::BACK_ARROW, 0.07f, {0, 0});
    m_arrowPrevious->setOrigin(0.f, 0.5f);
    m_arrowPrevious->setSize({gui::bindHeight(*m_arrowPrevious) * ratio, "96%"});
    m_arrowPrevious->setPosition({"2%", "50%"});
    bar->add(m_arrowPrevious, "");

    m_labelPage = gui::Label::create("0/0");
    m_labelPage->setOrigin(0.5f, 0.5f);
    m_labelPage->setPosition({"50%", "50%"});
    bar->add(m_labelPage, "");

    add(bar, "");

    // The arrows are children of the panel: it outlives every click they deliver.
    m_arrowNext->onClick.connect([this] {
        // At the last page the number stays as it is, so the same page is loaded again.
        unsigned int page = m_currentPage;
        if (page < m_totalPage)
            ++page;
        loadPage(page);
    });
    m_arrowPrevious->onClick.connect([this] {
        unsigned int page = m_currentPage;
        if (page > 1)
            --page;
        loadPage(page);
    });
}

// Pages count from 1 and the number is not checked here, so callers must pass 1 to m_totalPage.
// With three pages, page 3 disables the next arrow and shows "3/3".
void HelpPanel::loadPage(unsigned int page) {
    m_currentPage = page;
    m_arrowPrevious->setEnabled(page != 1);
    m_arrowNext->setEnabled(page != m_totalPage);
    m_labelPage->setText(std::to_string(page) + "/" + std::to_string(m_totalPage));
}
