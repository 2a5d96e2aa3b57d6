#include "gui/TestWidgets.hpp"

#include "gui/ProgressBar.hpp"
#include "gui/RichTextLabel.hpp"
#include "gui/ScrollablePanel.hpp"

#include <gtest/gtest.h>

namespace {
// A link label in the manner of the game's: text both underlined and struck through is link text;
// each run of it is a link, numbered in order, hit-tested on the base label's click.
class LinkLabel : public gui::RichTextLabel {
public:
    LinkLabel() : gui::RichTextLabel("LinkLabel", true) {
        onClick.connect([this](gui::Vector2f pos) {
            for (std::size_t link = 0; link < m_links.size(); ++link)
                for (const gui::FloatRect& box : m_links[link])
                    if (box.contains(pos)) {
                        onLinkClick.emit(this, static_cast<unsigned>(link));
                        return;
                    }
        });
    }
    gui::SignalUInt onLinkClick{"LinkClicked"};
    std::vector<std::vector<gui::FloatRect>> m_links;

protected:
    void rearrangeText() override {
        gui::RichTextLabel::rearrangeText();
        m_links.clear();
        const unsigned linkBits = gui::TextStyle::Underlined | gui::TextStyle::StrikeThrough;
        bool inLink = false;
        for (const auto& line : m_lines)
            for (const auto& text : line) {
                const bool link = (static_cast<unsigned>(text.getStyle()) & linkBits) == linkBits;
                // A link wrapped onto the next line continues there.
                if (link && !inLink)
                    m_links.emplace_back();
                if (link)
                    m_links.back().push_back(gui::FloatRect(text.getPosition(), text.getSize()));
                if (!link && !text.getString().trim().empty())
                    inLink = false;
                else if (link)
                    inLink = true;
            }
    }
};

TEST(SubclassContracts, LinkLabelNumbersLinksAcrossWrappedLines) {
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    gui::Gui gui;
    gui.setSize({800, 600});
    auto label = std::make_shared<LinkLabel>();
    label->setMaximumTextWidth(
        gui::Text::getLineWidth("see the long link", gui::Font::getGlobalFont(), label->getTextSize()));
    label->setText("see <u><s>the long link text</s></u> or <u><s>other</s></u>");
    gui.add(label);
    ASSERT_EQ(label->m_links.size(), 2u);
    EXPECT_GE(label->m_links[0].size(), 2u); // wrapped: two boxes, one link
    std::vector<unsigned> clicked;
    label->onLinkClick.connect([&](unsigned link) { clicked.push_back(link); });
    const gui::FloatRect first = label->m_links[0][0];
    gui_support::click(gui, static_cast<int>(first.left + 2), static_cast<int>(first.top + 2));
    gui_support::click(gui, 1, 1); // "see": between links, nothing
    const gui::FloatRect other = label->m_links[1].back();
    gui_support::click(gui, static_cast<int>(other.left + 2), static_cast<int>(other.top + 2));
    EXPECT_EQ(clicked, (std::vector<unsigned>{0, 1}));
    gui::Font::setGlobalFont(gui::Font());
}

// A progress bar showing frames: it hides the value setter of its base.
class FrameProgressBar : public gui::ProgressBar {
public:
    void setValue(unsigned int frame) { gui::ProgressBar::setValue(frame * 10); }
};

TEST(SubclassContracts, ProgressBarSettersCanBeHidden) {
    FrameProgressBar bar;
    bar.setValue(3);
    EXPECT_EQ(bar.getValue(), 30u);
    gui::ProgressBar& base = bar;
    base.setValue(3);
    EXPECT_EQ(bar.getValue(), 3u);
}

// A tile list on a scrollable panel: hit tests and click signals in content coordinates.
TEST(SubclassContracts, TileListGetsContentCoordinatesAndDoubleClicks) {
    gui::Gui gui;
    gui.setSize({800, 600});
    auto list = gui::ScrollablePanel::create({200, 100});
    list->setPosition(100, 100);
    list->setContentSize({200, 1000});
    gui.add(list);
    list->setVerticalScrollbarValue(500);
    std::vector<std::string> events;
    list->onClick.connect([&](gui::Vector2f p) { events.push_back("click " + std::to_string(int(p.y))); });
    list->onDoubleClick.connect([&](gui::Vector2f p) { events.push_back("double " + std::to_string(int(p.y))); });
    gui_support::click(gui, 120, 110);
    gui.updateTime(std::chrono::milliseconds(100));
    gui_support::click(gui, 120, 110);
    EXPECT_EQ(events, (std::vector<std::string>{"click 510", "click 510", "double 510"}));
}
} // namespace
