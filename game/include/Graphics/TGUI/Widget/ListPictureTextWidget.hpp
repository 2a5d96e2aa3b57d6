#pragma once

// A scrollable grid of square item tiles over elements of type Data. The tiles are PictureText values
// the list sizes, places and draws itself (not child widgets): a fixed count per row (BOTTOM, rows
// added downwards) or per column (RIGHT, columns added to the right), n tiles and n - 1 gaps filling the
// inner width (or height) exactly. Scrolling is by dragging (both scrollbars are never shown); arrows on
// the edges show where more tiles lie.
//
// Selection by clicks under a ListSelectionType; a double click in MULTIPLE mode selects every tile of
// the same element (isSameAs). A refresh (resynchro) keeps a selection by index when canKeepSelected
// holds; highlights never survive it. The selection hooks onSelected and onUnselected let a concrete
// list change the tile (show a name, hide a mark). A list whose click takes its tile away takes a double click
// as one click (setDoubleClickAsOneClick). Main thread only.

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Utils/Assert.hpp"

#include <gui/BackendRenderTarget.hpp>
#include <gui/Color.hpp>
#include <gui/Duration.hpp>
#include <gui/Global.hpp>
#include <gui/Signal.hpp>
#include <gui/Sprite.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class ListExtensionSide : std::uint32_t { BOTTOM = 0, RIGHT = 1 };

enum class ListSelectionType : std::uint32_t { NONE = 0, UNIQUE = 1, MULTIPLE = 2 };

