#pragma once

#include "gui/Alignment.hpp"
#include "gui/Duration.hpp"
#include "gui/Event.hpp"
#include "gui/Font.hpp"
#include "gui/Layout.hpp"
#include "gui/Rect.hpp"
#include "gui/Signal.hpp"
#include "gui/String.hpp"
#include "gui/Transform.hpp"
#include "gui/WidgetRenderer.hpp"

#include <any>
#include <memory>
#include <optional>

namespace gui {
class BackendRenderTarget;
class Container;
class Gui;

// Base of every widget. Positions handed to the event slots are in the parent's content coordinates,
// compensated for this widget's origin, scale and rotation: the widget sees itself as the rectangle
// from getPosition() to getPosition() + getSize(). draw() gets states whose origin is its top-left.
class Widget : public std::enable_shared_from_this<Widget> {
public:
    using Ptr = std::shared_ptr<Widget>;
    using ConstPtr = std::shared_ptr<const Widget>;

    // With initRenderer, takes the default theme's section named typeName, else a fresh empty one.
    Widget(const char* typeName, bool initRenderer);
    // Copies geometry, layouts, renderer (shared), name, user data, enabled and visible state.
    Widget(const Widget& other);
    Widget& operator=(const Widget&) = delete;
    virtual ~Widget();

    virtual Ptr clone() const = 0;

    // Renderer
    void setRenderer(std::shared_ptr<RendererData> data);
    virtual WidgetRenderer* getSharedRenderer();
    virtual const WidgetRenderer* getSharedRenderer() const;
    // Makes the data private to this widget first when it is shared.
    virtual WidgetRenderer* getRenderer();

    // Geometry
    virtual void setPosition(const Layout2d& position);
    void setPosition(Layout x, Layout y) { setPosition(Layout2d(std::move(x), std::move(y))); }
    Vector2f getPosition() const { return m_position; }
    const Layout2d& getPositionLayout() const { return m_positionLayout; }
    virtual void setSize(const Layout2d& size);
    void setSize(Layout width, Layout height) { setSize(Layout2d(std::move(width), std::move(height))); }
    void setWidth(Layout width) { setSize(Layout2d(std::move(width), m_sizeLayout.y)); }
    void setHeight(Layout height) { setSize(Layout2d(m_sizeLayout.x, std::move(height))); }
    Vector2f getSize() const { return m_size; }
    const Layout2d& getSizeLayout() const { return m_sizeLayout; }
    virtual Vector2f getFullSize() const { return m_size; }
    // Top-left corner in root coordinates, ignoring scale and rotation.
    Vector2f getAbsolutePosition() const;

    void setOrigin(float x, float y) { setOrigin({x, y}); }
    void setOrigin(Vector2f origin);
    Vector2f getOrigin() const { return m_origin; }
    void setScale(float scale) { setScale({scale, scale}); }
    void setScale(Vector2f scale) { m_scale = scale; }
    Vector2f getScale() const { return m_scale; }
    void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }
    // Maps the widget's local frame (0, 0 at its top-left) into its parent's content coordinates,
    // show effect included.
    Transform getTransform() const;

    // State
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setFocused(bool focused);
    bool isFocused() const { return m_focused; }
    virtual bool canGainFocus() const { return m_visible && m_enabled && m_focusable; }
    void setFocusable(bool focusable) { m_focusable = focusable; }
    bool isFocusable() const { return m_focusable; }

    Container* getParent() const { return m_parent; }
    Gui* getParentGui() const;

    const String& getWidgetType() const { return m_type; }
    const String& getWidgetName() const { return m_name; }
    void setWidgetName(const String& name) { m_name = name; }

    void setUserData(std::any data) { m_userData = std::move(data); }
    template <typename T> T getUserData() const { return std::any_cast<T>(m_userData); }
    bool hasUserData() const { return m_userData.has_value(); }

    template <typename T> std::shared_ptr<T> cast() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    template <typename T> std::shared_ptr<const T> cast() const {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }

    void moveToFront();
    void moveToBack();

    // Show effects act as a drawing and hit-test offset, scale or opacity; layouts are untouched.
    void showWithEffect(ShowEffectType type, Duration duration);
    void hideWithEffect(ShowEffectType type, Duration duration);
    bool isAnimationPlaying() const { return m_effect.has_value(); }
    void finishAllAnimations();

    // Looks a built-in signal up by name, without regard to case; throws gui::Exception for an unknown one.
    virtual Signal& getSignal(String signalName);

