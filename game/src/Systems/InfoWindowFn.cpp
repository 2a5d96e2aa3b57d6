/*
 * Fills an information window's group with the tiles, bar and labels that show a machine's present
 * state, with one overload per machine component. Each overload hands the group to a Filler, which
 * empties it and stacks widgets downwards, so the order of the calls is the order on screen.
 * Without a recipe only a label is placed, because the later steps dereference the recipe. close()
 * comes last, as it takes the group's height from the last widget. The names given here, such as
 * "pb" and "energy", are what InfoWindowWidgets looks widgets up by.
 */
#include "Systems/InfoWindowFn.hpp"

#include "Components/C_Furnace.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Systems/InfoWindowGroup.hpp"
#include "Systems/InfoWindowWidgets.hpp"
#include "Utils/Assert.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/RichTextLabel.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace Systems::InfoWindowFn {

namespace {

const gui::Color countRed(255, 0, 0, 255);
const gui::Color countGreen(0, 255, 0, 255);

// The tile of a stack; a count of 0 shows no count and the picture at half opacity.
PictureText dimmedWhenEmpty(const ItemStack& stack) {
    // The count sits in the last layer and the picture in layer 0, so both are changed by index
    // once the tile is built.
    PictureText tile = PictureText::fromItemStack(stack, false);
    if (stack.getNb() == 0) {
        tile.setText(tile.getNbLayer() - 1, "");
        tile.setImageOpacity(0, 0.5f);
    }
    return tile;
}

// Lays the group's widgets from the top, one margin apart; the margin is 5 % of the group's final width.
class Filler {
public:
    // Emptying the group first lets it be filled again without leftovers of the earlier filling.
    // The width is bound through m_group, since the parameter has been moved from by then.
    explicit Filler(std::shared_ptr<gui::Group> group)
        : m_group(std::move(group)), m_width(gui::bindWidth(m_group)), m_margin(m_width * 0.05f) {
        m_group->removeAllWidgets();
    }

    // A bound layout, not a fixed number: it follows the last widget when that one moves or grows.
    gui::Layout nextTop() const { return m_last ? gui::bindBottom(m_last) + m_margin : m_margin; }

    // Makes the widget the anchor for the next one. Its own top must be set before this call,
    // because afterwards nextTop() refers to the widget itself.
    void add(const gui::Widget::Ptr& widget, const std::string& name = "") {
        m_group->add(widget, gui::String(name));
        m_last = widget;
    }

    // A centred row; below three tiles they keep the side of a row of three.
    void row(const std::vector<PictureText>& tiles, const std::string& prefix) {
        // An empty row leaves no gap: m_last stays, and the next widget takes the place.
        if (tiles.empty())
            return;
        const auto n = static_cast<float>(tiles.size());
        // With W as the group's width, three tiles get (W - 0.2 W) / 3, about 0.267 W each, and
        // four get (W - 0.25 W) / 4 = 0.1875 W.
        const gui::Layout side = (m_width - m_margin * (n + 1.f)) / std::max(3.f, n);
        // Half the row's width, outer margins included, is taken from the centre and the left
        // margin added back. A lone tile is 0.3 W wide in a row of 0.4 W, so it runs from 0.35 W
        // to 0.65 W.
        const gui::Layout left = gui::Layout("50%") - (m_margin + (side + m_margin) * n) / 2.f + m_margin;
        // Read once before the loop, and m_last moves on only after it, so that the tiles share
        // one top.
        const gui::Layout top = nextTop();
        gui::Widget::Ptr last;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            auto tile = PictureTextWidget::create(tiles[i]);
            tile->setSize(side, side);
            tile->setPosition(left + (side + m_margin) * static_cast<float>(i), top);
            m_group->add(tile, gui::String(prefix + std::to_string(i)));
            last = tile;
        }
        m_last = last;
    }

    // One centred tile of a row of three's side.
    void single(const PictureText& tile, const std::string& name) {
        auto widget = PictureTextWidget::create(tile);
        // Gives 0.3 W, the side row() gives to a lone tile.
        const gui::Layout side = (m_width - m_margin * 2.f) / 3.f;
        widget->setSize(side, side);
        widget->setOrigin(0.5f, 0.f);
        widget->setPosition("50%", nextTop());
        add(widget, name);
    }

    // The bar and the book button at its right end; the book opens the route's page.
    FrameProgressBar::Ptr bar(unsigned int maximum, unsigned int nbFrameLeft, Encyclopedia::Route route) {
        auto pb = FrameProgressBar::create(FrameProgressBar::DisplayType::Time);
        pb->setRenderer(GuiManager::get().getTheme().getRenderer("ProgressBar"));
        pb->setPosition("2.5%", nextTop());
        // In a group 400 wide the bar runs from 10 to 350, and after a gap of 10 the book takes
        // 360 to 400.
        pb->setSize(gui::Layout("95%") - 40.f, 40.f);
        pb->setMinimum(0);
        pb->setMaximum(maximum);
        // Turns frames left into frames done: 120 in all with 30 left gives 90. With more left
        // than the maximum the unsigned subtraction would wrap round, so the value is 0.
        pb->setValue(maximum >= nbFrameLeft ? maximum - nbFrameLeft : 0);
        add(pb, "pb");

        auto book = ComboButton::create(false, TextureGUIEnum::CLOSED_BOOK, 0.2f, {0.f, 0.f});
        book->setSize(40.f, 40.f);
        book->setPosition(gui::bindRight(pb) + gui::Layout("2.5%"), gui::bindTop(pb));
        // The group owns the book: its handler runs on a living group.
        auto* window = dynamic_cast<InfoWindowGroup*>(m_group.get());
        QM_ASSERT(window != nullptr && "a machine's group is an information window group");
        // The handler holds a plain pointer; a shared one would make the group own itself through
        // the book and keep it from being freed.
        book->onClick.connect([window, route = std::move(route)] {
            auto encyclopedia = Encyclopedia::create({}, true);
            encyclopedia->loadRoute(route);
            window->scope().open(encyclopedia, WindowKind::SideWindow);
        });
        // Added past add(), so that the bar stays the anchor for what comes below.
        m_group->add(book, "");
        return pb;
    }

