#pragma once

#include "gui/Panel.hpp"
#include "gui/Scrollbar.hpp"

namespace gui {
class ScrollablePanelRenderer : public PanelRenderer {
public:
    // ScrollbarWidth: 16.
    void setScrollbarWidth(float width) { setProperty("ScrollbarWidth", width); }
    float getScrollbarWidth() const { return getNumber("ScrollbarWidth", Scrollbar::getDefaultWidth()); }
    void setScrollbar(std::shared_ptr<RendererData> data) { setProperty("Scrollbar", std::move(data)); }
    std::shared_ptr<RendererData> getScrollbar() const { return getRendererData("Scrollbar"); }
    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<ScrollablePanelRenderer>(*this); }
};

// A panel whose content can be larger than its area. Its click signals report content coordinates
// (pointer - position - child offset + scroll values), where some toolkits report positions from the
// panel's own corner.
class ScrollablePanel : public Panel {
public:
    using Ptr = std::shared_ptr<ScrollablePanel>;
    using ConstPtr = std::shared_ptr<const ScrollablePanel>;

    ScrollablePanel(const char* typeName = "ScrollablePanel", bool initRenderer = true);
    ScrollablePanel(const ScrollablePanel& other);
    ~ScrollablePanel() override;
    static Ptr create(const Layout2d& size = {"100%", "100%"}, Vector2f contentSize = {0, 0});
    Widget::Ptr clone() const override { return std::make_shared<ScrollablePanel>(*this); }

    ScrollablePanelRenderer* getSharedRenderer() override;
    const ScrollablePanelRenderer* getSharedRenderer() const override;
    ScrollablePanelRenderer* getRenderer() override;

    using Widget::setSize;
    void setSize(const Layout2d& size) override;
    void add(const Widget::Ptr& widget, const String& widgetName = "") override;
    bool remove(const Widget::Ptr& widget) override;
    void removeAllWidgets() override;

    // (0, 0): the bottom-right corner of the farthest child, kept up to date.
    void setContentSize(Vector2f size);
    Vector2f getContentSize() const;
    Vector2f getContentOffset() const override;
    Vector2f getInnerSize() const override;

    void setVerticalScrollbarPolicy(Scrollbar::Policy policy);
    Scrollbar::Policy getVerticalScrollbarPolicy() const { return m_verticalPolicy; }
    void setHorizontalScrollbarPolicy(Scrollbar::Policy policy);
    Scrollbar::Policy getHorizontalScrollbarPolicy() const { return m_horizontalPolicy; }
    // 0: a tenth of the viewport, at least one pixel.
    void setVerticalScrollAmount(unsigned int amount);
    unsigned int getVerticalScrollAmount() const { return m_verticalAmount; }
    void setHorizontalScrollAmount(unsigned int amount);
    unsigned int getHorizontalScrollAmount() const { return m_horizontalAmount; }
    unsigned int getVerticalScrollbarValue() const { return m_verticalScrollbar->getValue(); }
    void setVerticalScrollbarValue(unsigned int value);
    unsigned int getVerticalScrollbarMaxValue() const { return m_verticalScrollbar->getMaxValue(); }
    unsigned int getHorizontalScrollbarValue() const { return m_horizontalScrollbar->getValue(); }
    void setHorizontalScrollbarValue(unsigned int value);
    unsigned int getHorizontalScrollbarMaxValue() const { return m_horizontalScrollbar->getMaxValue(); }
    bool isVerticalScrollbarShown() const { return m_verticalScrollbar->isShown(); }
    bool isHorizontalScrollbarShown() const { return m_horizontalScrollbar->isShown(); }
    float getScrollbarWidth() const { return m_scrollbarWidthCached; }

    bool isMouseOnWidget(Vector2f pos) const override;
    bool leftMousePressed(Vector2f pos) override;
    void leftMouseReleased(Vector2f pos) override;
    void mouseMoved(Vector2f pos) override;
    bool scrolled(float delta, Vector2f pos, bool touch) override;
    void mouseNoLongerOnWidget() override;
    void leftMouseButtonNoLongerDown() override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

protected:
    void rendererChanged(const String& property) override;
    Vector2f toLocal(Vector2f pos) const override;
    // Decides the scroll bars for the current sizes and content, and once more for the content
    // that the children give in the new viewport when the viewport changed.
    void updateScrollbars();
    // The same, for a content known without counting the children again.
    void updateScrollbars(Vector2f content);
    // One decision for that content; with onlyAdd, a bar already shown stays. False when the
    // viewport stayed as it was, so that no child was laid out again.
    bool decideScrollbars(bool onlyAdd, Vector2f content);
    void watch(const Widget::Ptr& widget);
    void unwatch(const Widget* widget);
    // The area holding the children, in the panel's frame.
    FloatRect contentArea() const;

    std::shared_ptr<ScrollbarChildWidget> m_verticalScrollbar;
    std::shared_ptr<ScrollbarChildWidget> m_horizontalScrollbar;
    Scrollbar::Policy m_verticalPolicy = Scrollbar::Policy::Automatic;
    Scrollbar::Policy m_horizontalPolicy = Scrollbar::Policy::Automatic;
    unsigned int m_verticalAmount = 0;
    unsigned int m_horizontalAmount = 0;
    Vector2f m_contentSize;
    float m_scrollbarWidthCached = 16;
    ScrollbarChildWidget* m_pressedScrollbar = nullptr;

private:
    struct Watch {
        const Widget* widget;
        std::uint64_t sizeId;
        std::uint64_t positionId;
    };
    static void disconnect(const Watch& watch);

    std::vector<Watch> m_watches;
    bool m_updating = false;
    // The content the last decision was made for, while no change went by undecided: a child added
    // next extends it by its own corner instead of every child being counted again (500 rows are
    // added one by one).
    Vector2f m_decidedContent;
    bool m_decidedContentCurrent = false;
};
} // namespace gui
