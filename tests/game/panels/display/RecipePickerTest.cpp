// The recipe picker at 80 % x 80 % of a 1280 x 720 root: its grid's arithmetic, and what each click emits.
#include "panels/PanelsScene.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/RecipePicker/RecipePicker.hpp"
#include "Graphics/WindowOpening.hpp"
#include "gui/TestWidgets.hpp"

#include <gui/Exception.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Picker = RecipePicker<Recipe>;

// Gives the first n recipes of the BUILDING_ASS preset, in the preset's own order. The count is
// clamped to what exists, since an end iterator past the vector would be undefined behaviour; a
// caller that needs exactly n therefore checks the size itself.
std::vector<std::shared_ptr<const Recipe>> assemblingRecipes(std::size_t n) {
    const auto& all =
        DataLoader::getPresetEntityType(PresetEntity::BUILDING_ASS)->getRecipeProcessingInfo()->getAvailableRecipes();
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size()))};
}

// Puts a picker over a loaded land as a window, with handlers that record what it emits: chosen
// recipes in order, removals and cancels as counts. The tests drive it through press and compare
// these records with the picker's own state.
class RecipePickerTest : public panels_support::PanelsScene {
protected:
    // Hides the base's open, which is why the call below is qualified. The scene comes first, and
    // the picker is then added as a window over it; the recording handlers follow.
    void open(std::vector<std::shared_ptr<const Recipe>> recipes) {
        // The land's scene, loaded: its layers are those of a land.
        PanelsScene::open(land);
        picker = Picker::create(recipes);
        // The picker's own onCancel is handed over as the signal that closes the window. 80 % of
        // 1280 x 720 makes the picker 1024 x 576.
        openWindow(picker, picker->onCancel, {.size = gui::Layout2d{"80%", "80%"}});
        picker->onSelect.connect([this](const std::shared_ptr<const Recipe>& r) { selected.push_back(r); });
        picker->onRemove.connect([this] { ++removes; });
        picker->onCancel.connect([this] { ++cancels; });
    }
    // The widget's click signal (the picker's children have no absolute position in the root: their group has no
    // parent).
    static void press(const gui::Widget::Ptr& w) {
        // Emitting a signal by hand would reach the handlers even on a disabled widget, so the
        // button branch checks isEnabled itself. A disabled button, or a widget of neither type,
        // is silently ignored.
        if (const auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w))
            tile->onClick.emit(tile.get(), gui::Vector2f(1.f, 1.f));
        else if (const auto button = std::dynamic_pointer_cast<ComboButton>(w); button && button->isEnabled())
            button->onClick.emit(button.get(), gui::Vector2f(1.f, 1.f));
    }
    void TearDown() override {
        // The gui manager is shared beyond this fixture, so the picker's layer is taken off before
        // the base tears down. The pointer is null when a test has dropped it; a picker that was
        // already cancelled is still passed here.
        if (picker)
            GuiManager::get().removeLayer(picker);
        PanelsScene::TearDown();
    }

    land_support::LandFixture land{8, 8};
    Picker::Ptr picker;
    std::vector<std::shared_ptr<const Recipe>> selected;
    int removes = 0;
    int cancels = 0;
};

// The grid is 65 % of 1024, so 665.6 wide. A gap is 4 % of that (26.624) and a tile 20 % (133.12):
// four tiles and five gaps fill the row, 4 x 133.12 + 5 x 26.624 = 665.6. Nine recipes give two
// full rows and one tile in a third.
TEST_F(RecipePickerTest, GridOfFourPerRowWithWidthBasedGaps) {
    open(assemblingRecipes(9));
    ASSERT_EQ(picker->getTiles().size(), 9u);
    const float w = picker->getGrid()->getSize().x;
    EXPECT_NEAR(w, 665.6f, 1e-3);
    const float p = 26.624f;
    const float s = 133.12f;
    const auto& first = picker->getTiles()[0];
    EXPECT_NEAR(first->getSize().x, s, 1e-3);
    EXPECT_NEAR(first->getSize().y, s, 1e-3);
    // A tile's position is its centre, hence the half size: 26.624 + 66.56 = 93.184. The fourth
    // centre is three steps of 159.744 further, at 572.416.
    EXPECT_NEAR(first->getPosition().x, p + s / 2.f, 1e-3);
    EXPECT_NEAR(first->getPosition().y, p + s / 2.f, 1e-3);
    EXPECT_NEAR(picker->getTiles()[3]->getPosition().x, p + 3.f * (s + p) + s / 2.f, 1e-3);
    const auto& fifth = picker->getTiles()[4];
    EXPECT_NEAR(fifth->getPosition().x, first->getPosition().x, 1e-3);
    EXPECT_NEAR(fifth->getPosition().y, first->getPosition().y + s + p, 1e-3);
    EXPECT_NEAR(picker->getTiles()[8]->getPosition().y, first->getPosition().y + 2.f * (s + p), 1e-3);
    // The selector is drawn above every tile.
    EXPECT_EQ(picker->getGrid()->getWidgets().back(), picker->getSelector());
    EXPECT_FALSE(picker->getEncyclopedia()->isVisible());
    EXPECT_FALSE(picker->getButtonConfirm()->isEnabled());
}

