/*
 * Declares a row of text tabs with at most one selected, and the renderer that holds its look as
 * named properties. Each tab keeps its text, enabled flag and width together in one vector, while
 * the selection is a separate index into that vector. Inserting or removing tabs therefore
 * concerns both, since the index has to keep naming the same tab. A selection is reported through
 * onTabSelect, which carries a String.
 */
#pragma once

#include "gui/Text.hpp"
#include "gui/Widget.hpp"

namespace gui {
// Built-in look: tabs (245, 245, 245) with text (60, 60, 60), the selected one (0, 110, 200) with
// white text, one-pixel borders (60, 60, 60), 6 pixels from the text to each side.
class TabsRenderer : public WidgetRenderer {
public:
    void setBackgroundColor(Color c) { setProperty("BackgroundColor", c); }
    Color getBackgroundColor() const { return getColor("BackgroundColor", {245, 245, 245}); }
    void setBackgroundColorDisabled(Color c) { setProperty("BackgroundColorDisabled", c); }
    // The disabled colours have fixed fallbacks of their own, so changing BackgroundColor or
    // TextColor leaves the disabled look as it was.
    Color getBackgroundColorDisabled() const { return getColor("BackgroundColorDisabled", {220, 220, 220}); }
    void setSelectedBackgroundColor(Color c) { setProperty("SelectedBackgroundColor", c); }
    Color getSelectedBackgroundColor() const { return getColor("SelectedBackgroundColor", {0, 110, 200}); }
    void setTextColor(Color c) { setProperty("TextColor", c); }
    Color getTextColor() const { return getColor("TextColor", {60, 60, 60}); }
    void setTextColorDisabled(Color c) { setProperty("TextColorDisabled", c); }
    Color getTextColorDisabled() const { return getColor("TextColorDisabled", {150, 150, 150}); }
    void setSelectedTextColor(Color c) { setProperty("SelectedTextColor", c); }
    Color getSelectedTextColor() const { return getColor("SelectedTextColor", Color::White); }
    void setBorderColor(Color c) { setProperty("BorderColor", c); }
    Color getBorderColor() const { return getColor("BorderColor", {60, 60, 60}); }
    void setBorders(const Borders& b) { setProperty("Borders", b); }
    Borders getBorders() const { return getOutline("Borders", Borders(1)); }
    void setDistanceToSide(float d) { setProperty("DistanceToSide", d); }
    float getDistanceToSide() const { return getNumber("DistanceToSide", 6); }
    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<TabsRenderer>(*this); }
};

class Tabs : public Widget {
public:
    using Ptr = std::shared_ptr<Tabs>;
    using ConstPtr = std::shared_ptr<const Tabs>;

    Tabs(const char* typeName = "Tabs", bool initRenderer = true);
    static Ptr create();
    // The tabs and the selected index are copied, but the handlers of onTabSelect are not, because
    // signal copies start empty.
    Widget::Ptr clone() const override { return std::make_shared<Tabs>(*this); }

    TabsRenderer* getSharedRenderer() override;
    const TabsRenderer* getSharedRenderer() const override;
    TabsRenderer* getRenderer() override;

    using Widget::setSize;
    void setSize(const Layout2d& size) override;

    // Selects the new tab unless told otherwise; pass false when filling the row without moving
    // the selection.
    std::size_t add(const String& text, bool select = true);
    void insert(std::size_t index, const String& text, bool select = true);
    bool remove(std::size_t index);
    void removeAll();
    // The selected tab again: true, no signal. Out of range, disabled, or the widget disabled:
    // deselects and returns false.
    bool select(std::size_t index);
    // An integer argument picks the index overload and a text literal this one.
    bool select(const String& text);
    void deselect();
    String getSelected() const;
    // Signed because -1 stands for no selection. Test for that before using it as an index:
    // converted to std::size_t, -1 becomes the largest value.
    int getSelectedIndex() const { return m_selected; }
    String getText(std::size_t index) const;
    bool changeText(std::size_t index, const String& text);
    std::size_t getTabsCount() const { return m_tabs.size(); }
    void setTabHeight(float height);
    void setAutoSize(bool autoSize);
    bool getAutoSize() const { return m_autoSize; }
    void setMaximumTabWidth(float width);
    void setTabEnabled(std::size_t index, bool enabled);
    bool getTabEnabled(std::size_t index) const;
    void setTextSize(unsigned int size);

    bool leftMousePressed(Vector2f pos) override;
    Signal& getSignal(String signalName) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    SignalString onTabSelect{"TabSelected"};

protected:
    void rendererChanged(const String& property) override;
    void recalculateTabs();

    // Keeping the width beside its text means that inserting or erasing an element moves all of a
    // tab's data together, with no parallel lists to keep in step.
    struct Tab {
        Text text;
        bool enabled = true;
        float width = 0;
    };
    std::vector<Tab> m_tabs;
    int m_selected = -1;
    bool m_autoSize = true;
    float m_maximumTabWidth = 0;
    // Starts at the same 6 pixels that getDistanceToSide() falls back on, as the borders below
    // match getBorders(); keep each pair equal.
    float m_distanceToSideCached = 6;
    Borders m_bordersCached{1};
    bool m_resizing = false;
};
} // namespace gui
