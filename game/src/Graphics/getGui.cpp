/*
 * Builds the widget group that shows a recipe: its inputs, the duration of one craft, its outputs
 * and, for some recipes, the consumed energy or the item to improve. Each getGUI creates a group,
 * hands it to a Stacker and adds the elements in display order. An element's top is bound to the
 * bottom of the one added before it, so the order of calls is the order on screen. The closing
 * call then fits the group's height to the stack. Padding and tile sides are bound to the group's
 * width and follow it when it changes.
 */
#include "Graphics/getGui.hpp"

#include "Core/LanguageManager.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/UPS.hpp"

#include <gui/Label.hpp>
#include <gui/ProgressBar.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Stacks elements from the top of the group, one padding apart, and closes the group below the last.
class Stacker {
public:
    explicit Stacker(const std::shared_ptr<gui::Group>& group)
        : m_group(group), m_padding(gui::bindWidth(group) * 0.04f) {}

    const gui::Layout& padding() const { return m_padding; }

    // Read it before add(): afterwards m_last is the new widget, whose top would then be bound to
    // its own bottom.
    gui::Layout nextTop() const { return m_last ? gui::bindBottom(m_last) + m_padding : m_padding; }

    void add(const gui::Widget::Ptr& widget, const gui::String& name = "") {
        m_group->add(widget, name);
        m_last = widget;
    }

    // Inputs or outputs in one centred band; nothing at all for an empty inventory.
    void layoutVisuStack(const std::string& prefix, const Inventory& inventory) {
        const std::vector<ItemStack> items = inventory.getItemsWithoutConstraint();
        // Leaving before add() keeps m_last, so the next element takes this place without a gap,
        // and the group has no child of this name.
        if (items.empty())
            return;
        auto groupItem = gui::Group::create({"100%", "100%"});
        groupItem->setPosition(0, nextTop());
        const auto n = static_cast<float>(items.size());
        // Below three stacks, tiles keep the side they would have in a row of three.
        const float nbDiv = std::max(3.f, n);
        // With four stacks and a width of 1000, the padding is 40 and l = (1000 - 5 * 40) / 4 =
        // 200.
        const gui::Layout l = (gui::bindWidth(groupItem) - m_padding * (n + 1)) / nbDiv;
        groupItem->setSize("100%", l);
        // Half the band, outer paddings included, is taken from the middle, then the first padding
        // is skipped. For the four tiles of 200: 500 - (40 + 240 * 4) / 2 + 40 = 40, so they start
        // at 40, 280, 520 and 760, and the last ends at 960.
        const gui::Layout bandLeft = gui::Layout("50%") - (m_padding + (l + m_padding) * n) / 2 + m_padding;
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto tile = PictureTextWidget::create(PictureText::fromItemStack(items[i], false));
            tile->setSize(l, l);
            tile->setPosition(bandLeft + (l + m_padding) * static_cast<float>(i), 0);
            groupItem->add(tile, gui::String(prefix + std::to_string(i)));
        }
        // Named "inputs" or "outputs".
        add(groupItem, gui::String(prefix + "s"));
    }

    // Always full: it shows the duration of one craft at speed factor 1, not a live progress.
    void addDurationBar(unsigned int nbFrame) {
        auto bar = gui::ProgressBar::create();
        bar->setRenderer(GuiManager::get().getTheme().getRenderer("ProgressBar"));
        bar->setOrigin(0.5f, 0.f);
        bar->setPosition("50%", nextTop());
        bar->setSize("90%", 40);
        bar->setValue(bar->getMaximum());
        bar->setText(gui::String(timeToStringAll(nbFrameToTime(nbFrame))));
        add(bar, "barDuration");
    }

    // Must follow the last add(): the height is bound to the widget that is last at this moment.
    // An empty stack is one padding high.
    void close() { m_group->setSize("100%", m_last ? gui::bindBottom(m_last) + m_padding : m_padding); }

private:
    std::shared_ptr<gui::Group> m_group;
    gui::Layout m_padding;
    gui::Widget::Ptr m_last;
};

} // namespace

std::shared_ptr<gui::Group> getGUI(std::shared_ptr<const Recipe> recipe) {
    auto group = gui::Group::create({"100%", "100%"});
    Stacker stack(group);
    stack.layoutVisuStack("input", recipe->getInputs());
    stack.addDurationBar(recipe->getNbFrame(1.f));
    stack.layoutVisuStack("output", recipe->getOutputs());
    stack.close();
    return group;
}

std::shared_ptr<gui::Group> getGUI(std::shared_ptr<const FurnaceRecipe> recipe) {
    auto group = gui::Group::create({"100%", "100%"});
    Stacker stack(group);
    stack.layoutVisuStack("input", recipe->getInputs());
    stack.addDurationBar(recipe->getNbFrame(1.f));
    auto energy = gui::Label::create(gui::String(tr("Energy: ") + std::to_string(recipe->getConsumedEnergy())));
    energy->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    energy->setAutoSize(true);
    energy->setOrigin(0.5f, 0.f);
    energy->setPosition("50%", stack.nextTop());
    stack.add(energy, "labelEnergy");
    stack.layoutVisuStack("output", recipe->getOutputs());
    stack.close();
    return group;
}

std::shared_ptr<gui::Group> getGUI(std::shared_ptr<const QualityRecipe> recipe) {
    auto group = gui::Group::create({"100%", "100%"});
    Stacker stack(group);
    auto itToImprove =
        PictureTextWidget::create(PictureText::fromItemTypeMetaData(ItemTypeMetaData(recipe->getItToImprove())));
    itToImprove->setOrigin(0.5f, 0.f);
    // The height is bound to the widget's own width, which keeps the tile square.
    itToImprove->setSize("30%", gui::bindWidth(itToImprove));
    itToImprove->setPosition("50%", stack.nextTop());
    stack.add(itToImprove, "itToImprove");
    stack.layoutVisuStack("input", recipe->getInputs());
    stack.addDurationBar(recipe->getNbFrame(1.f));
    stack.close();
    return group;
}
