#pragma once

#include "gui/String.hpp"
#include "gui/Vector2.hpp"

#include <memory>
#include <type_traits>
#include <vector>

namespace gui {
class Widget;
class Gui;

namespace detail {
struct LayoutNode;

// Outlives its widget: layouts bound to a destroyed widget read the last values through it.
struct WidgetHandle {
    Widget* widget = nullptr;
    // Widgets whose layouts read this widget, with the number of their bindings to it.
    std::vector<std::pair<std::shared_ptr<WidgetHandle>, int>> dependents;
};
} // namespace detail

// A coordinate or length: pixels, percentages of the parent's inner size on the axis of the slot it
// is given to, bindings to other widgets, and + - * / min max over them.
// Text forms: "40", "-2.5", "50%", "100% - 20", "min(50%, 300) + 2", ...
class Layout {
public:
    Layout();
    Layout(float value);
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Layout(T value) : Layout(static_cast<float>(value)) {}
    // Throws gui::Exception naming the text when it does not parse.
    Layout(const char* expression);
    Layout(const String& expression);

    // The value from the last evaluation (a constant's value at once).
    float getValue() const { return m_value; }
    bool isConstant() const;
    bool usesPercentage() const;
    String toString() const;

    // Resolves percentages against percentBase and stores the result.
    float evaluate(float percentBase) const;
    // Handles of the widgets this layout reads.
    void collectTargets(std::vector<std::shared_ptr<detail::WidgetHandle>>& out) const;
    bool readsWidget(const Widget* widget) const;
    const detail::LayoutNode* node() const { return m_node.get(); }

    friend Layout operator+(const Layout& a, const Layout& b);
    friend Layout operator-(const Layout& a, const Layout& b);
    friend Layout operator*(const Layout& a, const Layout& b);
    friend Layout operator/(const Layout& a, const Layout& b);
    friend Layout operator-(const Layout& a);
    friend Layout bindMin(const Layout& a, const Layout& b);
    friend Layout bindMax(const Layout& a, const Layout& b);

    explicit Layout(std::shared_ptr<const detail::LayoutNode> node);

private:
    std::shared_ptr<const detail::LayoutNode> m_node;
    mutable float m_value = 0;
};

class Layout2d {
public:
    Layout2d() = default;
    Layout2d(Vector2f v) : x(v.x), y(v.y) {}
    Layout2d(sf::Vector2f v) : x(v.x), y(v.y) {}
    Layout2d(Layout xLayout, Layout yLayout) : x(std::move(xLayout)), y(std::move(yLayout)) {}
    // A comma outside parentheses separates x from y ("70%, 90%"); without one both get the text.
    // (Unlike some toolkits, which would give "70%, 90%" whole to both axes.)
    Layout2d(const char* expression) : Layout2d(String(expression)) {}
    Layout2d(const String& expression);

    Vector2f getValue() const { return {x.getValue(), y.getValue()}; }

    Layout x;
    Layout y;
};

Layout bindPosX(const Widget& widget);
Layout bindPosY(const Widget& widget);
Layout bindLeft(const Widget& widget);
Layout bindTop(const Widget& widget);
Layout bindRight(const Widget& widget);
Layout bindBottom(const Widget& widget);
Layout bindWidth(const Widget& widget);
Layout bindHeight(const Widget& widget);
Layout2d bindPosition(const Widget& widget);
Layout2d bindSize(const Widget& widget);

Layout bindPosX(const std::shared_ptr<const Widget>& widget);
Layout bindPosY(const std::shared_ptr<const Widget>& widget);
Layout bindLeft(const std::shared_ptr<const Widget>& widget);
Layout bindTop(const std::shared_ptr<const Widget>& widget);
Layout bindRight(const std::shared_ptr<const Widget>& widget);
Layout bindBottom(const std::shared_ptr<const Widget>& widget);
Layout bindWidth(const std::shared_ptr<const Widget>& widget);
Layout bindHeight(const std::shared_ptr<const Widget>& widget);
Layout2d bindPosition(const std::shared_ptr<const Widget>& widget);
Layout2d bindSize(const std::shared_ptr<const Widget>& widget);

Layout bindWidth(Gui& gui);
Layout bindHeight(Gui& gui);
Layout bindMin(const Layout& a, const Layout& b);
Layout bindMax(const Layout& a, const Layout& b);
} // namespace gui
