/*
 * Represents positions and sizes as expression trees that are evaluated on demand against a
 * percentage base and the current geometry of bound widgets. Trees come from numbers, from text
 * through Parser, from the bind functions and from the arithmetic operators, which join existing
 * trees under a new node. The nodes are shared and const, so layouts can use the same subtree;
 * only the remembered value of a binding changes during evaluation. Layout::evaluate walks the
 * tree, replaces a non-finite result by 0 and keeps the value in the layout.
 */
#include "gui/Layout.hpp"

#include "gui/Exception.hpp"
#include "gui/Gui.hpp"
#include "gui/Widget.hpp"

#include <algorithm>
#include <cmath>

namespace gui {
namespace detail {
// Constant, Percent and Bind are leaves, Neg has one operand, and the others have two.
enum class Op { Constant, Percent, Add, Sub, Mul, Div, Min, Max, Neg, Bind };

// The order must match the names array in text(), which is indexed by this value.
enum class Bind { PosX, PosY, Left, Top, Right, Bottom, Width, Height };

// One node of an expression. Which fields count depends on op: value for Constant and Percent, a
// alone for Neg, a and b for the two-operand operations, and target, bind and targetName for Bind.
struct LayoutNode {
    Op op = Op::Constant;
    float value = 0;
    std::shared_ptr<const LayoutNode> a;
    std::shared_ptr<const LayoutNode> b;
    std::shared_ptr<WidgetHandle> target;
    Bind bind = Bind::Width;
    String targetName;
    mutable float last = 0; // the target's last value, kept for when it is destroyed
};
} // namespace detail

using detail::Bind;
using detail::LayoutNode;
using detail::Op;

namespace {
using NodePtr = std::shared_ptr<const LayoutNode>;

NodePtr constant(float v) {
    auto n = std::make_shared<LayoutNode>();
    n->value = v;
    return n;
}

// Both operands must be non-null. Folding makes "10 + 5" a single constant 15, so isConstant holds
// for it, whereas "50% + 5" stays a tree.
NodePtr binary(Op op, NodePtr a, NodePtr b) {
    // Fold constants so that arithmetic on numbers stays a constant.
    if (a->op == Op::Constant && b->op == Op::Constant) {
        switch (op) {
            case Op::Add:
                return constant(a->value + b->value);
            case Op::Sub:
                return constant(a->value - b->value);
            case Op::Mul:
                return constant(a->value * b->value);
            case Op::Div:
                // A zero divisor gives 0, the same quotient as in eval.
                return constant(b->value == 0 ? 0 : a->value / b->value);
            case Op::Min:
                return constant(std::min(a->value, b->value));
            case Op::Max:
                return constant(std::max(a->value, b->value));
            default:
                break;
        }
    }
    auto n = std::make_shared<LayoutNode>();
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
}

// Reads the bound widget's geometry as it is now and remembers the result; once the handle no
// longer points to a widget, the remembered value is returned instead.
float bindingValue(const LayoutNode& n) {
    const Widget* w = n.target ? n.target->widget : nullptr;
    if (!w)
        return n.last;
    const Vector2f pos = w->getPosition();
    const Vector2f size = w->getSize();
    const Vector2f origin = w->getOrigin();
    float v = 0;
    switch (n.bind) {
        case Bind::PosX:
            v = pos.x;
            break;
        case Bind::PosY:
            v = pos.y;
            break;
        case Bind::Left:
            // The position refers to the origin, a fraction of the size: at x 100, width 40 and
            // origin 0.5, PosX is 100, Left is 80 and Right is 120.
            v = pos.x - origin.x * size.x;
            break;
        case Bind::Top:
            v = pos.y - origin.y * size.y;
            break;
        case Bind::Right:
            v = pos.x - origin.x * size.x + size.x;
            break;
        case Bind::Bottom:
            v = pos.y - origin.y * size.y + size.y;
            break;
        case Bind::Width:
            v = size.x;
            break;
        case Bind::Height:
            v = size.y;
            break;
    }
    n.last = v;
    return v;
}

// Computes the tree recursively, with the same base for all percentages in it: "50% + 10" against
// 300 gives 160.
float eval(const LayoutNode& n, float base) {
    switch (n.op) {
        case Op::Constant:
            return n.value;
        case Op::Percent:
            return n.value / 100.f * base;
        case Op::Add:
            return eval(*n.a, base) + eval(*n.b, base);
        case Op::Sub:
            return eval(*n.a, base) - eval(*n.b, base);
        case Op::Mul:
            return eval(*n.a, base) * eval(*n.b, base);
        case Op::Div: {
            // The divisor is evaluated first, so a zero returns before any division and the
            // dividend is not evaluated.
            const float d = eval(*n.b, base);
            if (d == 0) {
                warn("Layout divides by zero; the quotient is 0");
                return 0;
            }
            return eval(*n.a, base) / d;
        }
        case Op::Min:
            return std::min(eval(*n.a, base), eval(*n.b, base));
        case Op::Max:
            return std::max(eval(*n.a, base), eval(*n.b, base));
        case Op::Neg:
            return -eval(*n.a, base);
        case Op::Bind:
            return bindingValue(n);
    }
    return 0;
}

// Looks at the structure and not at the values, so a percentage multiplied by zero is still found.
bool hasOp(const LayoutNode& n, Op op) {
    if (n.op == op)
        return true;
    return (n.a && hasOp(*n.a, op)) || (n.b && hasOp(*n.b, op));
}

// Appends to the list without clearing it or removing duplicates: a widget bound twice in one
// expression appears twice.
void targets(const LayoutNode& n, std::vector<std::shared_ptr<detail::WidgetHandle>>& out) {
    if (n.op == Op::Bind && n.target)
        out.push_back(n.target);
    if (n.a)
        targets(*n.a, out);
    if (n.b)
        targets(*n.b, out);
}

bool reads(const LayoutNode& n, const Widget* w) {
    if (n.op == Op::Bind && n.target && n.target->widget == w)
        return true;
    return (n.a && reads(*n.a, w)) || (n.b && reads(*n.b, w));
}

String number(float v) {
    return String::fromNumber(v);
}

// Two-operand operations are put in parentheses, so the grouping of the tree survives in the text:
// 50% + 10 inside a product is written as (50% + 10). A binding shows the widget's name, a form
// that Parser does not accept.
String text(const LayoutNode& n) {
    switch (n.op) {
        case Op::Constant:
            return number(n.value);
        case Op::Percent:
            return number(n.value) + "%";
        case Op::Add:
            return "(" + text(*n.a) + " + " + text(*n.b) + ")";
        case Op::Sub:
            return "(" + text(*n.a) + " - " + text(*n.b) + ")";
        case Op::Mul:
            return "(" + text(*n.a) + " * " + text(*n.b) + ")";
        case Op::Div:
            return "(" + text(*n.a) + " / " + text(*n.b) + ")";
        case Op::Min:
            return "min(" + text(*n.a) + ", " + text(*n.b) + ")";
        case Op::Max:
            return "max(" + text(*n.a) + ", " + text(*n.b) + ")";
        case Op::Neg:
            return "-" + text(*n.a);
        case Op::Bind: {
            static const char* names[] = {"PosX", "PosY", "Left", "Top", "Right", "Bottom", "Width", "Height"};
            return String("bind") + names[static_cast<int>(n.bind)] + "(" + n.targetName + ")";
        }
    }
    return {};
}

// expr := term (('+'|'-') term)*; term := unary (('*'|'/') unary)*; unary := '-' unary | primary;
// primary := number ['%'] | '(' expr ')' | min(expr, expr) | max(expr, expr)
class Parser {
public:
    // Recursive descent over the grammar above, one method per rule. m_pos is the shared read
    // position; the methods move it forward and throw through fail() when the text does not fit.
    explicit Parser(const String& t) : m_text(t) {}