// Follows one picker through its states: nothing selected, a first tile, another tile, then
// confirmation by both routes. The order matters, as each step starts from the selection the last
// one left.
TEST_F(RecipePickerTest, ClicksEmitAsTheyShould) {
    const auto recipes = assemblingRecipes(3);
    ASSERT_EQ(recipes.size(), 3u);
    open(recipes);
    // Remove emits without a selection; Confirm is disabled and emits nothing.
    press(picker->getButtonRemove());
    EXPECT_EQ(removes, 1);
    press(picker->getButtonConfirm());
    EXPECT_TRUE(selected.empty());

    press(picker->getTiles()[0]);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(picker->getSelection(), recipes[0]);
    EXPECT_TRUE(picker->getSelector()->isVisible());
    EXPECT_TRUE(picker->getEncyclopedia()->isVisible());
    EXPECT_EQ(picker->getEncyclopedia()->getCurrentRoute(), Encyclopedia::getRouteFor(recipes[0]));
    EXPECT_TRUE(picker->getButtonConfirm()->isEnabled());

    // Another tile moves the selection and the page, and emits nothing.
    press(picker->getTiles()[1]);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(picker->getSelection(), recipes[1]);
    EXPECT_EQ(picker->getEncyclopedia()->getCurrentRoute(), Encyclopedia::getRouteFor(recipes[1]));

    // The selected tile again acts as Confirm; Confirm twice emits twice.
    press(picker->getTiles()[1]);
    press(picker->getButtonConfirm());
    press(picker->getButtonConfirm());
    // One entry comes from the second click on the tile and two from Confirm; none comes from the
    // clicks that merely moved the selection.
    EXPECT_EQ(selected, (std::vector<std::shared_ptr<const Recipe>>{recipes[1], recipes[1], recipes[1]}));
    EXPECT_EQ(picker->getSelection(), recipes[1]);

    press(picker->getButtonCancel());
    EXPECT_EQ(cancels, 1);
}

TEST_F(RecipePickerTest, EmptyListStillRemovesAndCancels) {
    open({});
    EXPECT_TRUE(picker->getTiles().empty());
    press(picker->getButtonRemove());
    press(picker->getButtonConfirm());
    EXPECT_FALSE(picker->getButtonConfirm()->isEnabled());
    EXPECT_FALSE(picker->getEncyclopedia()->isVisible());
    EXPECT_EQ(removes, 1);
    EXPECT_TRUE(selected.empty());
    // Drops the fixture's pointer while the cancel signal is still being emitted. The count lives
    // in the fixture, so it can be read afterwards, and TearDown skips the null pointer.
    picker->onCancel.connect([this] { picker.reset(); });
    press(picker->getButtonCancel());
    EXPECT_EQ(cancels, 1);
}

// Escape cancels as "Cancel" does: the opener takes the picker off; nothing is selected.
TEST_F(RecipePickerTest, EscapeCancels) {
    open(assemblingRecipes(3));
    // With a recipe selected, an Escape that confirmed instead of cancelling would show up in the
    // recorded selections.
    press(picker->getTiles().at(0));
    GuiManager::get().event(gui_support::key(sf::Keyboard::Escape));
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(selected.empty());
    const auto& layers = GuiManager::get().getGui().getWidgets();
    EXPECT_EQ(std::find(layers.begin(), layers.end(), picker), layers.end());
}

TEST_F(RecipePickerTest, SignalsByExactNameAndACleanClone) {
    open(assemblingRecipes(2));
    // Addresses are compared, so the lookup must return the picker's own member and not an equal
    // signal.
    EXPECT_EQ(&picker->getSignal("onSelect"), &picker->onSelect);
    EXPECT_EQ(&picker->getSignal("onRemove"), &picker->onRemove);
    EXPECT_EQ(&picker->getSignal("onCancel"), &picker->onCancel);
    // Another case is not one of the picker's: the base does not know it either.
    EXPECT_THROW(picker->getSignal("onselect"), gui::Exception);
    // The base's own signals still answer.
    EXPECT_EQ(&picker->getSignal(picker->onFocus.getName()), &picker->onFocus);

    // A selection is made before cloning, so that the copy's empty selection and disabled Confirm
    // differ from the source's state.
    press(picker->getTiles()[0]);
    const auto copy = std::dynamic_pointer_cast<Picker>(picker->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getRecipes(), picker->getRecipes());
    EXPECT_FALSE(copy->getSelection());
    EXPECT_FALSE(copy->getButtonConfirm()->isEnabled());
    int emitted = 0;
    // Connected after the clone was made: it would count if both pickers shared one signal, while
    // the fixture's earlier handler would count if the clone had copied its handlers.
    picker->onRemove.connect([&emitted] { ++emitted; });
    copy->onRemove.emit(copy.get());
    EXPECT_EQ(emitted, 0);
    EXPECT_EQ(removes, 0) << "no handler is copied";
}

} // namespace
