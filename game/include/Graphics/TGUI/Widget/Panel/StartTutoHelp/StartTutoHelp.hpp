#pragma once

// "The beginning", the tutorial's first help page: two pages of text; the second ends with the tutorial panel's
// help button, whose click shows the announce "You got the idea, now get to work !" and changes nothing else.
// The texts wrap at 94 % of the page's width. The opener sizes, places and layers it and removes its layer on
// onClose. Main thread only.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include <cstdint>
#include <memory>

class StartTutoHelp : public HelpPanel {
public:
    using Ptr = std::shared_ptr<StartTutoHelp>;

    StartTutoHelp(const char* typeName = "HelpPanel", bool initRenderer = true);
    static Ptr create();

    void loadPage(unsigned int page) override;

private:
    std::uint64_t m_wrapHandler = 0;
};
