// Badges, selector frames, footprints, animated icons and the click-through canvas.
#include "../Gallery.hpp"

#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Notif.hpp"
#include "Graphics/TGUI/Widget/Selector.hpp"
#include "Graphics/TGUI/Widget/ShapeVisu.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"
#include "Graphics/TGUI/Widget/UnfocusableCanvas.hpp"

#include <gui/Global.hpp>
#include <gui/Group.hpp>

#include <SFML/Graphics/CircleShape.hpp>

namespace {

ComboButton::Ptr button(const gui::String& text, gui::Vector2f position, gui::Vector2f size = {200, 80}) {
    auto b = ComboButton::create(text);
    b->setSize(size);
    b->setPosition(position);
    return b;
}

SpriteSheetWidget::Ptr icon(GuiManager& manager, SpriteSheetTGUIEnum ssEnum, gui::Vector2f position) {
    auto w = SpriteSheetWidget::create();
    w->changeSpriteSheet(manager.getSpriteSheetTGUI(ssEnum));
    w->setSize({64, 64});
    w->setPosition(position);
    return w;
}

// Fills one group with five independent blocks at fixed positions. Widgets added later are drawn
// over earlier ones, so badges, selector frames and the canvas are added after the buttons they
// cover. The probes repeat the layout's coordinates as plain numbers, so moving a widget means
// moving its probes too.
void buildSmall(gallery::PageContext& context) {
    GuiManager& manager = context.manager;
    auto group = gui::Group::create();
    manager.addLayer(group, true, false, false);
    const sf::Color badgeBlue(0, 180, 255, 255);

    // Badges on the top-left corners of two buttons.
    gallery::addCaption(context, "badges", {60, 30});
    for (const auto& [text, x] : {std::pair<const char*, float>{"!", 60}, {"12", 300}}) {
        auto target = button("Target", {x, 90});
        group->add(target);
        auto badge = Notif::create();
        // With the origin in its middle, the badge straddles the corner it is placed on instead of
        // hanging from it.
        badge->setOrigin(0.5f, 0.5f);
        group->add(badge);
        badge->select(target);
        badge->setString(text);
    }
    // The probes scale with the global text size. At a size of 18 the first lies 12 pixels left of
    // the badge's middle, beside the text; the second also goes 4 pixels down. That is about 12.6
    // pixels from the middle, still inside a radius of 18.
    const int radius = static_cast<int>(gui::getGlobalTextSize());
    context.probes.push_back({60 - radius * 2 / 3, 90, badgeBlue});
    context.probes.push_back({300 - radius * 2 / 3, 90 + radius / 4, badgeBlue});

    // Selector frames: at the start of the pulse and at its largest.
    gallery::addCaption(context, "selector frames: start of the pulse, largest", {560, 30});
    auto first = button("Start", {580, 90});
    auto second = button("Largest", {840, 90});
    group->add(first);
    group->add(second);
    // Each frame is advanced once by a set time, so the page shows the same two moments of the
    // pulse on every run.
    for (const auto& [target, time] : {std::pair{first, sf::Time::Zero}, std::pair{second, sf::seconds(0.6283185f)}}) {
        auto frame = Selector::create();
        group->add(frame);
        frame->select(target);
        frame->updateTime(time);
    }

    // Footprints.
    gallery::addCaption(context, "footprints", {60, 250});
    // Cells are given as column and row. This shape spans 2 x 2 cells on 64 pixels, 32 pixels a
    // cell, and leaves out cell (1, 1).
    auto corner = ShapeVisu::create({{0, 0}, {1, 0}, {0, 1}});
    corner->setSize({64, 64});
    corner->setPosition({60, 300});
    group->add(corner);
    // Three columns on 96 pixels and two rows on 64 keep the cells at 32 pixels, with none left
    // out.
    auto block = ShapeVisu::create({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}});
    block->setSize({96, 64});
    block->setPosition({160, 300});
    group->add(block);
    const sf::Color green(0, 255, 0, 255), red(255, 0, 0, 255);
    // Probes sit in cell centres, 16 pixels in from a cell's edges: (76, 316) is cell (0, 0) of
    // the shape at (60, 300).
    context.probes.push_back({76, 316, green});
    context.probes.push_back({108, 316, green});
    context.probes.push_back({76, 348, green});
    // The cell missing from the list, (1, 1), is expected in red.
    context.probes.push_back({108, 348, red});
    context.probes.push_back({176, 316, green});
    // The block's last cell, (2, 1): 160 + 2 * 32 + 16 = 240 and 300 + 32 + 16 = 348.
    context.probes.push_back({240, 348, green});

    // Animated icons: LOADING at frame 0, TRASH at frame 20, a disabled one.
    gallery::addCaption(context, "icons: frame 0, frame 20, disabled", {320, 250});
    group->add(icon(manager, SpriteSheetTGUIEnum::LOADING, {320, 300}));
    auto trash = icon(manager, SpriteSheetTGUIEnum::TRASH, {410, 300});
    // Twenty times the duration of one frame, taken from the sheet itself, so the icon stays on
    // frame 20 if the animation's speed changes.
    trash->updateTime(manager.getSpriteSheetTGUI(SpriteSheetTGUIEnum::TRASH)->getTimeEachSheet() * 20.f);
    group->add(trash);
    auto disabled = icon(manager, SpriteSheetTGUIEnum::TRASH, {500, 300});
    disabled->setEnabled(false);
    group->add(disabled);

    // A canvas over a button: drawn on, yet the button below still takes the clicks.
    gallery::addCaption(context, "canvas over a button", {720, 250});
    auto holder = gui::Group::create({300, 140});
    holder->setPosition({720, 290});
    holder->add(button("Under the canvas", {40, 30}, {220, 80}));
    auto canvas = UnfocusableCanvas::create();
    holder->add(canvas);
    group->add(holder);
    // Cleared to full transparency, so that the button shows wherever nothing is drawn.
    canvas->clear(gui::Color(0, 0, 0, 0));
    sf::CircleShape circle(45);
    circle.setFillColor(sf::Color(250, 120, 60, 160));
    circle.setOutlineColor(sf::Color::White);
    circle.setOutlineThickness(3);
    // The position is the corner of the circle's bounding box: without its outline it covers x 190
    // to 280, over the right end of the button (40 to 260) and 20 pixels past it.
    circle.setPosition(190, 25);
    canvas->draw(circle);
    // What was drawn on the canvas appears after this call, so it has to come last.
    canvas->display();
}

} // namespace

QM_GALLERY_PAGE("small", buildSmall);
