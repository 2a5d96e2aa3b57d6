#pragma once

#include "gui/Container.hpp"
#include "gui/Duration.hpp"
#include "gui/Font.hpp"

#include <SFML/Window/Event.hpp>

#include <chrono>
#include <functional>
#include <optional>

namespace sf {
class RenderWindow;
}

namespace gui {
class BackendRenderTarget;

// The root of a widget tree bound to a render window (or, without one, given a size).
class Gui {
public:
    // The top-level container: its size is the GUI's.
    class RootContainer : public Container {
    public:
        using Ptr = std::shared_ptr<RootContainer>;
        explicit RootContainer(Gui* gui) : Container("RootContainer", false), m_gui(gui) {}
        Widget::Ptr clone() const override { return nullptr; }
        Gui* getGui() const { return m_gui; }
        bool isMouseOnWidget(Vector2f pos) const override { return getWidgetAtPosition(pos) != nullptr; }

    private:
        friend class Gui;
        Gui* m_gui;
    };

    Gui();
    explicit Gui(sf::RenderWindow& window);
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    void setWindow(sf::RenderWindow& window);
    // Without a window; with one, the size follows the window.
    void setSize(Vector2f size);
    Vector2f getSize() const;

    // Whether a widget used the event.
    bool handleEvent(const sf::Event& event);
    // Advances time first (unless disabled), draws, restores the window's view. Never clears.
    void draw();
    void draw(BackendRenderTarget& target);
    void updateTime(Duration elapsed);
    void setDrawingUpdatesTime(bool enabled) { m_drawingUpdatesTime = enabled; }

    void add(const Widget::Ptr& widget, const String& widgetName = "") { m_root->add(widget, widgetName); }
    bool remove(const Widget::Ptr& widget) { return m_root->remove(widget); }
    void removeAllWidgets() { m_root->removeAllWidgets(); }
    Widget::Ptr get(const String& widgetName) const { return m_root->get(widgetName); }
    template <typename T> std::shared_ptr<T> get(const String& widgetName) const { return m_root->get<T>(widgetName); }
    std::vector<Widget::Ptr> getWidgets() const { return m_root->getWidgets(); }
    void moveWidgetToFront(const Widget::Ptr& widget) { m_root->moveWidgetToFront(widget); }
    void moveWidgetToBack(const Widget::Ptr& widget) { m_root->moveWidgetToBack(widget); }
    RootContainer::Ptr getContainer() const { return m_root; }

    void setFont(const Font& font);
    Font getFont() const;
    void setTabKeyUsageEnabled(bool enabled) { m_tabKeyUsage = enabled; }
    bool isTabKeyUsageEnabled() const { return m_tabKeyUsage; }

    // Overlays (drop-down lists) are drawn after the root and hit first; they are not children of
    // the root. One closes when its owner is removed, hidden, disabled or unfocused, or on a press
    // outside it; onClose runs then.
    void addOverlay(const Widget::Ptr& overlay, const Widget::Ptr& owner, std::function<void()> onClose = {});
    bool removeOverlay(const Widget::Ptr& overlay);
    std::vector<Widget::Ptr> getOverlays() const { return m_overlayRoot->getWidgets(); }

    // The GUI whose root container this is (null for other widgets).
    static Gui* findGuiOfRoot(const Widget* root);

private:
    struct Overlay {
        Widget::Ptr widget;
        std::weak_ptr<Widget> owner;
        std::function<void()> onClose;
    };

    void resize(Vector2f size);
    void checkOverlays(std::optional<Vector2f> press);
    void checkGlobalFont();
    bool handleTab(bool backwards);

    RootContainer::Ptr m_root;
    RootContainer::Ptr m_overlayRoot;
    std::vector<Overlay> m_overlays;
    sf::RenderWindow* m_window = nullptr;
    bool m_drawingUpdatesTime = true;
    bool m_tabKeyUsage = true;
    std::optional<std::chrono::steady_clock::time_point> m_lastUpdate;
    std::size_t m_fontGeneration = 0;
    bool m_overlayHasMouse = false;
};
} // namespace gui
