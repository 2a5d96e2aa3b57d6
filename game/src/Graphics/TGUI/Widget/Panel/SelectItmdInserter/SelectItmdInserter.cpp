// Provisional: replaced by the inserter filter chooser.
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"

#include "Core/LanguageManager.hpp"
#include "Item/ItemType.hpp"

SelectItmdInserter::SelectItmdInserter(const std::vector<ItemTypeMetaData>& candidates)
    : TitledPanel("SelectItmdInserter", tr("Select an item")), m_candidates(candidates) {
    const auto addButton = [this](const ComboButton::Ptr& button, std::optional<ItemTypeMetaData> choice) {
        const float row = static_cast<float>(m_buttons.size());
        button->setOrigin(0.5f, 0.f);
        button->setSize({"60%", "8%"});
        button->setPosition({"50%", gui::Layout("12%") + gui::Layout("10%") * row});
        button->onClick.connect([this, choice = std::move(choice)] { onSelect.emit(this, choice); });
        add(button, "");
        m_buttons.push_back(button);
    };
    for (const ItemTypeMetaData& candidate : m_candidates)
        addButton(ComboButton::create(gui::String(tr(candidate.getIT()->getTypeEnum()))), candidate);
    addButton(ComboButton::create(gui::String(tr("All")), TextureGUIEnum::ALL_ITMD, 0.1f, {0.f, 0.f}), std::nullopt);
}

SelectItmdInserter::Ptr SelectItmdInserter::create(const std::vector<ItemTypeMetaData>& candidates) {
    return std::make_shared<SelectItmdInserter>(candidates);
}

gui::Signal& SelectItmdInserter::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onSelect.getName()))
        return onSelect;
    return TitledPanel::getSignal(signalName);
}
