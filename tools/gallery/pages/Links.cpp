// Link labels with every style, colours, sizes, entities, an inline picture, two links and a link
// wrapped over two lines; the link boxes are drawn over them as translucent rectangles.
#include "../Gallery.hpp"

#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"

#include <gui/Group.hpp>

#include <SFML/Graphics/RectangleShape.hpp>

#include <vector>

namespace {

// Stacks four labels of marked-up text in one group, each placed under the previous one by its
// measured height, and keeps them in a list. That list goes to the page's after-GUI drawing step,
// which asks each label for its link boxes and paints them over the text, so that a box out of
// line with its link can be seen.
void buildLinks(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    auto group = gui::Group::create();
    manager.addLayer(group, true, false, false);

    const char* const texts[] = {
        "<b>bold</b> <i>italic</i> <u>underlined</u> <s>struck</s> <b><i>both</i></b> "
        "<color=#ff8040>orange</color> <color=cyan>cyan <size=30>big</size> again</color> <size=12>small</size>",
        "entities &lt;tag&gt; &amp; more, a picture <img=data/ui/money.png> inline, and a broken <tag",
        "two links: <clickable>the first link</clickable> then <clickable><b>the second</b> link</clickable>.",
        "a link wrapped over two lines: <clickable>this link is long enough to wrap onto the next line</clickable>"
        " and plain text after it.",
    };
    std::vector<LinkTextLabel::Ptr> labels;
    float y = 40;
    for (const char* text : texts) {
        auto label = LinkTextLabel::create("");
        label->setRenderer(manager.getTheme().getRenderer("RichTextLabel"));
        label->setTextSize(22);
        label->setMaximumTextWidth(560);
        label->setText(text);
        label->setPosition({60, y});
        group->add(label);
        labels.push_back(label);
        // The height is read after the text, its size and its width limit are set, since wrapping
        // decides it: a label 60 pixels high at y = 40 puts the next one at 140.
        y += label->getSize().y + 40;
    }
    gallery::addCaption(context, "link boxes in translucent yellow", {700, 40});

    // The labels are captured by value: the lambda's copies of the pointers outlive the local
    // vector.
    context.drawAfterGui = [labels](sf::RenderTarget& target) {
        for (const auto& label : labels)
            for (const auto& boxes : label->getLinkBoxes())
                for (const gui::FloatRect& box : boxes) {
                    sf::RectangleShape shape({box.width, box.height});
                    // Boxes are relative to their label, and the group sits at the origin, so the
                    // label's position is the only offset to add.
                    shape.setPosition(label->getPosition().x + box.left, label->getPosition().y + box.top);
                    shape.setFillColor(sf::Color(255, 230, 0, 70));
                    shape.setOutlineColor(sf::Color(255, 230, 0, 160));
                    shape.setOutlineThickness(1);
                    target.draw(shape);
                }
    };
}

QM_GALLERY_PAGE("links", buildLinks);

} // namespace
