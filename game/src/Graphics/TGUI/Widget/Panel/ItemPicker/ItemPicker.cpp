/*
 * Lets the user pick one stack from an inventory and, with choosingAmount set, how many of it to
 * take. loadItems turns the stacks into tiles; a click on one frames it, opens its encyclopedia
 * page and stores the stack in m_selection, from which callbackConfirm emits a copy. The
 * constructor and setInventory both end in loadItems, which drops the selection, so Confirm stays
 * disabled until a tile is clicked.
 */
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/TGUI/Widget/TileGrid.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Utils/Assert.hpp"

#include <gui/Label.hpp>
#include <gui/Slider.hpp>

#include <string>
#include <utility>

namespace {

constexpr unsigned int tilesPerRow = 6;

gui::Panel::Ptr themedPanel(const gui::Layout2d& size, const char* section) {
    auto panel = gui::Panel::create(size);
    panel->setRenderer(GuiManager::get().getTheme().getRenderer(section));
    return panel;
}

ComboButton::Ptr textButton(const gui::String& text, const gui::Layout& x) {
    auto button = ComboButton::create(text);
    button->setSize("26%", "96%");
    button->setOrigin(0.5f, 0.5f);
    button->setPosition(x, "50%");
    return button;
}

} // namespace

ItemPicker::ItemPicker(const gui::String& description, const Inventory& inventory, Settings settings,
                       const char* typeName, bool initRenderer)
    : gui::SubwidgetContainer(typeName, initRenderer), m_settings(settings) {
    auto descriptionBar = themedPanel({"65%", "9%"}, "PanelDark");
    descriptionBar->setPosition("35%", 0);
    auto descriptionLabel = makers::outlinedLabel(description);
    descriptionLabel->setSize("100%", "100%");
    descriptionLabel->setHorizontalAlignment(gui::HorizontalAlignment::Center);
    descriptionLabel->setVerticalAlignment(gui::VerticalAlignment::Center);
    descriptionBar->add(descriptionLabel, "label_description");
    m_container->add(descriptionBar);

    m_sp_big = MyScrollablePanel::create({"65%", "78%"});
    m_sp_big->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanelBorder"));
    m_sp_big->setPosition("35%", "10%");
    m_sp_big->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);

    m_panel_amount = themedPanel({"34%", "19%"}, "Panel");
    m_panel_amount->setVisible(false);

    // No close button: nothing here would close an embedded page.
    m_encyclopedia = Encyclopedia::create({}, false);
    // The amount panel takes the top 19 % of the left column, so the encyclopedia starts at 20 %
    // when an amount is asked for and fills the column otherwise.
    if (m_settings.choosingAmount) {
        m_encyclopedia->setSize("34%", "80%");
        m_encyclopedia->setPosition(0, "20%");
    } else {
        m_encyclopedia->setSize("34%", "100%");
        m_encyclopedia->setPosition(0, 0);
    }
    m_encyclopedia->setVisible(false);

    m_selector = Selector::create();
    m_selector->setVisible(false);

    m_panel_buttons = themedPanel({"65%", "10%"}, "Panel");
    m_panel_buttons->setPosition("35%", "90%");
    m_btn_cancel = textButton(tr("Cancel"), "58%");
    m_btn_confirm = textButton(tr("Confirm"), "86%");
    m_btn_confirm->setEnabled(false);
    m_panel_buttons->add(m_btn_cancel);
    m_panel_buttons->add(m_btn_confirm);

    m_container->add(m_sp_big);
    m_container->add(m_encyclopedia);
    m_container->add(m_panel_buttons);
    m_container->add(m_panel_amount);

    m_btn_cancel->onClick.connect([this] { callbackCancel(); });
    m_btn_confirm->onClick.connect([this] { callbackConfirm(); });

    // Must follow the creation of the widgets above: loadItems hides, disables or empties several
    // of them.
    m_inv = inventory;
    loadItems();
}

ItemPicker::Ptr ItemPicker::create(const gui::String& description, const Inventory& inventory, Settings settings) {
    return std::make_shared<ItemPicker>(description, inventory, settings);
}

gui::Widget::Ptr ItemPicker::clone() const {
    // A picker cannot be cloned: callers get null.
    return nullptr;
}

gui::Signal& ItemPicker::getSignal(gui::String signalName) {
    if (signalName == onCancel.getName())
        return onCancel;
    if (signalName == onConfirm.getName())
        return onConfirm;
    return gui::SubwidgetContainer::getSignal(std::move(signalName));
}

void ItemPicker::keyPressed(const gui::Event::KeyEvent& event) {
    // Cancelling may make the opener release the picker; this reference keeps it alive until the
    // function returns.
    const auto keepAlive = shared_from_this();
    if (event.code == sf::Keyboard::Escape && isFocused()) {
        callbackCancel();
        return;
    }
    gui::SubwidgetContainer::keyPressed(event);
}

