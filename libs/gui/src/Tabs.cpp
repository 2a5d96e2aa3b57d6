/*
 * Keeps a row of text tabs with at most one selected, lays them out, draws them and emits
 * onTabSelect when another tab is chosen. Changes to the tabs, their font or sizes end in
 * recalculateTabs, which stores the widths that draw and leftMousePressed both read. With
 * auto-size the widget is as wide as its tabs together; without it the tabs share the widget's
 * width equally. m_selected is an index or -1 and must be adjusted when m_tabs gains or loses an
 * entry.
 */
#include "gui/Tabs.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Theme.hpp"

#include <algorithm>

namespace gui {
std::vector<String> TabsRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    names.push_back("DistanceToSide");
    names.push_back("Borders");
    return names;
}

Tabs::Tabs(const char* typeName, bool initRenderer) : Widget(typeName, false) {
    useRenderer(std::make_unique<TabsRenderer>(), initRenderer);
}

Tabs::Ptr Tabs::create() {
    auto tabs = std::make_shared<Tabs>();
    // A text size of 20 gives a height of 32. Going through setTabHeight rather than setSize
    // leaves auto-size as it is.
    tabs->setTabHeight(static_cast<float>(tabs->m_textSizeCached) * 1.6f);
    return tabs;
}

TabsRenderer* Tabs::getSharedRenderer() {
    return sharedRendererAs<TabsRenderer>();
}

const TabsRenderer* Tabs::getSharedRenderer() const {
    return sharedRendererAs<TabsRenderer>();
}

TabsRenderer* Tabs::getRenderer() {
    return rendererAs<TabsRenderer>();
}

// Of the properties the table does not take, only the font changes the width of a tab, so the
// others return before the new layout.
void Tabs::rendererChanged(const String& property) {
    using Table = detail::RendererTable<Tabs, TabsRenderer>;
    static const Table table{
        Table::cache("DistanceToSide", &Tabs::m_distanceToSideCached, &TabsRenderer::getDistanceToSide),
        Table::cache("Borders", &Tabs::m_bordersCached, &TabsRenderer::getBorders),
    };
    if (!table.apply(*this, property)) {
        Widget::rendererChanged(property);
        if (property != "Font")
            return;
        for (Tab& tab : m_tabs)
            tab.text.setFont(getEffectiveFont());
    }
    recalculateTabs();
}

void Tabs::setSize(const Layout2d& size) {
    // A re-evaluation of the layouts hands back the same layout: that keeps auto-size.
    const bool reevaluation = size.x.node() == getSizeLayout().x.node() && size.y.node() == getSizeLayout().y.node();
    if (!m_resizing && !reevaluation)
        m_autoSize = false;
    Widget::setSize(size);
    if (!m_resizing)
        recalculateTabs();
}

// A tab is as wide as its text plus twice the side distance, limited by a maximum above 0: a text
// of 60 with a distance of 10 gives 80, or 70 under a maximum of 70. Without auto-size these
// widths are replaced and the maximum has no effect: four tabs in a widget 300 wide get 75 each.
void Tabs::recalculateTabs() {
    float total = 0;
    for (Tab& tab : m_tabs) {
        tab.width = tab.text.getSize().x + 2 * m_distanceToSideCached;
        if (m_maximumTabWidth > 0)
            tab.width = std::min(tab.width, m_maximumTabWidth);
        total += tab.width;
    }
    if (m_autoSize) {
        // The flag marks this size change as the widget's own, so that it neither ends auto-size
        // nor starts another layout.
        m_resizing = true;
        Widget::setSize(Layout2d(Vector2f(total, getSize().y)));
        m_resizing = false;
    } else if (!m_tabs.empty()) {
        for (Tab& tab : m_tabs)
            tab.width = getSize().x / static_cast<float>(m_tabs.size());
    }
}

void Tabs::setTabHeight(float height) {
    m_resizing = true;
    Widget::setSize(Layout2d(Vector2f(getSize().x, height)));
    m_resizing = false;
    recalculateTabs();
}

void Tabs::setAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    recalculateTabs();
}

void Tabs::setMaximumTabWidth(float width) {
    m_maximumTabWidth = width;
    recalculateTabs();
}

void Tabs::setTextSize(unsigned int size) {
    m_textSizeCached = size;
    for (Tab& tab : m_tabs)
        tab.text.setCharacterSize(size);
    recalculateTabs();
}

std::size_t Tabs::add(const String& text, bool select) {
    insert(m_tabs.size(), text, select);
    return m_tabs.size() - 1;
}

void Tabs::insert(std::size_t index, const String& text, bool selectIt) {
    index = std::min(index, m_tabs.size());
    Tab tab;
    tab.text.setFont(getEffectiveFont());
    tab.text.setCharacterSize(m_textSizeCached);
    tab.text.setString(text);
    m_tabs.insert(m_tabs.begin() + static_cast<std::ptrdiff_t>(index), std::move(tab));
    // The selected tab moves right when the new one lands at or before it: selected 1 with an
    // insert at 1 becomes 2. The same tab stays selected, so no signal is sent.
    if (m_selected >= static_cast<int>(index))
        ++m_selected;
    recalculateTabs();
    if (selectIt)
        select(index);
}