template <class Data> class ListPictureTextWidget : public MyScrollablePanel {
public:
    struct Displayed {
        Data data;
        bool selected = false;
        bool highlighted = false;
        PictureText picText;
    };

    // nbItemPerExtensionSide: tiles per row (BOTTOM) or per column (RIGHT); 0 is a programming error.
    ListPictureTextWidget(ListExtensionSide alignmentSide, unsigned int nbItemPerExtensionSide,
                          ListSelectionType selectionType, const char* typeName, bool initRenderer)
        : MyScrollablePanel(typeName, initRenderer), m_extensionSide(alignmentSide), m_selectionType(selectionType),
          m_nbItemPerExtensionSide(nbItemPerExtensionSide) {
        QM_ASSERT(nbItemPerExtensionSide > 0);
        m_spriteArrow.setTexture(*GuiManager::get().getTextureTGUI(TextureGUIEnum::BACK_ARROW));
        m_spriteArrow.setSize({arrowLength, arrowHeight});
        setVerticalScrollbarPolicy(gui::Scrollbar::Policy::Never);
        setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);
        // The list's own renderer: the shared "MyScrollablePanel" section stays as it is.
        getRenderer()->setBackgroundColor({90, 90, 90, 255});
        onClick.connect([this](gui::Vector2f pos) { clicked(pos); });
        onDoubleClick.connect([this](gui::Vector2f pos) { doubleClicked(pos); });
    }

    gui::Signal onSelectionChanged{"onSelectionChanged"};
    gui::SignalTyped<std::uint64_t> onSelectIndex{"onSelectIndex"};

    gui::Signal& getSignal(gui::String signalName) override {
        if (signalName.equalIgnoreCase(onSelectionChanged.getName()))
            return onSelectionChanged;
        if (signalName.equalIgnoreCase(onSelectIndex.getName()))
            return onSelectIndex;
        return MyScrollablePanel::getSignal(signalName);
    }

    // Replaces every tile; a tile selected at an index stays selected when canKeepSelected holds for the
    // element now there.
    void resynchro(const std::vector<Displayed>& listDisplayed) {
        std::vector<std::pair<std::size_t, Data>> wasSelected;
        if (m_selectionType != ListSelectionType::NONE)
            for (std::size_t i = 0; i < m_listDisplayed.size(); ++i)
                if (m_listDisplayed[i].selected)
                    wasSelected.emplace_back(i, m_listDisplayed[i].data);
        m_listDisplayed.clear();
        m_listDisplayed.reserve(listDisplayed.size());
        std::size_t nextSelected = 0;
        for (std::size_t i = 0; i < listDisplayed.size(); ++i) {
            m_listDisplayed.push_back(listDisplayed[i]);
            Displayed& d = m_listDisplayed.back();
            d.selected = false;
            d.highlighted = false;
            while (nextSelected < wasSelected.size() && wasSelected[nextSelected].first < i)
                ++nextSelected;
            if (nextSelected < wasSelected.size() && wasSelected[nextSelected].first == i &&
                canKeepSelected(wasSelected[nextSelected].second, d.data)) {
                d.selected = true;
                onSelected(d);
            }
            d.picText.setBackgroundColor(m_bgColorItem);
        }
        updateSizeDisplayed();
    }

    // Unselects every tile, with onUnselected for each, and emits nothing.
    void deselectNoCallbacks() {
        for (Displayed& d : m_listDisplayed)
            if (d.selected) {
                d.selected = false;
                onUnselected(d);
            }
    }

    // Out of range: ignored. No hook, no signal.
    void removeDisplayed(std::size_t index) {
        if (index >= m_listDisplayed.size())
            return;
        m_listDisplayed.erase(m_listDisplayed.begin() + static_cast<std::ptrdiff_t>(index));
        updateSizeDisplayed();
    }

    // For a list whose owner removes the clicked tile on onSelectIndex: the second click of a double click is then
    // part of the first, not a click of its own on the tile moved into the removed one's place.
    void setDoubleClickAsOneClick(bool one) { m_doubleClickAsOneClick = one; }

    // Out of range: ignored.
    void setHighlighted(std::size_t index) {
        if (index < m_listDisplayed.size())
            m_listDisplayed[index].highlighted = true;
    }

    void unhighlight() {
        for (Displayed& d : m_listDisplayed)
            d.highlighted = false;
    }

    const std::vector<Displayed>& getListDisplayed() const { return m_listDisplayed; }

    void setInnerPadding(float innerPadding) {
        m_innerPadding = innerPadding;
        updateSizeDisplayed();
    }
    float getInnerPadding() const { return m_innerPadding; }

    // The tile side and the gap of the last layout.
    float getSizeItemRect() const { return m_sizeItemRect; }
    float getGap() const { return gap(); }

    // The tile under a position in content coordinates, if any.
    std::optional<std::size_t> indexAt(gui::Vector2f pos) const {
        const float step = m_sizeItemRect + gap();
        if (m_sizeItemRect <= 0 || step <= 0 || pos.x < 0 || pos.y < 0)
            return std::nullopt;
        const auto col = static_cast<std::size_t>(pos.x / step);
        const auto row = static_cast<std::size_t>(pos.y / step);
        const std::size_t across = m_extensionSide == ListExtensionSide::BOTTOM ? col : row;
        const std::size_t along = m_extensionSide == ListExtensionSide::BOTTOM ? row : col;
        if (across >= m_nbItemPerExtensionSide)
            return std::nullopt;
        const std::size_t index = across + along * m_nbItemPerExtensionSide;
        if (index >= m_listDisplayed.size())
            return std::nullopt;
        return index;
    }

    using gui::Widget::setSize;
    void setSize(const gui::Layout2d& size) override {
        gui::Panel::setSize(size);
        updateSizeDisplayed();
        MyScrollablePanel::setSize(size);
    }

    // The plain panel's inner size: never reduced by a scrollbar.
    gui::Vector2f getInnerSize() const override { return gui::Panel::getInnerSize(); }

    bool isMouseOnWidget(gui::Vector2f pos) const override {
        return gui::FloatRect(getPosition(), getSize()).contains(pos);
    }

    // Border colours every frame: selected, else the pulsing highlight, else the ordinary border.
    bool updateTime(gui::Duration elapsed) override {
        MyScrollablePanel::updateTime(elapsed);
        m_bufferTime += elapsed;
        const float t = m_bufferTime.asSeconds();
        const gui::Color& h = m_highlightedBorderColorItem;
        const gui::Color pulse(h.getRed(), h.getGreen(), h.getBlue(),
                               static_cast<std::uint8_t>(static_cast<float>(h.getAlpha()) * (std::cos(3 * t) + 1) / 2));
        for (Displayed& d : m_listDisplayed) {
            if (d.selected)
                d.picText.setBorderColor(m_selectedBorderColorItem);
            else if (d.highlighted)
                d.picText.setBorderColor(pulse);
            else
                d.picText.setBorderColor(m_borderColorItem);
        }
        return true;
    }

    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override {
        // The frame from the renderer (no children, scrollbars never shown).
        MyScrollablePanel::draw(target, states);

        gui::RenderStates content = states;
        content.transform.translate(getChildWidgetsOffset());
        const gui::Vector2f inner = getInnerSize();
        target.addClippingLayer(content, {0, 0, inner.x, inner.y});
        content.transform.translate({-static_cast<float>(m_horizontalScrollbar->getValue()),
                                     -static_cast<float>(m_verticalScrollbar->getValue())});
        for (const Displayed& d : m_listDisplayed)
            d.picText.draw(target, content);
        target.removeClippingLayer();

        gui::RenderStates inside = states;
        inside.transform.translate({m_bordersCached.getLeft(), m_bordersCached.getTop()});
        const float w = getSize().x - m_bordersCached.getLeft() - m_bordersCached.getRight();
        const float h = getSize().y - m_bordersCached.getTop() - m_bordersCached.getBottom();
        const float a = arrowHeight;
        auto arrow = [&](gui::Vector2f at, float degrees) {
            gui::RenderStates s = inside;
            s.transform.translate(at).rotate(degrees);
            target.drawSprite(s, m_spriteArrow);
        };
        auto moreAfter = [](const gui::ScrollbarChildWidget& bar) {
            return bar.getViewportSize() < bar.getMaximum() &&
                   bar.getValue() < bar.getMaximum() - bar.getViewportSize();
        };
        if (m_horizontalScrollbar->getValue() > 0)
            arrow({0, h / 2 - a / 2}, 0);
        if (moreAfter(*m_horizontalScrollbar))
            arrow({w, h / 2 + a / 2}, 180);
        if (m_verticalScrollbar->getValue() > 0)
            arrow({w / 2 + a / 2, 0}, 90);
        if (moreAfter(*m_verticalScrollbar))
            arrow({w / 2 - a / 2, h}, 270);
    }