void ItemPicker::setInventory(const Inventory& inventory) {
    m_inv = inventory;
    loadItems();
}

void ItemPicker::loadItems() {
    // The old selection may name a stack the new inventory lacks, so it goes together with the
    // frame, the page and the enabled Confirm button.
    m_selection.reset();
    m_encyclopedia->setVisible(false);
    m_selector->setVisible(false);
    m_btn_confirm->setEnabled(false);
    // This takes the selection frame out along with the tiles; m_selector still owns it, and it is
    // added again at the end.
    m_sp_big->removeAllWidgets();

    // Six tiles and seven gaps fill the width exactly: at a width of 500 the gap is 20 and the
    // side is (500 - 140) / 6 = 60. Both are bound layouts, so they follow a resize.
    const gui::Layout gap = gui::bindWidth(m_sp_big) * 0.04f;
    const gui::Layout side =
        (gui::bindWidth(m_sp_big) - gap * static_cast<float>(tilesPerRow + 1)) / static_cast<float>(tilesPerRow);
    const std::vector<ItemStack> stacks = m_inv.getItemsWithoutConstraint();
    for (std::size_t i = 0; i < stacks.size(); ++i) {
        auto tile = PictureTextWidget::create(PictureText::fromItemStack(stacks[i], false));
        tile->setOrigin(0.5f, 0.5f);
        tile->setSize({side, side});
        makers::placeInGrid(*tile, i, tilesPerRow, gap, gap, gap);
        // The grid holds the tile and the tile its handler: the tile is held weakly.
        tile->onClick.connect([this, stack = stacks[i], weakTile = std::weak_ptr<PictureTextWidget>(tile)] {
            const auto clicked = weakTile.lock();
            if (!clicked)
                return;
            m_selector->setVisible(true);
            m_selector->select(clicked);
            callbackSelect(stack);
        });
        m_sp_big->add(tile);
    }
    // Last, so that the frame is drawn above the tiles.
    m_sp_big->add(m_selector);
}

void ItemPicker::callbackSelect(const ItemStack& stack) {
    m_btn_confirm->setEnabled(true);
    m_encyclopedia->setVisible(true);
    m_encyclopedia->loadRoute(Encyclopedia::getRouteFor(stack.getIT()));
    if (m_settings.choosingAmount)
        buildAmountPanel(stack.getNb());
    // Stored after the amount panel is built: when an amount is asked for, a selection implies
    // that the slider exists, which callbackConfirm relies on.
    m_selection = stack;
}

void ItemPicker::buildAmountPanel(std::uint32_t count) {
    m_panel_amount->setVisible(true);
    // Each click builds the controls anew, because the slider's upper end is the count of the
    // clicked stack.
    m_panel_amount->removeAllWidgets();

    // The panel holds the value label; the slider's handler finds it there.
    makers::SliderStepper stepper =
        makers::sliderStepper(1.f, static_cast<float>(count), "50%", [this](std::uint64_t v) {
            // The label is added to the panel only after the slider's value has been set, so the
            // lookup may find nothing on an early call. The label starts at "1", which matches
            // that first value.
            if (const auto label = m_panel_amount->get<gui::Label>("value"))
                label->setText(std::to_string(v));
        });
    const gui::Slider::Ptr& slider = stepper.slider;
    slider->setSize("80%", "30%");
    slider->setPosition("10%", "60%");
    slider->setValue(1);

    const ComboButton::Ptr& minus = stepper.less;
    minus->setOrigin(0.5f, 0.f);
    minus->setPosition("35%", 0);
    const ComboButton::Ptr& plus = stepper.more;
    plus->setOrigin(0.5f, 0.f);
    plus->setPosition("65%", 0);

    auto value = makers::outlinedLabel("1");
    value->setAutoSize(true);
    value->setOrigin(0.5f, 0.5f);
    value->setHorizontalAlignment(gui::HorizontalAlignment::Center);
    // Level with the middle of the minus button: if that starts at 0 and is 40 high, the number is
    // centred at 20.
    value->setPosition({"50%", gui::bindTop(minus) + gui::bindHeight(minus) / 2.f});

    m_panel_amount->add(minus, "btnLess");
    m_panel_amount->add(value, "value");
    m_panel_amount->add(plus, "btnMore");
    m_panel_amount->add(slider, "slider");
}

void ItemPicker::callbackConfirm() {
    if (!m_selection)
        return;
    // A copy, so that the amount taken does not change the stored selection. From a stack of 64
    // with the slider at 10, the emitted stack holds 10; without choosingAmount it holds all 64.
    ItemStack chosen = *m_selection;
    if (m_settings.choosingAmount) {
        const auto slider = m_panel_amount->get<gui::Slider>("slider");
        QM_ASSERT(slider && "slider");
        chosen.setNb(static_cast<std::uint32_t>(slider->getValue()));
    }
    onConfirm.emit(this, chosen);
}

void ItemPicker::callbackCancel() {
    onCancel.emit(this);
}
