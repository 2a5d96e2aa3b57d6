/*
 * Declares a drop-down selector, its renderer and its selection signal. Items and their ids sit in
 * two vectors matched by position, and an integer index marks the selected one. The open list is a
 * separate widget held by the box, and its pointer doubles as the open or closed state. The signal
 * carries index, text and id together, and each handler receives the part that its parameters
 * accept.
 */
#pragma once

#include "gui/Text.hpp"
#include "gui/Widget.hpp"

namespace gui {
// Built-in look: box (245, 245, 245) with text (60, 60, 60), default text (160, 160, 160), arrow
// (60, 60, 60), one-pixel borders (60, 60, 60); in the list the highlighted item on (0, 110, 200).
class ComboBoxRenderer : public WidgetRenderer {
public:
    void setBackgroundColor(Color c) { setProperty("BackgroundColor", c); }
    Color getBackgroundColor() const { return getColor("BackgroundColor", {245, 245, 245}); }
    void setTextColor(Color c) { setProperty("TextColor", c); }
    Color getTextColor() const { return getColor("TextColor", {60, 60, 60}); }
    void setDefaultTextColor(Color c) { setProperty("DefaultTextColor", c); }
    Color getDefaultTextColor() const { return getColor("DefaultTextColor", {160, 160, 160}); }
    void setArrowColor(Color c) { setProperty("ArrowColor", c); }
    Color getArrowColor() const { return getColor("ArrowColor", {60, 60, 60}); }
    void setBorderColor(Color c) { setProperty("BorderColor", c); }
    Color getBorderColor() const { return getColor("BorderColor", {60, 60, 60}); }
    void setBorders(const Borders& b) { setProperty("Borders", b); }
    Borders getBorders() const { return getOutline("Borders", Borders(1)); }
    void setPadding(const Padding& p) { setProperty("Padding", p); }
    Padding getPadding() const { return getOutline("Padding", Padding(4, 0)); }
    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<ComboBoxRenderer>(*this); }
};

// The selection signal of a combo box: a handler takes the bound arguments and then nothing,
// (const String& item), (const String& item, const String& id) or (int index).
class SignalItem : public Signal {
public:
    using Signal::Signal;

    // Everything a handler may ask for, passed through the untyped signal machinery as one
    // pointer.
    struct Value {
        int index;
        String item;
        String id;
    };

    // Picks the first form the handler accepts, with bound arguments in front: text and id, text
    // alone, index, then the plain Signal form. For example, connect(f, 5) with f(int, const
    // String&) fails the first test, which would need two strings, passes the second, and is later
    // called as f(5, item).
    template <typename Func, typename... Args> std::uint64_t connect(Func&& handler, Args&&... args) {
        using F = std::decay_t<Func>;
        // Tested with lvalues because the handler and its bound arguments are stored in the lambda
        // and reused at each emission. A parameter such as String&& for a bound argument therefore
        // does not match.
        if constexpr (std::is_invocable_v<F&, std::decay_t<Args>&..., const String&, const String&>)
            return addHandler(
                [f = std::forward<Func>(handler), ... a = std::forward<Args>(args)](const void* v) mutable {
                    // The pointer has lost its type, so this cast holds only for a pointer that
                    // came from emit below. Sending anything else through emitValue on this signal
                    // would make the handler read wrong memory.
                    const auto* value = static_cast<const Value*>(v);
                    std::invoke(f, a..., value->item, value->id);
                },
                true);
        else if constexpr (std::is_invocable_v<F&, std::decay_t<Args>&..., const String&>)
            return addHandler([f = std::forward<Func>(handler), ... a = std::forward<Args>(args)](
                                  const void* v) mutable { std::invoke(f, a..., static_cast<const Value*>(v)->item); },
                              true);
        else if constexpr (std::is_invocable_v<F&, std::decay_t<Args>&..., int>)
            return addHandler([f = std::forward<Func>(handler), ... a = std::forward<Args>(args)](
                                  const void* v) mutable { std::invoke(f, a..., static_cast<const Value*>(v)->index); },
                              true);
        else
            return Signal::connect(std::forward<Func>(handler), std::forward<Args>(args)...);
    }

