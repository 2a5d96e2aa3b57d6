/*
 * Shows a land or the world map in a widget the player can drag, click and zoom. The base class
 * keeps a view and an off-screen canvas and turns mouse input into view changes and signals; its
 * subclasses supply the starting view, the limits and the drawing. A change of the view is
 * followed by checkViewPos, then updateCanvas, while draw merely shows the picture rendered last.
 * The map objects are held by reference, so they must outlive the widgets. Two wrapper groups
 * embed these canvases and let them fill the group.
 */
#include "Graphics/TGUI/Widget/NavigationCanvas.hpp"

#include "Graphics/TGUI/Widget/NavigationView.hpp"

#include <gui/BackendRenderTarget.hpp>

#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>

namespace {

constexpr float borderThickness = 3.f;
constexpr float worldStartWidth = 2560.f;

} // namespace

// Nothing is rendered here: resetView, checkViewPos and updateCanvas are overridden in the
// subclasses, and those overrides cannot be reached while the base is being constructed. A later
// setSize or setView does the first rendering.
NavigationCanvas::NavigationCanvas(const char* typeName, bool initRenderer)
    : gui::Widget(typeName, initRenderer), m_canvas(std::make_shared<gui::CanvasSFML>()) {
    m_canvas->setSize({"100%", "100%"});
}

void NavigationCanvas::setView(const sf::View& view) {
    m_view = view;
    checkViewPos();
    updateCanvas();
}

void NavigationCanvas::setSize(const gui::Layout2d& size) {
    gui::Widget::setSize(size);
    const gui::Vector2f newSize = getSize();
    // An area of zero has nothing to render. Written as a negation, the test stops a NaN size too.
    if (!(newSize.x > 0.f && newSize.y > 0.f))
        return;
    // Must be read before the canvas is resized, since the old texture size decides whether the
    // view starts over. From an 800 by 600 texture, a height of 600.5 counts as 601 and resets the
    // view, while shrinking to 700 by 500 keeps the player's place.
    const gui::Vector2u before = m_canvas->getTextureSize();
    const bool created = before.x == 0 || before.y == 0;
    const bool grows =
        static_cast<float>(before.x) < std::ceil(newSize.x) || static_cast<float>(before.y) < std::ceil(newSize.y);
    m_canvas->setSize(newSize);
    if (created || grows)
        resetView();
    m_canvas->setView(m_view);
    checkViewPos();
    updateCanvas();
}

bool NavigationCanvas::isMouseOnWidget(gui::Vector2f pos) const {
    return gui::FloatRect(getPosition(), getSize()).contains(pos);
}

ClickEvent NavigationCanvas::toClickEvent(gui::Vector2f pos) const {
    // Positions share the coordinates of getPosition, so a pointer at x = 110.7 over a widget at x
    // = 100 gives pixel 10. The mapping takes the texture's size, which can differ from the
    // widget's.
    const gui::Vector2f onWidget = pos - getPosition();
    const sf::Vector2i cooScreen(static_cast<int>(onWidget.x), static_cast<int>(onWidget.y));
    const gui::Vector2u textureSize = m_canvas->getTextureSize();
    return {cooScreen, NavigationView::mapPixelToCoords(m_view, cooScreen, {textureSize.x, textureSize.y})};
}

bool NavigationCanvas::leftMousePressed(gui::Vector2f pos) {
    gui::Widget::leftMousePressed(pos);
    // Opens a press. It becomes a drag if mouseMoved comes before the release, otherwise possibly
    // a click.
    m_saveFirstClick = toClickEvent(pos);
    return true;
}

void NavigationCanvas::mouseMoved(gui::Vector2f pos) {
    gui::Widget::mouseMoved(pos);
    const ClickEvent current = toClickEvent(pos);
    if (!m_saveFirstClick)
        return;
    if (!m_dragging) {
        m_dragging = true;
        // Copied out, because a handler may reset m_saveFirstClick while the signal still runs.
        const ClickEvent start = *m_saveFirstClick;
        onDragStart.emit(this, start);
        // A handler may have ended the press.
        if (!m_saveFirstClick)
            return;
    }
    dragStep(current);
}