protected:
    static constexpr float arrowLength = 30;
    static constexpr float arrowHeight = 15;

    // Whether a tile selected with lhs may stay selected when a refresh puts rhs at its index.
    virtual bool canKeepSelected(const Data& lhs, const Data& rhs) const = 0;
    // Whether two elements count as the same item for the double click.
    virtual bool isSameAs(const Data& lhs, const Data& rhs) const = 0;
    virtual void onSelected(Displayed&) {}
    virtual void onUnselected(Displayed&) {}

    float gap() const {
        const gui::Vector2f inner = getInnerSize();
        const float length = m_extensionSide == ListExtensionSide::BOTTOM ? inner.x : inner.y;
        return length * m_innerPadding;
    }

    void updateSizeDisplayed() {
        const float n = static_cast<float>(m_nbItemPerExtensionSide);
        const float g = gap();
        const gui::Vector2f inner = getInnerSize();
        const float length = m_extensionSide == ListExtensionSide::BOTTOM ? inner.x : inner.y;
        const float s = (length - length * m_innerPadding * (n - 1)) / n;
        m_sizeItemRect = s;
        const std::size_t count = m_listDisplayed.size();
        if (s > 0) {
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t across = i % m_nbItemPerExtensionSide;
                const std::size_t along = i / m_nbItemPerExtensionSide;
                const float c = static_cast<float>(m_extensionSide == ListExtensionSide::BOTTOM ? across : along);
                const float r = static_cast<float>(m_extensionSide == ListExtensionSide::BOTTOM ? along : across);
                PictureText& tile = m_listDisplayed[i].picText;
                tile.setSize({s, s});
                tile.setPosition({c * (s + g), r * (s + g)});
            }
        }
        gui::Vector2f contentSize;
        if (count > 0) {
            const float k = static_cast<float>(std::min<std::size_t>(m_nbItemPerExtensionSide, count));
            const float m = static_cast<float>((count + m_nbItemPerExtensionSide - 1) / m_nbItemPerExtensionSide);
            const float acrossLength = std::max(0.f, k * s + g * std::max(0.f, k - 1));
            const float alongLength = std::max(0.f, m * s + g * std::max(0.f, m - 1));
            contentSize = m_extensionSide == ListExtensionSide::BOTTOM ? gui::Vector2f(acrossLength, alongLength)
                                                                       : gui::Vector2f(alongLength, acrossLength);
        }
        setContentSize(contentSize);
    }

    ListExtensionSide m_extensionSide;
    ListSelectionType m_selectionType;
    gui::Sprite m_spriteArrow;
    unsigned int m_nbItemPerExtensionSide;
    float m_sizeItemRect = 0;
    gui::Color m_bgColorItem{180, 180, 180, 255};
    gui::Color m_borderColorItem{130, 130, 130, 255};
    gui::Color m_selectedBorderColorItem{0, 255, 0, 255};
    gui::Color m_highlightedBorderColorItem{255, 255, 0, 255};
    float m_innerPadding = 0.03f;
    std::vector<Displayed> m_listDisplayed;
    gui::Duration m_bufferTime;
    // The last two click positions at most: only the pair of a double click matters.
    std::vector<gui::Vector2f> m_listSavePosClick;
    bool m_doubleClickAsOneClick = false;

