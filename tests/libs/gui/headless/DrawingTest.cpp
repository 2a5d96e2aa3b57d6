/*
 * Draws widgets into a target that records primitives instead of painting, then compares their
 * order, bounds, clip, color and source widget. A container draws its own frame before its
 * children, and widgets added earlier come first, which is why tests can address primitives by
 * index. Recorded bounds are in root coordinates and are not cut by the clip, which is stored
 * beside them. Primitives pile up over draws, so tests that draw again clear the target first.
 * Further tests cover cloning and the container's rules for adding, finding and ordering widgets.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Exception.hpp"
#include "gui/Panel.hpp"
#include "gui/RecordingRenderTarget.hpp"
#include "gui/SubwidgetContainer.hpp"

#include <gtest/gtest.h>

namespace {
using Kind = gui::RecordingRenderTarget::Kind;

// Draws one filled rectangle over its whole area.
class Block : public gui::Widget {
public:
    explicit Block(gui::Color color) : gui::Widget("Block", false), m_color(color) {}
    // Copies through the copy constructor, so a clone keeps the color as well as the widget's own
    // state.
    Ptr clone() const override { return std::make_shared<Block>(*this); }
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override {
        // The effective opacity takes in the parents' opacity, and it has to be applied here for
        // fades and disabled parents to show in the recorded color.
        target.drawFilledRect(states, getSize(), m_color.applyOpacity(getEffectiveOpacity()));
    }

private:
    gui::Color m_color;
};

// Sizes and positions are layouts, so callers may pass relative values such as "50%" as well as
// numbers.
std::shared_ptr<Block> block(gui::Color color, gui::Layout2d size, gui::Layout2d position) {
    auto b = std::make_shared<Block>(color);
    b->setSize(size);
    b->setPosition(position);
    return b;
}

TEST(Drawing, PanelFrameThenChildrenClippedToInnerArea) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto panel = gui::Panel::create({200, 100});
    panel->setPosition(50, 40);
    panel->getRenderer()->setBorders({2});
    panel->getRenderer()->setPadding({3});
    panel->getRenderer()->setBackgroundColor(gui::Color::White);
    gui.add(panel);
    panel->add(block(gui::Color::Red, {500, 10}, {10, 5}));
    gui::RecordingRenderTarget target;
    gui.draw(target);
    const auto& p = target.getPrimitives();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].kind, Kind::Borders);
    EXPECT_EQ(p[0].bounds, gui::FloatRect(50, 40, 200, 100));
    EXPECT_EQ(p[1].kind, Kind::FilledRect);
    // The border of 2 is taken off each side: 50 + 2 = 52 and 200 - 4 = 196.
    EXPECT_EQ(p[1].bounds, gui::FloatRect(52, 42, 196, 96));
    EXPECT_EQ(p[1].color, gui::Color::White);
    // The child's position counts from inside borders and padding: 50 + 2 + 3 + 10 = 65 and 40 + 2
    // + 3 + 5 = 50. Its width stays 500 because only the clip limits it.
    EXPECT_EQ(p[2].bounds, gui::FloatRect(65, 50, 500, 10));
    EXPECT_EQ(p[2].clip, gui::FloatRect(55, 45, 190, 90)); // inside borders and padding
    // Each primitive names the widget whose draw made it.
    EXPECT_EQ(p[0].widget, panel.get());
    EXPECT_EQ(p[1].widget, panel.get());
    EXPECT_EQ(p[2].widget, panel->getWidgets().front().get());
}

TEST(Drawing, RoundedPanelAndRotationAndNestedClips) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto outer = gui::Panel::create({300, 200});
    outer->getRenderer()->setRoundedBorderRadius(500);
    gui.add(outer);
    auto inner = gui::Panel::create({100, 100});
    inner->setPosition(250, 150); // half outside the outer panel
    outer->add(inner);
    auto arrow = block(gui::Color::Green, {20, 10}, {50, 50});
    arrow->setOrigin(0, 0.5f);
    arrow->setRotation(180);
    inner->add(arrow);
    gui::RecordingRenderTarget target;
    gui.draw(target);
    const auto& p = target.getPrimitives();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].kind, Kind::RoundedRectangle);
    // A radius of 500 is cut to half of 200, the panel's shorter side.
    EXPECT_FLOAT_EQ(p[0].radius, 100); // half the smaller side
    EXPECT_EQ(p[1].clip, gui::FloatRect(0, 0, 300, 200));
    // turned about the middle of its left edge: it now lies left of its position
    EXPECT_NEAR(p[2].bounds.left, 250 + 30, 1e-3);
    // The pivot is the middle of the left edge, at (50, 50) in the inner panel. Turned, the 20 x
    // 10 block spans x 30 to 50 and y 45 to 55 there.
    EXPECT_NEAR(p[2].bounds.top, 150 + 45, 1e-3);
    // The inner panel spans 250 to 350 by 150 to 250, but the outer one ends at (300, 200), which
    // leaves 50 x 50.
    EXPECT_EQ(p[2].clip, gui::FloatRect(250, 150, 50, 50)); // nested clips intersect
}

TEST(Drawing, HiddenAndOpacityAndDisabledOpacity) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto panel = gui::Panel::create({100, 100});
    panel->getRenderer()->setOpacity(0.5f);
    gui.add(panel);
    auto child = block(gui::Color(0, 0, 0, 200), {10, 10}, {0, 0});
    auto hidden = block(gui::Color::Blue, {10, 10}, {0, 0});
    hidden->setVisible(false);
    panel->add(child);
    panel->add(hidden);
    gui::RecordingRenderTarget target;
    gui.draw(target);
    // One primitive for the panel's background and one for the visible child; the hidden block
    // records nothing.
    ASSERT_EQ(target.getPrimitives().size(), 2u);
    // The panel's opacity reaches its child: 200 * 0.5 = 100.
    EXPECT_EQ(target.getPrimitives()[1].color.getAlpha(), 100);
    panel->getRenderer()->setOpacityDisabled(0.25f);
    panel->setEnabled(false);
    target.clear();
    gui.draw(target);
    // The disabled opacity replaces the normal one rather than multiplying it: 200 * 0.25 = 50,
    // not 25. The child gets it through its disabled parent.
    EXPECT_EQ(target.getPrimitives()[1].color.getAlpha(), 50);
}

TEST(Drawing, SlideFromTopStartsAboveTheParentAndEndsAtItsLayoutPlace) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto toast = block(gui::Color::Red, {100, 40}, {150, 20});
    gui.add(toast);
    std::vector<gui::ShowEffectType> finished;
    toast->onShowEffectFinish.connect([&](gui::ShowEffectType t) { finished.push_back(t); });
    auto follower = block(gui::Color::Blue, {10, 10}, {0, 0});
    gui.add(follower);
    // Bound to the toast's layout, so it would move during the effect if the effect changed the
    // real position.
    follower->setPosition(0, gui::bindBottom(toast));
    toast->showWithEffect(gui::ShowEffectType::SlideFromTop, std::chrono::milliseconds(400));
    gui::RecordingRenderTarget target;
    gui.draw(target);
    EXPECT_FLOAT_EQ(target.getPrimitives()[0].bounds.top + 40, 0); // bottom edge on the parent's top edge
    gui.updateTime(std::chrono::milliseconds(200));
    target.clear();
    gui.draw(target);
    // Half of 400 ms has passed: -40 + 0.5 * (20 + 40) = -10.
    EXPECT_FLOAT_EQ(target.getPrimitives()[0].bounds.top, -10); // half way from -40 to 20
    EXPECT_EQ(toast->getPosition(), gui::Vector2f(150, 20));    // layouts untouched
    EXPECT_FLOAT_EQ(follower->getPosition().y, 60);
    // 450 ms in total overshoots the 400 ms; the toast stops at its place and the finish signal
    // comes once.
    gui.updateTime(std::chrono::milliseconds(250));
    target.clear();
    gui.draw(target);
    EXPECT_FLOAT_EQ(target.getPrimitives()[0].bounds.top, 20);
    EXPECT_EQ(finished.size(), 1u);
    toast->hideWithEffect(gui::ShowEffectType::Fade, std::chrono::milliseconds(100));
    gui.updateTime(std::chrono::milliseconds(50));
    target.clear();
    gui.draw(target);
    // Half of the fade is done: 255 * 0.5 = 127.5, recorded as 128.
    EXPECT_EQ(target.getPrimitives()[0].color.getAlpha(), 128);
    gui.updateTime(std::chrono::milliseconds(60));
    // The toast stays visible while it fades and is hidden once the effect ends, at 110 ms of 100.
    EXPECT_FALSE(toast->isVisible());
    EXPECT_EQ(finished, (std::vector{gui::ShowEffectType::SlideFromTop, gui::ShowEffectType::Fade}));
}

TEST(Drawing, SubwidgetContainerForwardsToItsGroup) {
    struct Composite : gui::SubwidgetContainer {
        Composite() : gui::SubwidgetContainer("Composite", false) {
            // The child belongs to the inner group, so its percentages follow the group's size,
            // which in turn follows the composite's.
            m_container->add(block(gui::Color::Red, {"50%", "100%"}, {0, 0}), "half");
        }
        gui::Widget::Ptr clone() const override { return std::make_shared<Composite>(*this); }
    };
    gui::Gui gui;
    gui.setSize({400, 300});
    auto composite = std::make_shared<Composite>();
    composite->setSize(100, 20);
    composite->setPosition(10, 10);
    gui.add(composite);
    // The lookup by name goes through the composite into its group; 50% of 100 is 50.
    EXPECT_EQ(gui.get("half")->getSize(), gui::Vector2f(50, 20));
    EXPECT_EQ(gui.get("half")->getParentGui(), &gui);
    gui::RecordingRenderTarget target;
    gui.draw(target);
    // The single primitive is the child's: neither the composite nor its group draws anything
    // itself.
    ASSERT_EQ(target.getPrimitives().size(), 1u);
    EXPECT_EQ(target.getPrimitives()[0].bounds, gui::FloatRect(10, 10, 50, 20));
    auto copy = std::static_pointer_cast<Composite>(composite->clone());
    // A clone must own its own child; sharing one would leave a widget in two containers.
    EXPECT_NE(copy->getContainer()->get("half"), composite->getContainer()->get("half"));
}

TEST(Drawing, CloneCopiesStateButNotParentOrHandlers) {
    gui::Gui gui;
    gui.setSize({400, 300});
    auto panel = gui::Panel::create({"50%", 30});
    panel->setWidgetName("p");
    panel->setUserData(42);
    panel->setEnabled(false);
    panel->add(block(gui::Color::Red, {5, 5}, {0, 0}), "child");
    int clicks = 0;
    panel->onClick.connect([&] { ++clicks; });
    gui.add(panel);
    auto copy = std::static_pointer_cast<gui::Panel>(panel->clone());
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getWidgetName(), "p");
    EXPECT_EQ(copy->getUserData<int>(), 42);
    // The stored value is an int and is not converted: asking for another type throws.
    EXPECT_THROW(copy->getUserData<float>(), std::bad_any_cast);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(copy->onClick.hasHandlers());
    // Children are cloned too and keep their names, so the lookup works in both panels but finds
    // different widgets.
    EXPECT_NE(copy->get("child"), panel->get("child"));
    EXPECT_EQ(copy->getSharedRenderer()->getData(), panel->getSharedRenderer()->getData());
    auto other = gui::Panel::create({400, 100});
    gui.add(other);
    other->add(copy);
    EXPECT_FLOAT_EQ(copy->getSize().x, 200); // the copied layout resolves in its new parent
}

TEST(Container, AddRemoveLookupsAndOrder) {
    gui::Gui gui;
    auto a = gui::Panel::create();
    auto b = gui::Panel::create();
    auto deep = block(gui::Color::Red, {1, 1}, {0, 0});
    gui.add(a, "a");
    gui.add(b, "b");
    b->add(deep, "deep");
    a->add(block(gui::Color::Red, {1, 1}, {0, 0}), "b"); // same name deeper: the direct child wins
    // The panel "a" comes first and holds a "b" of its own, yet direct children are checked before
    // going deeper.
    EXPECT_EQ(gui.get("b"), b);
    EXPECT_EQ(gui.get("deep"), deep);
    // The name matches but the type does not, as this widget is a Block; the typed lookup gives
    // null rather than throwing.
    EXPECT_EQ(gui.get<gui::Panel>("deep"), nullptr);
    EXPECT_EQ(gui.get(""), nullptr);
    EXPECT_THROW(b->add(b), gui::Exception);
    EXPECT_THROW(deep->getParent()->add(gui.getContainer()->getWidgets().back()), gui::Exception); // an ancestor
    EXPECT_THROW(a->add(nullptr), gui::Exception);
    a->add(deep); // moves from b to a
    // A widget has one parent at a time, so adding it elsewhere takes it out of the old container
    // without an explicit remove.
    EXPECT_EQ(deep->getParent(), a.get());
    EXPECT_TRUE(b->getWidgets().empty());
    gui.moveWidgetToBack(b);
    // The list runs from back to front: its first widget is drawn first and lies below the others.
    EXPECT_EQ(gui.getWidgets().front(), b);
    a->moveToBack();
    EXPECT_EQ(gui.getWidgets().front(), a);
    EXPECT_TRUE(gui.remove(a));
    // Removing a widget that is no longer a child reports false and does not throw.
    EXPECT_FALSE(gui.remove(a));
    gui.add(a); // may be added again
    EXPECT_EQ(gui.getWidgets().back(), a);
}
} // namespace