    NodePtr parse() {
        NodePtr n = expr();
        skip();
        // Text left over after a complete expression is an error, so "10 20" is rejected instead
        // of being read as 10.
        if (m_pos != m_text.length())
            fail();
        return n;
    }

private:
    [[noreturn]] void fail() const { throw Exception(("Cannot read the layout \"" + m_text + "\"").toStdString()); }

    void skip() {
        while (m_pos < m_text.length() && (m_text[m_pos] == U' ' || m_text[m_pos] == U'\t' || m_text[m_pos] == U'\n'))
            ++m_pos;
    }

    // Skips white space and consumes the character only if it matches, which lets callers try one
    // alternative after the other. It also allows spaces between tokens, as in "50 %".
    bool take(char32_t c) {
        skip();
        if (m_pos < m_text.length() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // The loop groups from the left: "10 - 4 - 3" becomes (10 - 4) - 3 = 3. Products bind tighter
    // because the operands come from term().
    NodePtr expr() {
        NodePtr n = term();
        while (true) {
            if (take(U'+'))
                n = binary(Op::Add, n, term());
            else if (take(U'-'))
                n = binary(Op::Sub, n, term());
            else
                return n;
        }
    }

    NodePtr term() {
        NodePtr n = unary();
        while (true) {
            if (take(U'*'))
                n = binary(Op::Mul, n, unary());
            else if (take(U'/'))
                n = binary(Op::Div, n, unary());
            else
                return n;
        }
    }

    // Signs may be repeated, and they bind tighter than * and /. A negated number stays a
    // constant, while "-50%" becomes a Neg node over the percentage.
    NodePtr unary() {
        if (take(U'-')) {
            NodePtr a = unary();
            if (a->op == Op::Constant)
                return constant(-a->value);
            auto n = std::make_shared<LayoutNode>();
            n->op = Op::Neg;
            n->a = a;
            return n;
        }
        if (take(U'+'))
            return unary();
        return primary();
    }

    NodePtr primary() {
        skip();
        if (take(U'(')) {
            NodePtr n = expr();
            if (!take(U')'))
                fail();
            return n;
        }
        // Lower-casing the remaining text makes the function names independent of case, so "MIN("
        // works as well.
        const String rest = m_text.substr(m_pos).toLower();
        for (const auto& [name, op] : {std::pair{"min", Op::Min}, std::pair{"max", Op::Max}}) {
            if (rest.starts_with(name)) {
                // Both names are three characters long; a longer one in the list would need its
                // own length here.
                m_pos += 3;
                if (!take(U'('))
                    fail();
                NodePtr a = expr();
                if (!take(U','))
                    fail();
                NodePtr b = expr();
                if (!take(U')'))
                    fail();
                return binary(op, a, b);
            }
        }
        const std::size_t start = m_pos;
        while (m_pos < m_text.length() && ((m_text[m_pos] >= U'0' && m_text[m_pos] <= U'9') || m_text[m_pos] == U'.' ||
                                           m_text[m_pos] == U'e' || m_text[m_pos] == U'E'))
            ++m_pos;
        const std::string digits = m_text.substr(start, m_pos - start).toStdString();
        float v = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // The whole run of characters must form one number: for "1.2.3" from_chars stops after
        // "1.2", so the text is rejected. An empty run means that no operand was found.
        if (digits.empty() || ec != std::errc{} || ptr != digits.data() + digits.size())
            fail();
        if (take(U'%')) {
            auto n = std::make_shared<LayoutNode>();
            n->op = Op::Percent;
            n->value = v;
            return n;
        }
        return constant(v);
    }

    String m_text;
    std::size_t m_pos = 0;
};

// The node holds the widget's handle with a plain pointer in it, so a binding does not keep the
// widget alive. The name is copied now, with the type in place of an empty name, and does not
// follow a later renaming.
Layout binding(const Widget& w, Bind kind) {
    auto n = std::make_shared<LayoutNode>();
    n->op = Op::Bind;
    n->bind = kind;
    n->target = w.getHandle();
    n->targetName = w.getWidgetName().empty() ? w.getWidgetType() : w.getWidgetName();
    n->last = 0;
    // Fills the remembered value at once, so that a widget destroyed before the next evaluation
    // still yields its geometry from the time of binding.
    bindingValue(*n);
    Layout l(std::move(n));
    l.evaluate(0);
    return l;
}

Layout binding(const std::shared_ptr<const Widget>& w, Bind kind) {
    if (!w)
        throw Exception("Cannot bind a layout to a null widget");
    return binding(*w, kind);
}
} // namespace

Layout::Layout() : m_node(constant(0)) {}

// Infinity and NaN become 0. m_value is initialised from m_node, so m_node has to be declared
// first in the class.
Layout::Layout(float value) : m_node(constant(std::isfinite(value) ? value : 0)), m_value(m_node->value) {}

Layout::Layout(const char* expression) : Layout(String(expression)) {}

// Throws an Exception when the text cannot be read. The first value uses a base of 0, so "50% +
// 10" has the value 10 until it is evaluated with a real base.
Layout::Layout(const String& expression) : m_node(Parser(expression).parse()) {
    evaluate(0);
}

Layout::Layout(std::shared_ptr<const detail::LayoutNode> node) : m_node(std::move(node)) {
    evaluate(0);
}

bool Layout::isConstant() const {
    return m_node->op == Op::Constant;
}

bool Layout::usesPercentage() const {
    return hasOp(*m_node, Op::Percent);
}

String Layout::toString() const {
    return text(*m_node);
}

// Const although it stores the result: the tree stays as it is and only the cached value changes.
// A non-finite result, such as an overflowing product, becomes 0 so that it does not spread into
// positions and sizes.
float Layout::evaluate(float percentBase) const {
    const float v = eval(*m_node, percentBase);
    m_value = std::isfinite(v) ? v : 0;
    return m_value;
}

void Layout::collectTargets(std::vector<std::shared_ptr<detail::WidgetHandle>>& out) const {
    targets(*m_node, out);
}

bool Layout::readsWidget(const Widget* widget) const {
    return reads(*m_node, widget);
}

// The result refers to the operands' nodes and not to the Layout objects, so assigning a new
// layout to a or b later does not alter it. The other operators work the same way.
Layout operator+(const Layout& a, const Layout& b) {
    return Layout(binary(Op::Add, a.m_node, b.m_node));
}

Layout operator-(const Layout& a, const Layout& b) {
    return Layout(binary(Op::Sub, a.m_node, b.m_node));
}

Layout operator*(const Layout& a, const Layout& b) {
    return Layout(binary(Op::Mul, a.m_node, b.m_node));
}

Layout operator/(const Layout& a, const Layout& b) {
    return Layout(binary(Op::Div, a.m_node, b.m_node));
}

Layout operator-(const Layout& a) {
    // Negating a number gives a number again, as in the parser, so the result still counts as
    // constant.
    if (a.m_node->op == Op::Constant)
        return Layout(-a.m_node->value);
    auto n = std::make_shared<LayoutNode>();
    n->op = Op::Neg;
    n->a = a.m_node;
    return Layout(std::move(n));
}

// Splits at the first comma outside parentheses: "min(10, 20), 5" gives min(10, 20) for x and 5
// for y. A further outer comma, as in "1, 2, 3", ends up in the text for y and makes its parser
// throw.
Layout2d::Layout2d(const String& expression) {
    int depth = 0;
    for (std::size_t i = 0; i < expression.length(); ++i) {
        const char32_t c = expression[i];
        if (c == U'(')
            ++depth;
        else if (c == U')')
            --depth;
        else if (c == U',' && depth == 0) {
            x = Layout(expression.substr(0, i));
            y = Layout(expression.substr(i + 1));
            return;
        }
    }
    // Without such a comma the expression is parsed once and both axes share its node; each can
    // still be evaluated with its own base.
    x = Layout(expression);
    y = x;
}

// The bind functions from here on return live layouts: the widget's geometry is read again at each
// evaluation, not fixed at the time of the call.
Layout bindPosX(const Widget& w) {
    return binding(w, Bind::PosX);
}
Layout bindPosY(const Widget& w) {
    return binding(w, Bind::PosY);
}
Layout bindLeft(const Widget& w) {
    return binding(w, Bind::Left);
}
Layout bindTop(const Widget& w) {
    return binding(w, Bind::Top);
}
Layout bindRight(const Widget& w) {
    return binding(w, Bind::Right);
}
Layout bindBottom(const Widget& w) {
    return binding(w, Bind::Bottom);
}
Layout bindWidth(const Widget& w) {
    return binding(w, Bind::Width);
}
Layout bindHeight(const Widget& w) {
    return binding(w, Bind::Height);
}
Layout2d bindPosition(const Widget& w) {
    return {bindPosX(w), bindPosY(w)};
}
Layout2d bindSize(const Widget& w) {
    return {bindWidth(w), bindHeight(w)};
}

// The overloads taking a shared pointer throw an Exception on null and otherwise bind like those
// taking a reference; the pointer itself is not stored.
Layout bindPosX(const std::shared_ptr<const Widget>& w) {
    return binding(w, Bind::PosX);
}
Layout bindPosY(const std::shared_ptr<const Widget>& w) {
    return binding(w, Bind::PosY);
}
Layout bindLeft(const std::shared_ptr<const Widget>& w) {
    return binding(w, Bind::Left);
}
Layout bindTop(const std::shared_ptr<const Widget>& w) {
    return binding(w, Bind::Top);
}
Layout bindRight(const std::shared_ptr<const Widget>& w) {
    return binding(w, Bind::Right);
}
Layout bindBottom(const std::shared_ptr<const Widget>& w) {
    return binding(w, Bind::Bottom);
}
Layout bindWidth(const std::shared_ptr<const Widget>& w) {
    return binding(w, Bind::Width);
}
Layout bindHeight(const std::shared_ptr<const Widget>& w) {
    return binding(w, Bind::Height);
}
Layout2d bindPosition(const std::shared_ptr<const Widget>& w) {
    return {bindPosX(w), bindPosY(w)};
}
Layout2d bindSize(const std::shared_ptr<const Widget>& w) {
    return {bindWidth(w), bindHeight(w)};
}

// Binds to the container of the Gui, so the value follows the size of that widget.
Layout bindWidth(Gui& gui) {
    return bindWidth(*gui.getContainer());
}
Layout bindHeight(Gui& gui) {
    return bindHeight(*gui.getContainer());
}

// Useful as an upper limit: bindMin(100, bindWidth(w)) gives 80 while w is 80 wide and 100 once it
// is 150. Two constants fold into one.
Layout bindMin(const Layout& a, const Layout& b) {
    return Layout(binary(Op::Min, a.m_node, b.m_node));
}

// The counterpart for a lower limit: with 100 and a widget 80 wide the result is 100, at 150 wide
// it is 150.
Layout bindMax(const Layout& a, const Layout& b) {
    return Layout(binary(Op::Max, a.m_node, b.m_node));
}
} // namespace gui
