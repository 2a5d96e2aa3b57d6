#pragma once

// The two bases of the game's titled windows; neither is created directly.
//
// TitleScrollPanel: a closeable panel (theme section "Panel") with a large centred title one margin
// below its top edge and one scroll area, m_sp, from one margin under the title down to the bottom
// edge. Derived windows fill m_sp; one may replace its size layout, nothing here relies on it. The
// title's text size is twice the global text size when the panel is built, and does not follow later
// changes of it.
//
// HelpPanel: a TitleScrollPanel showing one page of a paged help at a time. A bar, 10 % of the panel
// high at its bottom, holds the previous arrow, the page label and the next arrow; m_sp ends three
// margins above the bar. The constructor loads no page (the label reads "0/0"): each derived page
// calls its own loadPage(1) last in its constructor and overrides loadPage, calling the base first.
//
// The opener sizes, places and layers the window and removes its layer on onClose; the bases never
// remove themselves.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"

#include <gui/Label.hpp>
#include <gui/String.hpp>

class TitleScrollPanel : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<TitleScrollPanel>;

    TitleScrollPanel(const gui::String& title, const char* typeName = "TitleScrollPanel", bool initRenderer = true);

protected:
    MyScrollablePanel::Ptr m_sp;
    gui::Label::Ptr m_title;
};

class HelpPanel : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<HelpPanel>;

    HelpPanel(const gui::String& title, unsigned int totalPage, const char* typeName = "HelpPanel",
              bool initRenderer = true);

    // Shows page `page`, counted from 1. The base updates the counter, the arrows and the label only;
    // it checks no range and leaves m_sp alone.
    virtual void loadPage(unsigned int page);

protected:
    // 0 until the first loadPage.
    unsigned int m_currentPage = 0;
    unsigned int m_totalPage;
    ComboButton::Ptr m_arrowNext;
    ComboButton::Ptr m_arrowPrevious;
    gui::Label::Ptr m_labelPage;
};
