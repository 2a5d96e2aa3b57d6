// The paged help base: a three-page help moved to its page 2 by a click on its next arrow ("2/3", both arrows
// enabled), and a one-page help on "1/1" with both arrows faded.
#include "../Gallery.hpp"
#include "ThemeColours.hpp"

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>

#include <string>

namespace {

class SampleHelp : public HelpPanel {
public:
    SampleHelp(const gui::String& title, unsigned int totalPage) : HelpPanel(title, totalPage, "HelpPanel", true) {
        loadPage(1);
    }
    void loadPage(unsigned int page) override {
        HelpPanel::loadPage(page);
        m_sp->removeAllWidgets();
        auto label = gui::Label::create("Page " + std::to_string(page) + " of " + std::to_string(m_totalPage) +
                                        ": its content lies in the scroll area,\nwhich ends three margins above "
                                        "the page bar.");
        label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
        label->setPosition({m_margin, m_margin});
        m_sp->add(label);
    }
    const ComboButton::Ptr& nextArrow() const { return m_arrowNext; }
    const MyScrollablePanel::Ptr& scrollArea() const { return m_sp; }
};

void buildPanelsHelpPanel(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    auto page = gui::Group::create();
    manager.addLayer(page, true, false, false);

    const auto three = std::make_shared<SampleHelp>("Three pages", 3);
    three->setSize({600, 620});
    three->setPosition({26, 60});
    page->add(three);
    const auto one = std::make_shared<SampleHelp>("One page", 1);
    one->setSize({600, 620});
    one->setPosition({654, 60});
    page->add(one);
    gallery::addCaption(context, "three pages, after a click on next: 2/3", {26, 20});
    gallery::addCaption(context, "one page: 1/1, both arrows faded", {654, 20});

    // The next arrow is turned about its left middle: its picture lies left of its position.
    const auto& arrow = *three->nextArrow();
    const gui::Vector2f at = arrow.getAbsolutePosition() + gui::Vector2f{-arrow.getSize().x / 2, arrow.getSize().y / 2};
    gallery::send(context, gallery::mouseButton(true, static_cast<int>(at.x), static_cast<int>(at.y)));
    gallery::send(context, gallery::mouseButton(false, static_cast<int>(at.x), static_cast<int>(at.y)));

    const sf::Color background(40, 44, 52);
    context.probes.push_back({640, 400, background});
    // Between the scroll area and the page bar only the panel's own background shows.
    const sf::Color panel = gallery::backgroundOver(manager, "Panel", background);
    for (const auto& help : {three, one}) {
        const gui::Vector2f sp = help->scrollArea()->getAbsolutePosition();
        const float gapMiddle = sp.y + help->scrollArea()->getSize().y + 0.03f * help->getInnerSize().y;
        context.probes.push_back(
            {static_cast<int>(sp.x + 0.3f * help->getSize().x), static_cast<int>(gapMiddle), panel});
    }
}

} // namespace

QM_GALLERY_PAGE("panels-help-panel", buildPanelsHelpPanel);