private:
    static bool samePlace(gui::Vector2f a, gui::Vector2f b) {
        return std::abs(a.x - b.x) <= clickTolerance && std::abs(a.y - b.y) <= clickTolerance;
    }

    void clicked(gui::Vector2f pos) {
        // A click released within the double-click time of the last one, at its place: the panel emits the double
        // click right after it.
        const bool secondOfDouble = m_sinceLastClick && *m_sinceLastClick <= gui::getDoubleClickTime() &&
                                    !m_listSavePosClick.empty() && samePlace(m_listSavePosClick.back(), pos);
        m_listSavePosClick.push_back(pos);
        if (m_listSavePosClick.size() > 2)
            m_listSavePosClick.erase(m_listSavePosClick.begin());
        if (m_selectionType == ListSelectionType::NONE || (m_doubleClickAsOneClick && secondOfDouble))
            return;
        const std::optional<std::size_t> index = indexAt(pos);
        if (!index)
            return;
        Displayed& d = m_listDisplayed[*index];
        if (m_selectionType == ListSelectionType::MULTIPLE) {
            d.selected = !d.selected;
            if (d.selected) {
                onSelectIndex.emit(this, static_cast<std::uint64_t>(*index));
                // A handler may have refreshed the list.
                if (*index < m_listDisplayed.size() && m_listDisplayed[*index].selected)
                    onSelected(m_listDisplayed[*index]);
            } else
                onUnselected(d);
        } else if (d.selected) {
            d.selected = false;
            onUnselected(d);
        } else {
            for (Displayed& other : m_listDisplayed)
                if (other.selected) {
                    other.selected = false;
                    onUnselected(other);
                }
            d.selected = true;
            onSelected(d);
            onSelectIndex.emit(this, static_cast<std::uint64_t>(*index));
        }
        onSelectionChanged.emit(this);
    }

    void doubleClicked(gui::Vector2f pos) {
        if (m_listSavePosClick.size() < 2)
            return;
        const gui::Vector2f first = m_listSavePosClick[m_listSavePosClick.size() - 2];
        m_listSavePosClick.clear();
        if (!samePlace(first, pos))
            return;
        if (m_selectionType == ListSelectionType::NONE)
            return;
        const std::optional<std::size_t> index = indexAt(pos);
        if (!index)
            return;
        if (m_selectionType == ListSelectionType::MULTIPLE) {
            const Data clickedData = m_listDisplayed[*index].data;
            for (Displayed& d : m_listDisplayed)
                if (!d.selected && isSameAs(d.data, clickedData)) {
                    d.selected = true;
                    onSelected(d);
                }
        }
        onSelectionChanged.emit(this);
    }
};