    bool emit(const Widget* source, int index, const String& item, const String& id) {
        // The strings are copied, so a handler that empties or changes the item list does not
        // invalidate the text it was given. The value ends with this call, so a handler that needs
        // the text later must copy it.
        const Value value{index, item, id};
        return emitValue(source, &value);
    }
};

// A closed box showing the selected item; a press opens the list of items in the GUI's overlay.
class ComboBox : public Widget {
public:
    using Ptr = std::shared_ptr<ComboBox>;
    using ConstPtr = std::shared_ptr<const ComboBox>;

    ComboBox(const char* typeName = "ComboBox", bool initRenderer = true);
    ~ComboBox() override;
    static Ptr create();
    Widget::Ptr clone() const override { return std::make_shared<ComboBox>(*this); }

    ComboBoxRenderer* getSharedRenderer() override;
    const ComboBoxRenderer* getSharedRenderer() const override;
    ComboBoxRenderer* getRenderer() override;

    // The id is optional. An item added without one has the empty string as its id, so ids need
    // not be unique.
    std::size_t addItem(const String& item, const String& id = "");
    void removeAllItems();
    const std::vector<String>& getItems() const { return m_items; }
    const std::vector<String>& getItemIds() const { return m_ids; }
    std::size_t getItemCount() const { return m_items.size(); }
    // An unknown text, id or index leaves no item selected and returns false.
    bool setSelectedItem(const String& item);
    bool setSelectedItemById(const String& id);
    bool setSelectedItemByIndex(std::size_t index);
    void deselectItem();
    String getSelectedItem() const;
    String getSelectedItemId() const;
    // Signed, unlike the index that setSelectedItemByIndex takes: check for -1 before using the
    // result as a position in getItems().
    int getSelectedItemIndex() const { return m_selected; }
    // 0: all.
    void setItemsToDisplay(std::size_t count) { m_itemsToDisplay = count; }
    std::size_t getItemsToDisplay() const { return m_itemsToDisplay; }
    void setDefaultText(const String& text) { m_defaultText = text; }
    const String& getDefaultText() const { return m_defaultText; }
    // 0: fits the height.
    void setTextSize(unsigned int size) { m_textSizeCached = size; }
    unsigned int getTextSize() const;
    bool isListOpen() const { return m_list != nullptr; }

    bool leftMousePressed(Vector2f pos) override;
    void keyPressed(const Event::KeyEvent& event) override;
    bool canHandleKeyPress(const Event::KeyEvent& event) override;
    Signal& getSignal(String signalName) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    SignalItem onItemSelect{"ItemSelected"};

protected:
    void rendererChanged(const String& property) override;
    void select(int index);
    void openList();
    void closeList();
    Text makeText(const String& s) const;

    // Position ties this to m_ids: the item at index 2 has its id at index 2. Adding, removing or
    // reordering must touch both, or later items report the wrong id.
    std::vector<String> m_items;
    std::vector<String> m_ids;
    // -1 means no selection, otherwise an index into m_items. With three items the valid values
    // are -1 to 2, and removing items must leave it within that range.
    int m_selected = -1;
    std::size_t m_itemsToDisplay = 0;
    String m_defaultText;
    // Non-null is what isListOpen reports as open, so whatever takes the list away must also reset
    // this pointer.
    Widget::Ptr m_list;
    // This and the padding below start at the values the renderer's getters fall back to, so
    // layout agrees with the renderer before any property is set.
    Borders m_bordersCached{1};
    Padding m_paddingCached{4, 0};

private:
    // Gives that class access to protected members such as select and closeList, which stay out of
    // reach for other callers.
    friend class ComboBoxList;
};
} // namespace gui
