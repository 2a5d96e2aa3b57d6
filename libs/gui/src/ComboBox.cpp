/*
 * Shows the selected item in a box and offers the others in a drop-down list placed in the GUI's
 * overlay. The list is a separate widget that reads items, sizes and colours from the box through
 * a raw back pointer, while the box holds it in m_list as long as it is open. Closing therefore
 * has to cut both links, whichever side starts it. Mouse, keyboard and setters all change the
 * selection through select, which emits onItemSelect on a real change.
 */
#include "gui/ComboBox.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Gui.hpp"
#include "gui/Theme.hpp"

#include <algorithm>
#include <cmath>

namespace gui {
std::vector<String> ComboBoxRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    names.push_back("Borders");
    names.push_back("Padding");
    return names;
}

// The drop-down list of a combo box, shown in the GUI's overlay.
class ComboBoxList : public Widget {
public:
    ComboBoxList(ComboBox& owner) : Widget("ComboBoxList", false), m_owner(&owner) {
        setRenderer(RendererData::create());
        m_highlight = owner.m_selected;
    }
    // A container being copied skips children whose clone is null.
    Widget::Ptr clone() const override { return nullptr; }

    float itemHeight() const { return m_owner ? m_owner->getSize().y : 0; }
    std::size_t visibleCount() const {
        // Reads m_owner unchecked, so callers need a list that is still attached. A limit of zero
        // shows all items.
        const std::size_t n = m_owner->m_items.size();
        return m_owner->m_itemsToDisplay ? std::min(n, m_owner->m_itemsToDisplay) : n;
    }
    int itemAt(Vector2f pos) const {
        if (!m_owner)
            return -1;
        const float h = itemHeight();
        if (h <= 0)
            return -1;
        // With rows of 24 and m_first at 3, a point 50 pixels below the top is in row 2 and gives
        // item 5. Indexes past the last item give -1.
        const int i = static_cast<int>((pos.y - getPosition().y) / h) + static_cast<int>(m_first);
        return i >= 0 && i < static_cast<int>(m_owner->m_items.size()) ? i : -1;
    }
    void showHighlighted() {
        if (m_highlight < 0)
            return;
        // Scrolls just far enough to bring the highlight into view: with 4 rows showing items 0 to
        // 3, a highlight of 6 sets m_first to 3, which shows 3 to 6.
        const auto h = static_cast<std::size_t>(m_highlight);
        if (h < m_first)
            m_first = h;
        else if (h >= m_first + visibleCount())
            m_first = h + 1 - visibleCount();
    }

    bool leftMousePressed(Vector2f pos) override {
        Widget::leftMousePressed(pos);
        m_pressed = itemAt(pos);
        return false;
    }
    void leftMouseReleased(Vector2f pos) override {
        const int item = itemAt(pos);
        // The release must hit the item that was pressed. If the press happened on the box,
        // m_pressed is still -1 and nothing is chosen.
        if (m_owner && item >= 0 && item == m_pressed) {
            // closeList clears m_owner, and a selection handler may drop the box, so the pointer
            // is copied and the box kept alive for both calls.
            ComboBox* owner = m_owner;
            auto keep = owner->weak_from_this().lock();
            owner->select(item);
            owner->closeList();
        }
    }
    void mouseMoved(Vector2f pos) override {
        Widget::mouseMoved(pos);
        // Hovering moves only the highlight; the selection waits for the release.
        if (const int item = itemAt(pos); item >= 0)
            m_highlight = item;
    }
    bool scrolled(float delta, Vector2f, bool) override {
        if (!m_owner)
            return false;
        const std::size_t n = m_owner->m_items.size();
        // The last allowed first row still fills the list: 10 items with 4 visible stop at 6.
        const std::size_t maxFirst = n > visibleCount() ? n - visibleCount() : 0;
        if (delta > 0 && m_first > 0)
            --m_first;
        else if (delta < 0 && m_first < maxFirst)
            ++m_first;
        // The scroll counts as used even at either end of the list.
        return true;
    }
    void draw(BackendRenderTarget& target, RenderStates states) const override {
        if (!m_owner)
            return;
        const ComboBoxRenderer* r = m_owner->getSharedRenderer();
        target.drawFilledRect(states, getSize(), r->getBackgroundColor());
        const float h = itemHeight();
        for (std::size_t i = 0; i < visibleCount(); ++i) {
            const std::size_t item = m_first + i;
            RenderStates s = states;
            s.transform.translate({0, static_cast<float>(i) * h});
            const bool marked = static_cast<int>(item) == m_highlight;
            if (marked)
                target.drawFilledRect(s, {getSize().x, h}, Color(0, 110, 200));
            Text text = m_owner->makeText(m_owner->m_items[item]);
            text.setColor(marked ? Color::White : r->getTextColor());
            text.setPosition(
                {m_owner->m_paddingCached.getLeft() + m_owner->m_bordersCached.getLeft(), (h - text.getSize().y) / 2});
            target.drawText(s, text);
        }
        target.drawBorders(states, m_owner->m_bordersCached, getSize(), r->getBorderColor());
    }

