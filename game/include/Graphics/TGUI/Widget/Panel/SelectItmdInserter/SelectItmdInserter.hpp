#pragma once

// Asks which item an inserter lets through. The scroll area holds the "All" tile (every item), then one tile
// per candidate in the given order (duplicates kept), six square tiles a row with equal gaps across and down;
// under them "More", which adds one item type picker of the whole catalogue below everything (once), and the
// item creator button, which opens an item creator on a layer of its own for an item with metadata. The scroll
// area names "btnMore", the picker "itemTypePicker" and "btnItemCreator".
//
// onSelect carries the choice, again at every click for as long as the chooser is open: an empty optional for
// "All", a candidate unchanged, a picked item type with empty metadata, or a composed item without its count.
// onClose comes from the close button and Escape. The chooser sends nothing and never removes itself: the
// opener sizes, places and layers it and removes its layer in both handlers. An item creator it opened is its
// child (WindowScope): it goes when it is cancelled, right after the emission of its confirmed item, or with the
// chooser. Main thread only.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/ItemTypeMetaData.hpp"

class WindowScope;

#include <gui/Signal.hpp>

#include <memory>
#include <optional>
#include <vector>

class SelectItmdInserter : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<SelectItmdInserter>;

    explicit SelectItmdInserter(const std::vector<ItemTypeMetaData>& candidates,
                                const char* typeName = "SelectItmdInserter", bool initRenderer = true);
    ~SelectItmdInserter() override;
    static Ptr create(const std::vector<ItemTypeMetaData>& candidates);

    // The list as given, for the opener's tests.
    const std::vector<ItemTypeMetaData>& getCandidates() const { return m_candidates; }
    // The "All" tile, then the candidates' tiles in slot order.
    const std::vector<PictureTextWidget::Ptr>& getTiles() const { return m_tiles; }
    gui::Signal& getSignal(gui::String signalName) override;

    gui::SignalTyped<std::optional<ItemTypeMetaData>> onSelect{"onSelect"};

private:
    void openCreator();
    void select(const std::optional<ItemTypeMetaData>& choice);

    std::vector<ItemTypeMetaData> m_candidates;
    std::vector<PictureTextWidget::Ptr> m_tiles;
    std::unique_ptr<WindowScope> m_scope;
};