void NavigationCanvas::dragStep(const ClickEvent& current) {
    const DragEvent drag{*m_saveFirstClick, current};
    // Brings the map point first grabbed back under the pointer. If x = 100 was grabbed and the
    // pointer is now over 130, the view moves by -30 and the pointer is over 100 again, unless
    // checkViewPos holds the view back.
    m_view.move(drag.cooStart.cooMap - current.cooMap);
    checkViewPos();
    updateCanvas();
    onDragMoved.emit(this, drag);
}

void NavigationCanvas::leftMouseReleased(gui::Vector2f pos) {
    const ClickEvent release = toClickEvent(pos);
    m_mouseDown = false;
    if (!m_saveFirstClick)
        return;
    if (m_dragging) {
        m_dragging = false;
        // The press is cleared before the signal, so a handler already finds the drag finished.
        m_saveFirstClick.reset();
        onDragEnd.emit(this, release);
    } else if (release.cooScreen == m_saveFirstClick->cooScreen) {
        // A click needs press and release on the same pixel; a release elsewhere without a move
        // between them emits nothing.
        m_saveFirstClick.reset();
        onClick.emit(this, release);
    }
}

void NavigationCanvas::leftMouseButtonNoLongerDown() {
    gui::Widget::leftMouseButtonNoLongerDown();
    // Drops the press silently: unlike leftMouseReleased, this emits neither onDragEnd nor
    // onClick.
    m_dragging = false;
    m_saveFirstClick.reset();
}

bool NavigationCanvas::scrolled(float delta, gui::Vector2f pos, bool touch) {
    if (touch)
        return false;
    const sf::Vector2i screenPos = toClickEvent(pos).cooScreen;
    const gui::Vector2u textureSize = m_canvas->getTextureSize();
    const sf::Vector2u target(textureSize.x, textureSize.y);
    // Keeps the map point under the pointer in place. With a view from 0 to 1000 on 1000 pixels,
    // pixel 250 shows 250; zoomed by 0.7 the view spans 150 to 850 and shows 325 there, so it
    // moves by -75.
    const sf::Vector2f before = NavigationView::mapPixelToCoords(m_view, screenPos, target);
    m_view.zoom(NavigationView::zoomFactor(delta));
    // Limits the zoom before the second measurement, so that the correction is based on the size
    // really kept. The move can cross a limit again, hence the second check.
    checkViewPos();
    const sf::Vector2f after = NavigationView::mapPixelToCoords(m_view, screenPos, target);
    m_view.move(before - after);
    checkViewPos();
    updateCanvas();
    return true;
}

void NavigationCanvas::draw(gui::BackendRenderTarget& target, gui::RenderStates states) const {
    m_canvas->draw(target, states);
    // Drawn after the canvas, or the picture would cover the border.
    target.drawBorders(states, gui::Borders(borderThickness), getSize(), gui::Color(0, 0, 0, 255));
}

gui::Signal& NavigationCanvas::getSignal(gui::String signalName) {
    // The casts give the list a single element type. A name that matches none of these signals,
    // ignoring case, goes on to the base class.
    for (gui::Signal* signal : {static_cast<gui::Signal*>(&onClick), static_cast<gui::Signal*>(&onDragStart),
                                static_cast<gui::Signal*>(&onDragMoved), static_cast<gui::Signal*>(&onDragEnd)})
        if (signalName.equalIgnoreCase(signal->getName()))
            return *signal;
    return gui::Widget::getSignal(signalName);
}

SceneBaseNavigationCanvas::SceneBaseNavigationCanvas(std::reference_wrapper<I_NavigationLand> sc, const char* typeName,
                                                     bool initRenderer)
    : NavigationCanvas(typeName, initRenderer), m_sc(sc) {}

SceneBaseNavigationCanvas::Ptr SceneBaseNavigationCanvas::create(std::reference_wrapper<I_NavigationLand> sc) {
    return std::make_shared<SceneBaseNavigationCanvas>(sc);
}

gui::Widget::Ptr SceneBaseNavigationCanvas::clone() const {
    // The copy shares the land but starts with a view of its own; neither the current view nor the
    // handlers are carried over.
    return create(m_sc);
}

void SceneBaseNavigationCanvas::resetView() {
    const gui::Vector2u textureSize = m_canvas->getTextureSize();
    NavigationView::resetToLand(m_view, {textureSize.x, textureSize.y}, m_sc.get().getNavigationLandSize());
}

