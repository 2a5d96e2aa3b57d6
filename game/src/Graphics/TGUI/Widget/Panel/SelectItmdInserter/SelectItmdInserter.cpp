#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/TileGrid.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/ItemType.hpp"

#include <gui/Global.hpp>

#include <memory>

namespace {

constexpr unsigned int btnPerRow = 6;

} // namespace

SelectItmdInserter::SelectItmdInserter(const std::vector<ItemTypeMetaData>& candidates, const char* typeName,
                                       bool initRenderer)
    : TitleScrollPanel(tr("Select item type"), typeName, initRenderer), m_candidates(candidates) {
    const gui::Layout& m = m_margin;
    const gui::Layout btnX =
        (gui::Layout("100%") - m * static_cast<float>(btnPerRow + 1)) / static_cast<float>(btnPerRow);

    PictureText all;
    all.addPicture(0, "", *GuiManager::get().getTextureTGUI(TextureGUIEnum::ALL_ITMD), PictureText::POS_CENTER, {1, 1},
                   true, 1);
    gui::Text allText;
    allText.setString(tr("All"));
    all.addText(1, "", allText, PictureText::POS_CENTER, std::nullopt);
    m_tiles.push_back(PictureTextWidget::create(all));
    for (const ItemTypeMetaData& candidate : m_candidates)
        m_tiles.push_back(PictureTextWidget::create(PictureText::fromItemTypeMetaDataWithName(candidate)));

    // Rows are as far apart as columns: the pitch down is the pitch across, the "All" tile's width and its
    // left margin. The margin itself, in a y layout, would be a share of the area's height.
    const PictureTextWidget& first = *m_tiles.front();
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        const PictureTextWidget::Ptr& tile = m_tiles[i];
        tile->setSize({btnX, gui::bindWidth(*tile)});
        makers::placeInGrid(*tile, i, btnPerRow, m, m, gui::bindLeft(first));
        m_sp->add(tile, "");
    }
    m_tiles.front()->onClick.connect([this] { select(std::nullopt); });
    for (std::size_t i = 0; i < m_candidates.size(); ++i)
        m_tiles[i + 1]->onClick.connect([this, candidate = m_candidates[i]] { select(candidate); });
    const PictureTextWidget::Ptr& lastWidget = m_tiles.back();

    auto moreBtn = ComboButton::create(gui::String(tr("More")));
    moreBtn->setSize({"30%", static_cast<float>(2 * gui::getGlobalTextSize())});
    moreBtn->setOrigin(0.5f, 0.f);
    moreBtn->setPosition({"50%", gui::bindBottom(lastWidget) + m});
    m_sp->add(moreBtn, "btnMore");
    // The button runs its own handler, and the picker is the chooser's child: both reach the chooser freely.
    moreBtn->onClick.connect([this, more = moreBtn.get()] {
        more->setEnabled(false);
        auto picker = ItemTypePicker::create(btnPerRow);
        picker->setSize({"100%", "100%"});
        picker->setPosition({0, gui::bindBottom(*more) + m_margin});
        picker->onSelect.connect(
            [this](const std::shared_ptr<const ItemType>& type) { select(ItemTypeMetaData(type)); });
        m_sp->add(picker, "itemTypePicker");
    });

    auto itemBtn = ComboButton::create(false, TextureGUIEnum::EDIT_ITEM, 0.07f, {0.f, 0.f});
    itemBtn->setSize({gui::bindHeight(*itemBtn), static_cast<float>(3 * gui::getGlobalTextSize())});
    itemBtn->setOrigin(0.f, 0.5f);
    itemBtn->setPosition({gui::bindRight(moreBtn) + m, gui::bindTop(moreBtn) + gui::bindHeight(moreBtn) * 0.5f});
    itemBtn->onClick.connect([this] { openCreator(); });
    m_sp->add(itemBtn, "btnItemCreator");
}

SelectItmdInserter::~SelectItmdInserter() = default;

SelectItmdInserter::Ptr SelectItmdInserter::create(const std::vector<ItemTypeMetaData>& candidates) {
    return std::make_shared<SelectItmdInserter>(candidates);
}

void SelectItmdInserter::select(const std::optional<ItemTypeMetaData>& choice) {
    // The opener may release the chooser in its handler: it lives until the emission ends.
    const Ptr keep = cast<SelectItmdInserter>();
    onSelect.emit(this, choice);
}

gui::Signal& SelectItmdInserter::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onSelect.getName()))
        return onSelect;
    return TitleScrollPanel::getSignal(signalName);
}

void SelectItmdInserter::openCreator() {
    auto creator = ItemCreator::create();
    // A child of the chooser: it closes with it, and after the emission of its item.
    creator->onConfirm.connect([this](const ItemStack& stack) { select(stack.getITMD()); });
    // Made with the first child: the constructor cannot share the chooser yet.
    if (!m_scope)
        m_scope = std::make_unique<WindowScope>(cast<SelectItmdInserter>(), onClose);
    m_scope->open(creator, WindowKind::ItemPicker);
}