    // Event slots, called by containers and the GUI root.
    virtual bool isMouseOnWidget(Vector2f pos) const;
    // Marks the mouse down; true means "this widget is dragging".
    virtual bool leftMousePressed(Vector2f pos);
    virtual void leftMouseReleased(Vector2f pos);
    virtual void rightMousePressed(Vector2f pos);
    virtual void rightMouseReleased(Vector2f pos);
    virtual void mouseReleased(Event::MouseButton button, Vector2f pos);
    virtual void mouseMoved(Vector2f pos);
    virtual bool scrolled(float delta, Vector2f pos, bool touch);
    virtual void keyPressed(const Event::KeyEvent& event);
    virtual bool canHandleKeyPress(const Event::KeyEvent& event);
    virtual void textEntered(char32_t key);
    // True for widgets that take typed text (edit boxes): Tab moves between them.
    virtual bool takesTextInput() const { return false; }
    virtual void mouseEnteredWidget();
    virtual void mouseLeftWidget();
    virtual void mouseNoLongerOnWidget();
    virtual void leftMouseButtonNoLongerDown();
    virtual void rightMouseButtonNoLongerDown();
    // Advances the show effect; true when something changed (redraw).
    virtual bool updateTime(Duration elapsed);
    virtual void draw(BackendRenderTarget& target, RenderStates states) const = 0;

    bool isMouseDown() const { return m_mouseDown; }
    bool isHovered() const { return m_mouseHover; }
    const std::shared_ptr<detail::WidgetHandle>& getHandle() const { return m_handle; }
    // The opacity the widget draws with (own, disabled, parents' and show effect).
    float getEffectiveOpacity() const { return m_opacityCached; }
    const Font& getEffectiveFont() const { return m_fontCached; }

    SignalVector2f onPositionChange{"PositionChanged"};
    SignalVector2f onSizeChange{"SizeChanged"};
    Signal onFocus{"Focused"};
    Signal onUnfocus{"Unfocused"};
    Signal onMouseEnter{"MouseEntered"};
    Signal onMouseLeave{"MouseLeft"};
    SignalTyped<ShowEffectType> onShowEffectFinish{"ShowEffectFinished"};

protected:
    // Called for each property the widget reads when a renderer is set, and for every later change.
    virtual void rendererChanged(const String& property);
    virtual void setParent(Container* parent);
    // The parent's inner size (the GUI size at the root; 0 without parent).
    Vector2f getParentInnerSize() const;
    // Gives the widget its accessor type and its data: with initRenderer the default theme's section
    // named after the widget type, else (or when there is none) a fresh empty one.
    void useRenderer(std::unique_ptr<WidgetRenderer> accessor, bool initRenderer);
    // Evaluates the layouts again (a bound widget or the parent changed).
    void recalculateLayouts();
    // Recomputes the cached opacity and font; containers pass it on to their children.
    virtual void updateInheritedState();

    // This widget's accessor as the type it gave useRenderer.
    template <class R> R* sharedRendererAs() { return static_cast<R*>(Widget::getSharedRenderer()); }
    template <class R> const R* sharedRendererAs() const { return static_cast<const R*>(Widget::getSharedRenderer()); }
    template <class R> R* rendererAs() { return static_cast<R*>(Widget::getRenderer()); }

    // Set by leftMousePressed, cleared on release; a subclass that handles the release itself clears it.
    bool m_mouseDown = false;
    // The character size of the widget's text; starts at the global text size.
    unsigned int m_textSizeCached;

private:
    friend class Container;
    friend class RendererData;
    friend class Gui;
    friend class SubwidgetContainer;

    struct Effect {
        ShowEffectType type;
        Duration duration;
        Duration elapsed;
        bool show;
    };

    void rendererDataChanged(const String& property);
    void bindLayouts(const Layout2d& oldLayout, const Layout2d& newLayout);
    void notifyDependents();
    void sizeChanged();
    void effectState(Vector2f& offset, Vector2f& scale, float& opacity) const;

    String m_type;
    String m_name;
    Container* m_parent = nullptr;
    Vector2f m_position;
    Vector2f m_size;
    Layout2d m_positionLayout;
    Layout2d m_sizeLayout;
    Vector2f m_origin;
    Vector2f m_scale{1, 1};
    float m_rotation = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_focused = false;
    bool m_focusable = true;
    bool m_mouseHover = false;
    float m_opacityCached = 1;
    Font m_fontCached;
    std::unique_ptr<WidgetRenderer> m_renderer;
    std::shared_ptr<RendererData> m_rendererData;
    std::any m_userData;
    std::shared_ptr<detail::WidgetHandle> m_handle;
    // The widget holding this one without being a container (the group inside a SubwidgetContainer).
    const Widget* m_logicalParent = nullptr;
    bool m_inRecalculation = false;
    bool m_recalculateAgain = false;
    bool m_cycleWarned = false;
    mutable bool m_rendererPrivate = false;
    std::optional<Effect> m_effect;
    float m_effectOpacity = 1;
};
} // namespace gui