void SceneBaseNavigationCanvas::updateCanvas() {
    m_canvas->clear(gui::Color(0, 0, 0, 255));
    m_sc.get().drawMapOnTarget(m_canvas->getRenderTexture(), m_view);
    // Needed after drawing: a render texture shows its new content only once display has been
    // called.
    m_canvas->display();
}

void SceneBaseNavigationCanvas::checkViewPos() {
    NavigationView::clampToLand(m_view, m_sc.get().getNavigationLandSize());
}

WorldMapNavigationCanvas::WorldMapNavigationCanvas(std::reference_wrapper<I_NavigationWorldMap> worldMap,
                                                   const char* typeName, bool initRenderer)
    : NavigationCanvas(typeName, initRenderer), m_worldMap(worldMap) {}

WorldMapNavigationCanvas::Ptr WorldMapNavigationCanvas::create(std::reference_wrapper<I_NavigationWorldMap> worldMap) {
    return std::make_shared<WorldMapNavigationCanvas>(worldMap);
}

gui::Widget::Ptr WorldMapNavigationCanvas::clone() const {
    return create(m_worldMap);
}

void WorldMapNavigationCanvas::resetView() {
    const gui::Vector2u textureSize = m_canvas->getTextureSize();
    // Sets the zoom and leaves the centre alone. A 1280 by 720 texture gives a view of 2560 by
    // 1440.
    NavigationView::resetToWidth(m_view, {textureSize.x, textureSize.y}, worldStartWidth);
}

void WorldMapNavigationCanvas::updateCanvas() {
    m_canvas->clear(gui::Color(0, 0, 0, 255));
    m_worldMap.get().drawOnTarget(m_canvas->getRenderTexture(), m_view, false, false);
    m_canvas->display();
}

void WorldMapNavigationCanvas::checkViewPos() {
    NavigationView::clampToWorld(m_view, m_worldMap.get().getWorldViewport());
}

bool WorldMapNavigationCanvas::updateTime(gui::Duration elapsed) {
    const bool changed = NavigationCanvas::updateTime(elapsed);
    // While the world moves by itself, its view replaces this one on every update, so a drag made
    // meanwhile is overridden. The world is advanced from here only when it is not enabled.
    I_NavigationWorldMap& worldMap = m_worldMap.get();
    if (!worldMap.isAutoMoving())
        return changed;
    if (!worldMap.isEnabled())
        worldMap.updateRPS(sf::Time::Zero, sf::Time(elapsed));
    setView(worldMap.getView());
    return true;
}

SceneBaseNavigationCanvasWrapper::SceneBaseNavigationCanvasWrapper(std::reference_wrapper<I_NavigationLand> sc,
                                                                   const char* typeName, bool initRenderer)
    : gui::Group(typeName, initRenderer), m_sbCanvas(SceneBaseNavigationCanvas::create(sc)) {
    add(m_sbCanvas, "");
    m_sbCanvas->setSize({"100%", "100%"});
}

SceneBaseNavigationCanvasWrapper::Ptr
SceneBaseNavigationCanvasWrapper::create(std::reference_wrapper<I_NavigationLand> sc) {
    return std::make_shared<SceneBaseNavigationCanvasWrapper>(sc);
}

gui::Widget::Ptr SceneBaseNavigationCanvasWrapper::clone() const {
    // Rebuilds from the same source, so both groups show one land through separate canvases.
    return create(m_sbCanvas->getSource());
}

WorldMapNavigationCanvasWrapper::WorldMapNavigationCanvasWrapper(std::reference_wrapper<I_NavigationWorldMap> worldMap,
                                                                 const char* typeName, bool initRenderer)
    : gui::Group(typeName, initRenderer), m_sbCanvas(WorldMapNavigationCanvas::create(worldMap)) {
    add(m_sbCanvas, "");
    m_sbCanvas->setSize({"100%", "100%"});
}

WorldMapNavigationCanvasWrapper::Ptr
WorldMapNavigationCanvasWrapper::create(std::reference_wrapper<I_NavigationWorldMap> worldMap) {
    return std::make_shared<WorldMapNavigationCanvasWrapper>(worldMap);
}

gui::Widget::Ptr WorldMapNavigationCanvasWrapper::clone() const {
    return create(m_sbCanvas->getSource());
}