    // Uses the same text builder and name as InfoWindowWidgets::setEnergy, so an update finds this
    // label and writes it alike.
    void energy(std::uint32_t held, std::uint32_t consumed) {
        auto label = gui::RichTextLabel::create();
        label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
        label->setAutoSize(true);
        label->setText(gui::String(energyText(held, consumed)));
        label->setOrigin(0.5f, 0.f);
        label->setPosition("50%", nextTop());
        add(label, "energy");
    }

    void noRecipe() {
        auto label = gui::Label::create(gui::String(tr("No selected recipe")));
        label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
        label->setAutoSize(true);
        label->setOrigin(0.5f, 0.f);
        label->setPosition("50%", m_margin);
        add(label);
    }

    // The height ends one margin below the last widget. Sizes taken from the bound width follow
    // the change made here, so widgets can be laid out before it.
    void close() { m_group->setSize("25%", nextTop()); }

private:
    // Must stay declared before the two layouts, as the width is bound to the group and the margin
    // derived from the width.
    std::shared_ptr<gui::Group> m_group;
    gui::Layout m_width;
    gui::Layout m_margin;
    // Null until a widget is added.
    gui::Widget::Ptr m_last;
};

// The input tiles, each count green once it reaches the recipe's amount.
template <class Machine> std::vector<PictureText> inputTiles(const Machine& c) {
    const std::vector<ItemStack> recipeInputs = c.m_recipe->getInputs().getItemsWithoutConstraint();
    // Held and needed stacks are paired by index, so both lists must have the same length and
    // order.
    QM_ASSERT(recipeInputs.size() == c.m_inputs.size());
    std::vector<PictureText> tiles;
    for (std::size_t i = 0; i < c.m_inputs.size(); ++i) {
        QM_ASSERT(c.m_inputs[i].isStackableWith(recipeInputs[i]));
        PictureText tile = PictureText::fromItemStack(c.m_inputs[i], false);
        // 3 held of 5 needed is red, 5 of 5 is green.
        tile.setTextColor(tile.getNbLayer() - 1,
                          c.m_inputs[i].getNb() < recipeInputs[i].getNb() ? countRed : countGreen);
        tiles.push_back(tile);
    }
    return tiles;
}

std::vector<PictureText> outputTiles(const std::vector<ItemStack>& outputs) {
    std::vector<PictureText> tiles;
    for (const ItemStack& s : outputs)
        tiles.push_back(dimmedWhenEmpty(s));
    return tiles;
}

// Without a recipe the group holds its label only, and the filling ends there.
template <class Machine> bool startFilling(Filler& fill, const Machine& c) {
    if (c.m_recipe)
        return true;
    fill.noRecipe();
    fill.close();
    return false;
}

template <class Machine> void progressBar(Filler& fill, const Machine& c, std::optional<QualityEnum> quality) {
    // The maximum is the recipe's duration at the speed factor for this quality, so the frames
    // left must be counted on the same scale.
    fill.bar(c.m_recipe->getNbFrame(c.m_info->getFactorSpeed(quality)), c.m_nbFrameLeft,
             Encyclopedia::getRouteFor(c.m_recipe));
}

} // namespace

void populateGroup(C_RecipeProcessing& c, std::optional<QualityEnum> quality, std::shared_ptr<gui::Group> group) {
    Filler fill(std::move(group));
    if (!startFilling(fill, c))
        return;
    fill.row(inputTiles(c), "input");
    progressBar(fill, c, quality);
    fill.row(outputTiles(c.m_outputs), "output");
    fill.close();
}

void populateGroup(C_Furnace& c, std::optional<QualityEnum> quality, std::shared_ptr<gui::Group> group) {
    Filler fill(std::move(group));
    if (!startFilling(fill, c))
        return;
    fill.row(inputTiles(c), "input");
    progressBar(fill, c, quality);
    fill.energy(c.m_energy, c.m_recipe->getConsumedEnergy());
    fill.row(outputTiles(c.m_outputs), "output");
    fill.close();
}

void populateGroup(C_QualityImprover& c, std::optional<QualityEnum> quality, std::shared_ptr<gui::Group> group) {
    Filler fill(std::move(group));
    if (!startFilling(fill, c))
        return;
    // The tile is added even without an item, so that a later lookup by name still finds it.
    fill.single(c.m_inputToImprove ? dimmedWhenEmpty(*c.m_inputToImprove) : PictureText(), "inputToImprove");
    fill.row(inputTiles(c), "input");
    progressBar(fill, c, quality);
    // A present output comes first. Failing that, the kind kept in m_saveItmdToImprove is shown at
    // half opacity, and with neither the tile stays a default one.
    PictureText output;
    if (c.m_output) {
        output = dimmedWhenEmpty(*c.m_output);
    } else if (c.m_saveItmdToImprove) {
        output = PictureText::fromItemTypeMetaData(*c.m_saveItmdToImprove);
        output.setImageOpacity(0, 0.5f);
    }
    fill.single(output, "output");
    fill.close();
}

} // namespace Systems::InfoWindowFn