    ComboBox* m_owner;
    int m_highlight = -1;
    int m_pressed = -1;
    // Index of the item in the top row; the others follow from it in item order.
    std::size_t m_first = 0;
};

ComboBox::ComboBox(const char* typeName, bool initRenderer) : Widget(typeName, false) {
    useRenderer(std::make_unique<ComboBoxRenderer>(), initRenderer);
}

ComboBox::~ComboBox() {
    if (m_list) {
        // The GUI may still hold the list, so its pointer to this box is cleared before the box is
        // gone, and the list is hidden.
        static_cast<ComboBoxList&>(*m_list).m_owner = nullptr;
        m_list->setVisible(false);
    }
}

ComboBox::Ptr ComboBox::create() {
    auto box = std::make_shared<ComboBox>();
    box->setSize(150, 24);
    return box;
}

ComboBoxRenderer* ComboBox::getSharedRenderer() {
    return sharedRendererAs<ComboBoxRenderer>();
}

const ComboBoxRenderer* ComboBox::getSharedRenderer() const {
    return sharedRendererAs<ComboBoxRenderer>();
}

ComboBoxRenderer* ComboBox::getRenderer() {
    return rendererAs<ComboBoxRenderer>();
}

void ComboBox::rendererChanged(const String& property) {
    using Table = detail::RendererTable<ComboBox, ComboBoxRenderer>;
    static const Table table{
        Table::cache("Borders", &ComboBox::m_bordersCached, &ComboBoxRenderer::getBorders),
        Table::cache("Padding", &ComboBox::m_paddingCached, &ComboBoxRenderer::getPadding),
    };
    if (!table.apply(*this, property))
        Widget::rendererChanged(property);
}

std::size_t ComboBox::addItem(const String& item, const String& id) {
    // m_items and m_ids are parallel: one index addresses both, so they have to grow and be
    // cleared together.
    m_items.push_back(item);
    m_ids.push_back(id);
    return m_items.size() - 1;
}

void ComboBox::removeAllItems() {
    // The list goes first because it draws from m_items. The signal comes last, when handlers
    // already find an empty box.
    closeList();
    m_items.clear();
    m_ids.clear();
    select(-1);
}

// Expects -1 or a valid index, which the callers here ensure. Choosing the current index again
// emits nothing.
void ComboBox::select(int index) {
    if (index == m_selected)
        return;
    // Stored before the signal, so handlers that ask for the selection see the new one.
    m_selected = index;
    auto keepAlive = weak_from_this().lock();
    if (index < 0)
        onItemSelect.emit(this, -1, "", "");
    else
        onItemSelect.emit(this, index, m_items[static_cast<std::size_t>(index)],
                          m_ids[static_cast<std::size_t>(index)]);
}

bool ComboBox::setSelectedItem(const String& item) {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    // The first match wins among equal items, and an unknown item clears the selection.
    select(it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin()));
    return it != m_items.end();
}

bool ComboBox::setSelectedItemById(const String& id) {
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    select(it == m_ids.end() ? -1 : static_cast<int>(it - m_ids.begin()));
    return it != m_ids.end();
}

bool ComboBox::setSelectedItemByIndex(std::size_t index) {
    const bool known = index < m_items.size();
    select(known ? static_cast<int>(index) : -1);
    return known;
}

void ComboBox::deselectItem() {
    select(-1);
}

String ComboBox::getSelectedItem() const {
    return m_selected >= 0 ? m_items[static_cast<std::size_t>(m_selected)] : String();
}

String ComboBox::getSelectedItemId() const {
    return m_selected >= 0 ? m_ids[static_cast<std::size_t>(m_selected)] : String();
}

unsigned int ComboBox::getTextSize() const {
    if (m_textSizeCached > 0)
        return m_textSizeCached;
    // Without a set text size, the text is fitted to the height between the borders: 22 for a box
    // of 24 with borders of 1.
    return Text::findBestTextSize(getEffectiveFont(),
                                  getSize().y - m_bordersCached.getTop() - m_bordersCached.getBottom());
}

Text ComboBox::makeText(const String& s) const {
    Text text;
    text.setFont(getEffectiveFont());
    text.setCharacterSize(getTextSize());
    text.setString(s);
    text.setOpacity(getEffectiveOpacity());
    return text;
}