bool Tabs::remove(std::size_t index) {
    if (index >= m_tabs.size())
        return false;
    m_tabs.erase(m_tabs.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing the selected tab selects no neighbour. Removing an earlier one shifts the index: 3
    // becomes 2 once tab 1 is gone.
    if (m_selected == static_cast<int>(index))
        m_selected = -1;
    else if (m_selected > static_cast<int>(index))
        --m_selected;
    recalculateTabs();
    return true;
}

void Tabs::removeAll() {
    m_tabs.clear();
    m_selected = -1;
    recalculateTabs();
}

// A request for a missing or disabled tab, or on a disabled widget, also clears the current
// selection. Choosing the selected tab again returns true without a signal.
bool Tabs::select(std::size_t index) {
    if (index >= m_tabs.size() || !m_tabs[index].enabled || !isEnabled()) {
        deselect();
        return false;
    }
    if (m_selected == static_cast<int>(index))
        return true;
    m_selected = static_cast<int>(index);
    // A handler may drop the last outside reference to this widget; this pointer keeps it alive
    // until the method returns. If no shared_ptr owns the widget, lock gives null instead of
    // throwing.
    auto keepAlive = weak_from_this().lock();
    onTabSelect.emit(this, m_tabs[index].text.getString());
    return true;
}

// The first tab with this text decides: if it is disabled, the selection is cleared and a later
// tab with the same text is not tried.
bool Tabs::select(const String& text) {
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].text.getString() == text)
            return select(i);
    deselect();
    return false;
}

void Tabs::deselect() {
    m_selected = -1;
}

String Tabs::getSelected() const {
    return m_selected >= 0 ? m_tabs[static_cast<std::size_t>(m_selected)].text.getString() : String();
}

String Tabs::getText(std::size_t index) const {
    return index < m_tabs.size() ? m_tabs[index].text.getString() : String();
}

bool Tabs::changeText(std::size_t index, const String& text) {
    if (index >= m_tabs.size())
        return false;
    m_tabs[index].text.setString(text);
    recalculateTabs();
    return true;
}

void Tabs::setTabEnabled(std::size_t index, bool enabled) {
    if (index >= m_tabs.size())
        return;
    m_tabs[index].enabled = enabled;
    if (!enabled && m_selected == static_cast<int>(index))
        deselect();
}

bool Tabs::getTabEnabled(std::size_t index) const {
    return index < m_tabs.size() && m_tabs[index].enabled;
}

// Walks the tabs from the widget's left edge, with pos in the same coordinates as getPosition. A
// tab owns its left edge but not its right: with widths 80 and 70 from 0, x = 80 hits the second.
bool Tabs::leftMousePressed(Vector2f pos) {
    Widget::leftMousePressed(pos);
    float x = getPosition().x;
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        if (pos.x >= x && pos.x < x + m_tabs[i].width) {
            // Checked here because select would clear the current selection for a disabled tab.
            if (m_tabs[i].enabled)
                select(i);
            break;
        }
        x += m_tabs[i].width;
    }
    return false;
}

Signal& Tabs::getSignal(String signalName) {
    if (onTabSelect.getName().equalIgnoreCase(signalName))
        return onTabSelect;
    return Widget::getSignal(signalName);
}

void Tabs::draw(BackendRenderTarget& target, RenderStates states) const {
    const TabsRenderer* r = getSharedRenderer();
    const float o = getEffectiveOpacity();
    float x = 0;
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        const Tab& tab = m_tabs[i];
        const bool selected = static_cast<int>(i) == m_selected;
        RenderStates s = states;
        s.transform.translate({x, 0});
        const Color background = !tab.enabled ? r->getBackgroundColorDisabled()
                                 : selected   ? r->getSelectedBackgroundColor()
                                              : r->getBackgroundColor();
        target.drawFilledRect(s, {tab.width, getSize().y}, background.applyOpacity(o));
        target.drawBorders(s, m_bordersCached, {tab.width, getSize().y}, r->getBorderColor().applyOpacity(o));
        Text text = tab.text;
        text.setColor(!tab.enabled ? r->getTextColorDisabled()
                      : selected   ? r->getSelectedTextColor()
                                   : r->getTextColor());
        text.setOpacity(o);
        // A text of 60 in a tab of 80 starts at 10. A text wider than its tab starts below 0, 100
        // in 70 at -15, and the clipping layer cuts both ends.
        text.setPosition({(tab.width - text.getSize().x) / 2, (getSize().y - text.getSize().y) / 2});
        target.addClippingLayer(s, {0, 0, tab.width, getSize().y});
        target.drawText(s, text);
        target.removeClippingLayer();
        x += tab.width;
    }
}
} // namespace gui
