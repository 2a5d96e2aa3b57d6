// The item type page and the item stack page: their title and picture.
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"

#include <gui/Label.hpp>

namespace {

// The item's translated name at the top, centred.
gui::Widget::Ptr addTitle(MyScrollablePanel& panel, const ItemType& it) {
    auto labelItem = gui::Label::create(gui::String(tr(it.getTypeEnum())));
    labelItem->setRenderer(GuiManager::get().getTheme().getRenderer("LabelBlack"));
    labelItem->setOrigin(0.5f, 0.f);
    labelItem->setPosition("50%", "2%");
    panel.add(labelItem);
    return labelItem;
}

// A square 35 % of the page's width, centred under the title; not clickable.
gui::Widget::Ptr addPicture(MyScrollablePanel& panel, const ItemStack& is, const gui::Widget::Ptr& lastWidget) {
    auto pic = PictureTextWidget::create(PictureText::fromItemStack(is, false));
    pic->setOrigin(0.5f, 0.f);
    pic->setSize("35%", gui::bindWidth(pic));
    pic->setPosition("50%", gui::bindBottom(lastWidget) + gui::Layout("2%"));
    panel.add(pic);
    return pic;
}

} // namespace

void Encyclopedia::loadItemType(std::shared_ptr<const ItemType> it) {
    m_panel->removeAllWidgets();
    gui::Widget::Ptr lastWidget = addTitle(*m_panel, *it);
    // The picture counts a full stack of the plain item.
    lastWidget = addPicture(*m_panel, ItemStack(it, it->getMaxStack()), lastWidget);
}

void Encyclopedia::loadItemStack(const ItemStack& is) {
    m_panel->removeAllWidgets();
    gui::Widget::Ptr lastWidget = addTitle(*m_panel, *is.getIT());
    lastWidget = addPicture(*m_panel, is, lastWidget);
}