void ComboBox::openList() {
    Gui* gui = getParentGui();
    // An open list is left alone, and without a GUI or items there is nothing to show.
    if (!gui || m_items.empty() || m_list)
        return;
    auto list = std::make_shared<ComboBoxList>(*this);
    const float height = static_cast<float>(list->visibleCount()) * getSize().y;
    const Vector2f corner = getAbsolutePosition();
    // The list opens downwards if it fits. In a GUI 600 high, a box of height 24 at y 560 with 5
    // rows would end at 704, so the list goes above it, at 440.
    const bool roomBelow = corner.y + getSize().y + height <= gui->getSize().y;
    list->setSize(getSize().x, height);
    list->setPosition(corner.x, roomBelow ? corner.y + getSize().y : corner.y - height);
    list->showHighlighted();
    m_list = list;
    // The callback can outlast the box, so it holds it weakly and clears m_list only if the box
    // still exists.
    std::weak_ptr<Widget> weak = weak_from_this();
    gui->addOverlay(list, shared_from_this(), [weak, raw = list.get()] {
        raw->m_owner = nullptr;
        if (auto self = std::static_pointer_cast<ComboBox>(weak.lock()))
            self->m_list = nullptr;
    });
}

void ComboBox::closeList() {
    if (!m_list)
        return;
    // The local reference keeps the list alive while it is detached. m_list is cleared before the
    // overlay is touched, so a nested closeList returns at once.
    const Widget::Ptr list = m_list;
    m_list = nullptr;
    static_cast<ComboBoxList&>(*list).m_owner = nullptr;
    if (Gui* gui = getParentGui())
        gui->removeOverlay(list);
}

bool ComboBox::leftMousePressed(Vector2f pos) {
    Widget::leftMousePressed(pos);
    if (m_list)
        closeList();
    else
        openList();
    return false;
}

void ComboBox::keyPressed(const Event::KeyEvent& event) {
    using Key = Event::KeyboardKey;
    const int count = static_cast<int>(m_items.size());
    if (m_list) {
        // While the list is open, the arrows move only its highlight; Return selects it and Escape
        // closes without a change.
        auto& list = static_cast<ComboBoxList&>(*m_list);
        if (event.code == Key::Down && list.m_highlight + 1 < count)
            ++list.m_highlight;
        else if (event.code == Key::Up && list.m_highlight > 0)
            --list.m_highlight;
        else if (event.code == Key::Return) {
            if (list.m_highlight >= 0)
                select(list.m_highlight);
            // A handler of the selection may already have closed the list. closeList copes with
            // that, but the reference above must not be used any more.
            closeList();
            return;
        } else if (event.code == Key::Escape) {
            closeList();
            return;
        }
        list.showHighlighted();
        return;
    }
    // With the list closed the arrows change the selection directly. From no selection (-1), Down
    // picks item 0.
    if (event.code == Key::Down && m_selected + 1 < count)
        select(m_selected + 1);
    else if (event.code == Key::Up && m_selected > 0)
        select(m_selected - 1);
}

bool ComboBox::canHandleKeyPress(const Event::KeyEvent& event) {
    using Key = Event::KeyboardKey;
    // Return and Escape are claimed only while the list is open.
    return event.code == Key::Up || event.code == Key::Down ||
           (m_list && (event.code == Key::Return || event.code == Key::Escape));
}

Signal& ComboBox::getSignal(String signalName) {
    if (onItemSelect.getName().equalIgnoreCase(signalName))
        return onItemSelect;
    return Widget::getSignal(signalName);
}

void ComboBox::draw(BackendRenderTarget& target, RenderStates states) const {
    const ComboBoxRenderer* r = getSharedRenderer();
    const float o = getEffectiveOpacity();
    target.drawFilledRect(states, getSize(), r->getBackgroundColor().applyOpacity(o));
    target.drawBorders(states, m_bordersCached, getSize(), r->getBorderColor().applyOpacity(o));
    const bool none = m_selected < 0;
    Text text = makeText(none ? m_defaultText : getSelectedItem());
    text.setColor(none ? r->getDefaultTextColor() : r->getTextColor());
    text.setOpacity(o);
    // A square as wide as the box is high is kept for the arrow: a 150x24 box clips its text at
    // 126. The limit at zero covers boxes narrower than that square.
    const float arrow = getSize().y;
    text.setPosition({m_bordersCached.getLeft() + m_paddingCached.getLeft(), (getSize().y - text.getSize().y) / 2});
    target.addClippingLayer(states, {0, 0, std::max(0.f, getSize().x - arrow), getSize().y});
    target.drawText(states, text);
    target.removeClippingLayer();
    RenderStates a = states;
    a.transform.translate({getSize().x - arrow * 0.7f, getSize().y * 0.4f});
    target.drawFilledRect(a, {arrow * 0.4f, getSize().y * 0.2f}, r->getArrowColor().applyOpacity(o));
}
} // namespace gui
