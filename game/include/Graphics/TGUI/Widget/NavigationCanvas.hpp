#pragma once

// Map views inside windows: the player pans by dragging with the left button and zooms with the wheel
// around the cursor; clicks and drags are reported with the pixel on the widget and the map point under
// it. The map is drawn into an off-screen canvas that is not a child: this widget sizes, fills and draws it.
// A press followed by any movement is a drag; a release on the press's pixel without movement is a click.

#include "Graphics/TGUI/Widget/NavigationSources.hpp"
#include "Utils/Events.hpp"

#include <gui/CanvasSFML.hpp>
#include <gui/Group.hpp>
#include <gui/Signal.hpp>
#include <gui/Widget.hpp>

#include <SFML/Graphics/View.hpp>

#include <functional>
#include <memory>
#include <optional>

class NavigationCanvas : public gui::Widget {
public:
    using Ptr = std::shared_ptr<NavigationCanvas>;

    NavigationCanvas(const char* typeName, bool initRenderer);

    gui::SignalTyped<ClickEvent> onClick{"onClick"};
    gui::SignalTyped<ClickEvent> onDragStart{"onDragStart"};
    gui::SignalTyped<DragEvent> onDragMoved{"onDragMoved"};
    gui::SignalTyped<ClickEvent> onDragEnd{"onDragEnd"};

    sf::View getView() const { return m_view; }
    // Clamps and redraws.
    void setView(const sf::View& view);

    // The variant's starting size; the centre stays.
    virtual void resetView() = 0;
    // Redraws the map into the off-screen canvas through the view.
    virtual void updateCanvas() = 0;
    // Brings the view back within the variant's limits.
    virtual void checkViewPos() = 0;

    // The off-screen texture only grows; the view is reset when it is made or grows, else only clamped.
    // A size with a component of 0 changes the widget's size alone.
    using gui::Widget::setSize;
    void setSize(const gui::Layout2d& size) override;
    bool isMouseOnWidget(gui::Vector2f pos) const override;
    // True: the toolkit then sends every move until the release, also off the widget.
    bool leftMousePressed(gui::Vector2f pos) override;
    void leftMouseReleased(gui::Vector2f pos) override;
    void mouseMoved(gui::Vector2f pos) override;
    // Touch gestures are not handled.
    bool scrolled(float delta, gui::Vector2f pos, bool touch) override;
    void leftMouseButtonNoLongerDown() override;
    // The canvas, then a 3-pixel black border.
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override;
    gui::Signal& getSignal(gui::String signalName) override;

    const gui::CanvasSFML& getCanvas() const { return *m_canvas; }
    // A position in the parent's coordinates, as the toolkit hands it, to the pixel and the map point.
    ClickEvent toClickEvent(gui::Vector2f pos) const;

protected:
    std::optional<ClickEvent> m_saveFirstClick;
    bool m_dragging = false;
    sf::View m_view;
    std::shared_ptr<gui::CanvasSFML> m_canvas;

private:
    void dragStep(const ClickEvent& current);
};

// A land of the base scene, drawn as the main view draws it.
class SceneBaseNavigationCanvas : public NavigationCanvas {
public:
    using Ptr = std::shared_ptr<SceneBaseNavigationCanvas>;

    explicit SceneBaseNavigationCanvas(std::reference_wrapper<I_NavigationLand> sc,
                                       const char* typeName = "SceneBaseNavigationCanvas", bool initRenderer = true);
    static Ptr create(std::reference_wrapper<I_NavigationLand> sc);
    // A new canvas on the same land: fresh view, no connections.
    gui::Widget::Ptr clone() const override;

    // The land's full width with the texture's proportions.
    void resetView() override;
    void updateCanvas() override;
    void checkViewPos() override;

    I_NavigationLand& getSource() const { return m_sc; }

private:
    std::reference_wrapper<I_NavigationLand> m_sc;
};

// The world map without icons and vehicles, following the world map's view glides.
class WorldMapNavigationCanvas : public NavigationCanvas {
public:
    using Ptr = std::shared_ptr<WorldMapNavigationCanvas>;

    explicit WorldMapNavigationCanvas(std::reference_wrapper<I_NavigationWorldMap> worldMap,
                                      const char* typeName = "WorldMapNavigationCanvas", bool initRenderer = true);
    static Ptr create(std::reference_wrapper<I_NavigationWorldMap> worldMap);
    gui::Widget::Ptr clone() const override;

    // 2560 map pixels wide with the texture's proportions.
    void resetView() override;
    void updateCanvas() override;
    void checkViewPos() override;
    // While the world map glides, takes its view; with the world-map screen closed, advances the glide itself.
    // Hidden widgets get no time updates, so a hidden canvas catches up once shown.
    bool updateTime(gui::Duration elapsed) override;

    I_NavigationWorldMap& getSource() const { return m_worldMap; }

private:
    std::reference_wrapper<I_NavigationWorldMap> m_worldMap;
};

// Groups holding their canvas at ("100%", "100%"), so that owners place and size them like any widget.
class SceneBaseNavigationCanvasWrapper : public gui::Group {
public:
    using Ptr = std::shared_ptr<SceneBaseNavigationCanvasWrapper>;

    explicit SceneBaseNavigationCanvasWrapper(std::reference_wrapper<I_NavigationLand> sc,
                                              const char* typeName = "SceneBaseNavigationCanvasWrapper",
                                              bool initRenderer = true);
    static Ptr create(std::reference_wrapper<I_NavigationLand> sc);
    gui::Widget::Ptr clone() const override;

    const std::shared_ptr<SceneBaseNavigationCanvas>& getCanvasNavigation() const { return m_sbCanvas; }

private:
    std::shared_ptr<SceneBaseNavigationCanvas> m_sbCanvas;
};

class WorldMapNavigationCanvasWrapper : public gui::Group {
public:
    using Ptr = std::shared_ptr<WorldMapNavigationCanvasWrapper>;

    explicit WorldMapNavigationCanvasWrapper(std::reference_wrapper<I_NavigationWorldMap> worldMap,
                                             const char* typeName = "WorldMapNavigationCanvasWrapper",
                                             bool initRenderer = true);
    static Ptr create(std::reference_wrapper<I_NavigationWorldMap> worldMap);
    gui::Widget::Ptr clone() const override;

    const std::shared_ptr<WorldMapNavigationCanvas>& getCanvasNavigation() const { return m_sbCanvas; }

private:
    std::shared_ptr<WorldMapNavigationCanvas> m_sbCanvas;
};
