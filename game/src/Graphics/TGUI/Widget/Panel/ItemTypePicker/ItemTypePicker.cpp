/*
 * Lists the item categories as foldable rows and emits onSelect with the item type whose tile is
 * clicked. The category groups form a chain: a group starts at the bottom of the one before it,
 * and the picker's height is bound to the last, so unfolding a category pushes the later ones down
 * and lengthens the picker. m_lastWidget is the end of that chain.
 */
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/TGUI/Widget/TileGrid.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Assert.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <cmath>

namespace {

const char32_t* const arrowFolded = U"\u2192";
const char32_t* const arrowUnfolded = U"\u2193";

} // namespace

ItemTypePicker::ItemTypePicker(unsigned int btnPerRow, const char* typeName, bool initRenderer)
    : gui::Group(typeName, initRenderer) {
    QM_ASSERT(btnPerRow >= 1);
    for (const auto& [id, category] : DataLoader::getCategories())
        addCategory(category, btnPerRow);
    // Without any category the picker has nothing to show and no height.
    gui::Group::setSize({100, m_lastWidget ? gui::bindBottom(m_lastWidget) : gui::Layout(0)});
}

ItemTypePicker::Ptr ItemTypePicker::create(unsigned int btnPerRow) {
    return std::make_shared<ItemTypePicker>(btnPerRow);
}

void ItemTypePicker::setSize(const gui::Layout2d& size) {
    // Only the width is taken from the caller; the height keeps following the categories. A size
    // of 100 % by 100 % therefore still lets an enclosing scroll area see the full length.
    gui::Group::setSize({size.x, m_lastWidget ? gui::bindBottom(m_lastWidget) : gui::Layout(0)});
}

gui::Signal& ItemTypePicker::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onSelect.getName()))
        return onSelect;
    return gui::Group::getSignal(signalName);
}

void ItemTypePicker::addCategory(const std::shared_ptr<const CategorieType>& category, unsigned int btnPerRow) {
    gui::Theme& theme = GuiManager::get().getTheme();
    auto group = gui::Group::create({"100%", "100%"});

    auto row = gui::Panel::create({"100%", static_cast<float>(3 * gui::getGlobalTextSize())});
    row->setRenderer(theme.getRenderer("PanelRound"));
    auto arrow = gui::Label::create(arrowFolded);
    arrow->setOrigin(0.f, 0.5f);
    arrow->setPosition({"2%", "50%"});
    row->add(arrow, "labelArrow");
    auto name = gui::Label::create(tr(category->getId()));
    name->setRenderer(theme.getRenderer("LabelOutline"));
    name->setOrigin(0.5f, 0.5f);
    name->setPosition({"50%", "50%"});
    row->add(name, "labelCategory");

    // The row holds its own handler, and the group holds the row: both are held weakly here.
    row->onClick.connect([this, btnPerRow, arrow, category, weakGroup = std::weak_ptr<gui::Group>(group),
                          weakRow = std::weak_ptr<gui::Panel>(row)] {
        const auto row = weakRow.lock();
        const auto group = weakGroup.lock();
        if (!row || !group)
            return;
        // The row's user data is the fold state: it holds the tile group while unfolded and is
        // empty while folded.
        if (row->hasUserData()) {
            group->remove(row->getUserData<std::shared_ptr<gui::Group>>());
            group->setSize({"100%", gui::bindBottom(row)});
            // Marks the row as folded and drops the last reference the row keeps to the tiles;
            // they are built again on the next unfolding.
            row->setUserData({});
            arrow->setText(arrowFolded);
            return;
        }
        arrow->setText(arrowUnfolded);
        const auto& types = category->getChildrenItems();
        auto items = gui::Group::create({"100%", "100%"});
        row->setUserData(items);
        // With 4 tiles per row and a width of 400, the gap is 8 and the side is (400 - 40) / 4 =
        // 90.
        const gui::Layout gap = gui::bindWidth(items) * 0.02f;
        const gui::Layout side =
            (gui::bindWidth(items) - gap * static_cast<float>(btnPerRow + 1)) / static_cast<float>(btnPerRow);
        // A started row counts as a full one: 10 types at 4 per row need 3 rows, which with the
        // sizes above makes 8 + 98 * 3 = 302 high.
        const float rows = std::ceil(static_cast<float>(types.size()) / static_cast<float>(btnPerRow));
        items->setPosition({0, gui::bindBottom(row)});
        items->setSize({"100%", gap + (side + gap) * rows});
        for (std::size_t i = 0; i < types.size(); ++i) {
            auto tile = PictureTextWidget::create(PictureText::fromItemTypeName(types[i]));
            tile->setSize({side, side});
            makers::placeInGrid(*tile, i, btnPerRow, gap, gap, gap);
            tile->onClick.connect([this, type = types[i]] { onSelect.emit(this, type); });
            items->add(tile, types[i]->getTypeEnum());
        }
        group->setSize({"100%", gui::bindBottom(items)});
        group->add(items, "gridItemTypes");
    });

    group->add(row, "rowCategory");
    group->setSize({"100%", gui::bindBottom(row)});
    group->setPosition({0, m_lastWidget ? gui::bindBottom(m_lastWidget) : gui::Layout(0)});
    add(group, category->getId());
    // The next category is placed below this one, and after the last category the picker's height
    // is bound to it.
    m_lastWidget = group;
}
