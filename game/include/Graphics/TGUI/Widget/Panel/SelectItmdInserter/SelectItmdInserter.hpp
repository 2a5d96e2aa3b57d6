#pragma once

// Provisional: replaced by the inserter filter chooser.
// One button per candidate item, then one for every item. "onSelect" carries the chosen item, empty for every
// item; "onClose" comes from the close button and from Escape. The owner removes the window.

#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <gui/Signal.hpp>

#include <optional>
#include <vector>

class SelectItmdInserter : public TitledPanel {
public:
    using Ptr = std::shared_ptr<SelectItmdInserter>;

    explicit SelectItmdInserter(const std::vector<ItemTypeMetaData>& candidates);
    static Ptr create(const std::vector<ItemTypeMetaData>& candidates);

    const std::vector<ItemTypeMetaData>& getCandidates() const { return m_candidates; }
    // The candidates' buttons in order, then the every-item button.
    const std::vector<ComboButton::Ptr>& getButtons() const { return m_buttons; }
    gui::Signal& getSignal(gui::String signalName) override;

    gui::SignalTyped<std::optional<ItemTypeMetaData>> onSelect{"onSelect"};

private:
    std::vector<ItemTypeMetaData> m_candidates;
    std::vector<ComboButton::Ptr> m_buttons;
};
