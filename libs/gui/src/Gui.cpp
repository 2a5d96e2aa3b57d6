/*
 * Connects a window's events, time and drawing to two widget trees: the main root, and an overlay
 * root drawn above it that is offered the mouse first. Each overlay is tied to an owner widget and
 * is closed when that owner can no longer use it or a press lands elsewhere. Events, time steps
 * and draws begin by checking whether the global fonts have changed. Events report whether the
 * widgets made use of them, so the caller can treat the rest as its own.
 */
#include "gui/Gui.hpp"

#include "gui/BackendRenderTargetSFML.hpp"
#include "gui/SubwidgetContainer.hpp"
#include "gui/Timer.hpp"

#include <SFML/Graphics/RenderWindow.hpp>

#include <algorithm>

namespace gui {
Gui::Gui()
    : m_root(std::make_shared<RootContainer>(this)), m_overlayRoot(std::make_shared<RootContainer>(this)),
      m_fontGeneration(Font::getGlobalFontGeneration()) {
    m_root->setRenderer(RendererData::create());
    m_overlayRoot->setRenderer(RendererData::create());
    m_root->m_focused = true;
    m_overlayRoot->m_focused = true;
}

Gui::Gui(sf::RenderWindow& window) : Gui() {
    setWindow(window);
}

Gui::~Gui() {
    // The roots are shared and may outlive this object; with the pointer cleared, findGuiOfRoot
    // returns null for them instead of a dead Gui.
    m_root->m_gui = nullptr;
    m_overlayRoot->m_gui = nullptr;
}

Gui* Gui::findGuiOfRoot(const Widget* root) {
    if (auto* r = dynamic_cast<const RootContainer*>(root))
        return r->m_gui;
    return nullptr;
}

void Gui::setWindow(sf::RenderWindow& window) {
    // Kept as a plain pointer, so the window must exist for as long as draw is called.
    m_window = &window;
    resize(Vector2f(window.getSize()));
}

void Gui::setSize(Vector2f size) {
    resize(size);
}

Vector2f Gui::getSize() const {
    return m_root->getSize();
}

void Gui::resize(Vector2f size) {
    m_overlayRoot->setSize(Layout2d(size));
    m_root->setSize(Layout2d(size));
}

void Gui::setFont(const Font& font) {
    m_root->getSharedRenderer()->setFont(font);
    m_overlayRoot->getSharedRenderer()->setFont(font);
}

Font Gui::getFont() const {
    return m_root->getSharedRenderer()->getFont();
}

void Gui::checkGlobalFont() {
    const std::size_t generation = Font::getGlobalFontGeneration();
    if (generation == m_fontGeneration)
        return;
    // Stored before the refresh, so a check made while widgets update themselves finds nothing new
    // and returns at once.
    m_fontGeneration = generation;
    m_root->updateInheritedState();
    m_overlayRoot->updateInheritedState();
}

void Gui::addOverlay(const Widget::Ptr& overlay, const Widget::Ptr& owner, std::function<void()> onClose) {
    if (!overlay)
        return;
    // Adding an overlay again replaces its entry instead of doubling it, and puts it last. The
    // former onClose is not called.
    removeOverlay(overlay);
    m_overlays.push_back({overlay, owner, std::move(onClose)});
    m_overlayRoot->add(overlay);
}

// Removes without calling onClose; that callback is kept for overlays closed by checkOverlays.
// Returns false for a widget that is not an overlay.
bool Gui::removeOverlay(const Widget::Ptr& overlay) {
    auto it = std::find_if(m_overlays.begin(), m_overlays.end(), [&](const Overlay& o) { return o.widget == overlay; });
    if (it == m_overlays.end())
        return false;
    m_overlays.erase(it);
    m_overlayRoot->remove(overlay);
    return true;
}

// Closes overlays whose owner is gone, belongs to another Gui, is disabled or unfocused, or is
// hidden itself or through a parent. With a press position, it also closes those the press missed.
void Gui::checkOverlays(std::optional<Vector2f> press) {
    if (m_overlays.empty())
        return;
    // Entries leave m_overlays before any callback runs, because onClose may add or remove
    // overlays and so invalidate the iterators of the loop.
    std::vector<Overlay> closing;
    for (auto it = m_overlays.begin(); it != m_overlays.end();) {
        const Widget::Ptr owner = it->owner.lock();
        bool close = !owner || owner->getParentGui() != this || !owner->isEnabled() || !owner->isFocused();
        for (const Widget* w = owner.get(); w && !close; w = w->getParent())
            close = !w->isVisible();
        if (!close && press)
            close = !it->widget->isMouseOnWidget(m_overlayRoot->toChildCoordinates(*it->widget, *press));
        if (close) {
            closing.push_back(*it);
            it = m_overlays.erase(it);
        } else
            ++it;
    }
    for (const Overlay& o : closing) {
        m_overlayRoot->remove(o.widget);
        if (o.onClose)
            o.onClose();
    }
}

// Moves focus among the text inputs below the focused one's direct parent, in depth-first order,
// skipping those that cannot take focus. It applies just when a text input has the focus.
bool Gui::handleTab(bool backwards) {
    const Widget::Ptr leaf = m_root->getFocusedLeaf();
    if (!leaf || !leaf->takesTextInput() || !leaf->getParent())
        return false;
    Container* scope = leaf->getParent();
    std::vector<Widget::Ptr> boxes;
    std::function<void(const Container&)> collect = [&](const Container& c) {
        for (const auto& w : c.getWidgetsRef()) {
            if (w->takesTextInput())
                boxes.push_back(w);
            // Inputs nested in containers or hidden inside a SubwidgetContainer count as well, at
            // the place where their parent stands.
            if (auto* sub = dynamic_cast<const Container*>(w.get()))
                collect(*sub);
            else if (auto* s = dynamic_cast<const SubwidgetContainer*>(w.get()))
                collect(*s->getContainer());
        }
    };
    collect(*scope);
    auto it = std::find(boxes.begin(), boxes.end(), leaf);
    if (it == boxes.end())
        return false;
    const std::size_t start = static_cast<std::size_t>(it - boxes.begin());
    for (std::size_t step = 1; step < boxes.size(); ++step) {
        // The size is added before subtracting, as the indices are unsigned: with 3 boxes, going
        // back from 0 gives (0 + 3 - 1) % 3 = 2.
        const std::size_t i = backwards ? (start + boxes.size() - step) % boxes.size() : (start + step) % boxes.size();
        if (boxes[i]->canGainFocus()) {
            boxes[i]->setFocused(true);
            return true;
        }
    }
    // No other box could take the focus, but Tab still counts as used and is not passed on as a
    // key press.
    return true;
}

bool Gui::handleEvent(const sf::Event& event) {
    checkGlobalFont();
    // Local shared pointers keep both roots alive while handlers run.
    const auto root = m_root;
    const auto overlays = m_overlayRoot;
    switch (event.type) {
        case sf::Event::MouseMoved: {
            checkOverlays(std::nullopt);
            const Vector2f pos(static_cast<float>(event.mouseMove.x), static_cast<float>(event.mouseMove.y));
            const bool overOverlay = overlays->getWidgetAtPosition(pos) != nullptr;
            // A drag that began in the main tree keeps getting the moves, even when the pointer
            // crosses an overlay.
            const bool rootDragging = root->m_draggingWidget && root->m_widgetWithLeftMouseDown;
            if (overOverlay && !rootDragging) {
                root->mouseNoLongerOnWidget();
                overlays->mouseMoved(pos);
                return true;
            }
            overlays->mouseNoLongerOnWidget();
            // Asked before the move is delivered, since handlers may change which widget lies
            // there.
            const bool used = rootDragging || root->getWidgetAtPosition(pos) != nullptr;
            root->mouseMoved(pos);
            return used;
        }
        case sf::Event::MouseButtonPressed: {
            const Vector2f pos(static_cast<float>(event.mouseButton.x), static_cast<float>(event.mouseButton.y));
            if (event.mouseButton.button != sf::Mouse::Left && event.mouseButton.button != sf::Mouse::Right)
                return false;
            const bool left = event.mouseButton.button == sf::Mouse::Left;
            // Closes the overlays this press misses before it is routed, so the same press can
            // still reach the widget underneath.
            checkOverlays(pos);
            if (overlays->getWidgetAtPosition(pos)) {
                m_overlayHasMouse = true;
                if (left)
                    overlays->leftMousePressed(pos);
                else
                    overlays->rightMousePressed(pos);
                return true;
            }
            const bool used = root->getWidgetAtPosition(pos) != nullptr;
            if (left)
                root->leftMousePressed(pos);
            else
                root->rightMousePressed(pos);
            return used;
        }
        case sf::Event::MouseButtonReleased: {
            const Vector2f pos(static_cast<float>(event.mouseButton.x), static_cast<float>(event.mouseButton.y));
            if (event.mouseButton.button != sf::Mouse::Left && event.mouseButton.button != sf::Mouse::Right)
                return false;
            const bool left = event.mouseButton.button == sf::Mouse::Left;
            checkOverlays(std::nullopt);
            bool used = false;
            // The overlay that got the press also gets the release, even if the pointer has left
            // it by then.
            if (m_overlayHasMouse || overlays->getWidgetAtPosition(pos)) {
                used = true;
                if (left)
                    overlays->leftMouseReleased(pos);
                else
                    overlays->rightMouseReleased(pos);
                m_overlayHasMouse = false;
                // With no main widget under the pointer, the main tree just forgets the button.
                // Otherwise the release goes on to it below.
                if (root->getWidgetAtPosition(pos) == nullptr) {
                    if (left)
                        root->leftMouseButtonNoLongerDown();
                    else
                        root->rightMouseButtonNoLongerDown();
                    return true;
                }
            }
            // A main widget still waiting for its release makes the event used, wherever the
            // pointer is now. This is read first, as the release itself may clear it.
            const bool pending =
                left ? root->m_widgetWithLeftMouseDown != nullptr : root->m_widgetWithRightMouseDown != nullptr;
            used = used || pending || root->getWidgetAtPosition(pos) != nullptr;
            if (left)
                root->leftMouseReleased(pos);
            else
                root->rightMouseReleased(pos);
            return used;
        }
        case sf::Event::MouseWheelScrolled: {
            if (event.mouseWheelScroll.wheel != sf::Mouse::VerticalWheel)
                return false;
            const Vector2f pos(static_cast<float>(event.mouseWheelScroll.x),
                               static_cast<float>(event.mouseWheelScroll.y));
            if (overlays->getWidgetAtPosition(pos))
                return overlays->scrolled(event.mouseWheelScroll.delta, pos, false);
            return root->scrolled(event.mouseWheelScroll.delta, pos, false);
        }
        case sf::Event::KeyPressed: {
            if (event.key.code == sf::Keyboard::Unknown)
                return false;
            const Event::KeyEvent key{event.key.code, event.key.alt, event.key.control, event.key.shift,
                                      event.key.system};
            if (key.code == sf::Keyboard::Tab && m_tabKeyUsage && handleTab(key.shift))
                return true;
            // Asked first, because handling the key may move the focus and change the answer.
            const bool used = root->canHandleKeyPress(key);
            root->keyPressed(key);
            return used;
        }
        case sf::Event::TextEntered: {
            const char32_t c = event.text.unicode;
            // Control characters such as Backspace (8), Enter (13) and Delete (127) also arrive as
            // text; as keys they are handled under KeyPressed.
            if (c < 32 || c == 127)
                return false;
            const Widget::Ptr leaf = root->getFocusedLeaf();
            const bool used = leaf && leaf->takesTextInput();
            root->textEntered(c);
            return used;
        }
        case sf::Event::Resized:
            // Without a window the size is the caller's business, through setSize.
            if (m_window)
                resize({static_cast<float>(event.size.width), static_cast<float>(event.size.height)});
            return false;
        case sf::Event::LostFocus:
            // A button released while another window has the focus may never be reported here, so
            // presses and hover are dropped now.
            root->leftMouseButtonNoLongerDown();
            root->rightMouseButtonNoLongerDown();
            root->mouseNoLongerOnWidget();
            overlays->leftMouseButtonNoLongerDown();
            overlays->mouseNoLongerOnWidget();
            m_overlayHasMouse = false;
            return false;
        case sf::Event::MouseLeft:
            root->mouseNoLongerOnWidget();
            overlays->mouseNoLongerOnWidget();
            return false;
        default:
            return false;
    }
}

void Gui::updateTime(Duration elapsed) {
    checkGlobalFont();
    Timer::updateTimers(elapsed);
    const auto root = m_root;
    root->updateTime(elapsed);
    const auto overlays = m_overlayRoot;
    overlays->updateTime(elapsed);
    // Comes last, as timers and widget updates may have hidden or disabled an owner.
    checkOverlays(std::nullopt);
}

void Gui::draw() {
    if (!m_window)
        return;
    if (m_drawingUpdatesTime) {
        const auto now = std::chrono::steady_clock::now();
        // The first draw has no earlier moment to measure from and passes on zero time.
        const Duration elapsed = m_lastUpdate ? Duration(now - *m_lastUpdate) : Duration();
        m_lastUpdate = now;
        updateTime(elapsed);
    }
    BackendRenderTargetSFML target(*m_window);
    draw(target);
}

void Gui::draw(BackendRenderTarget& target) {
    checkGlobalFont();
    // Checked before drawing, so an overlay whose owner has gone is not shown for one more frame.
    checkOverlays(std::nullopt);
    target.setGuiArea(getSize());
    RenderStates states;
    target.addClippingLayer(states, {{0, 0}, getSize()});
    target.drawWidget(states, m_root);
    // Drawn second, so overlays cover the main widgets.
    target.drawWidget(states, m_overlayRoot);
    target.removeClippingLayer();
}
} // namespace gui
