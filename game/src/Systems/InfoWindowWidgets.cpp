/*
 * Updates the widgets of an information window in place, so that the group need not be filled
 * anew. The group functions find their widget by name and kind through one lookup that stops the
 * program when it is absent, so the names must match those given at filling. In the tiles, layer 0
 * is the picture and the last layer the text. The collector functions pass the work to the
 * component, and getListForSynchro turns an inventory into rows for the list widget.
 */
#include "Systems/InfoWindowWidgets.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Utils/Assert.hpp"

#include <gui/Group.hpp>
#include <gui/RichTextLabel.hpp>

namespace Systems {

namespace {

gui::Color toGui(sf::Color c) {
    return gui::Color(c.r, c.g, c.b, c.a);
}

// The widget of that name and kind; its absence stops the program with the name in the message.
template <class W> std::shared_ptr<W> widget(const gui::Group& group, const std::string& name) {
    std::shared_ptr<W> w = group.get<W>(gui::String(name));
    if (!w) {
        // The call below needs its leading "::", because inside Systems a plain Utils finds
        // Systems::Utils first.
        const std::string what = "information window widget \"" + name + "\" present";
        ::Utils::assertFailed(what.c_str(), __FILE__, __LINE__, __func__);
    }
    return w;
}

void setLastText(PictureText& tile, const std::string& text) {
    // Without layers there is no last index to write to, so the tile is left as it is.
    if (tile.getNbLayer() > 0)
        tile.setText(tile.getNbLayer() - 1, gui::String(text));
}

} // namespace

// Holding exactly the needed amount is enough: 50 of 50 is green, 49 of 50 red. The colour tags
// need a rich text label to take effect.
std::string energyText(std::uint32_t energy, std::uint32_t consumedEnergy) {
    return tr("Energy") + ": <color=" + (energy < consumedEnergy ? "#ff0000" : "#00ff00") + ">" +
           std::to_string(energy) + "</color>/" + std::to_string(consumedEnergy);
}

// Takes the progress made, not the frames left. A group filled without a recipe has no "pb", so
// this must not be called on it.
void InfoWindowWidgets::setProgressBar(gui::Group& group, std::uint32_t value, std::uint32_t maximum, sf::Color fill) {
    const auto bar = widget<FrameProgressBar>(group, "pb");
    bar->setMaximum(maximum);
    bar->setValue(value);
    bar->getRenderer()->setFillColor(toGui(fill));
}

void InfoWindowWidgets::setTileText(gui::Group& group, const std::string& name, const std::string& text,
                                    std::optional<sf::Color> color) {
    const auto tile = widget<PictureTextWidget>(group, name);
    // Held by reference, since changes to a copy would not reach the tile.
    PictureText& pic = tile->getPictureText();
    setLastText(pic, text);
    // Without a colour the text keeps its present one.
    if (color && pic.getNbLayer() > 0)
        pic.setTextColor(pic.getNbLayer() - 1, toGui(*color));
}

void InfoWindowWidgets::setTileImageOpacity(gui::Group& group, const std::string& name, float opacity) {
    const auto tile = widget<PictureTextWidget>(group, name);
    if (tile->getPictureText().getNbLayer() > 0)
        tile->getPictureText().setImageOpacity(0, opacity);
}

void InfoWindowWidgets::showStack(gui::Group& group, const std::string& name, const std::optional<ItemStack>& stack) {
    const auto tile = widget<PictureTextWidget>(group, name);
    // Replaces the whole picture, so a colour or opacity set earlier has to be set again
    // afterwards.
    tile->setPictureText(stack ? PictureText::fromItemStack(*stack, false) : PictureText());
}

void InfoWindowWidgets::showItemKind(gui::Group& group, const std::string& name, const ItemTypeMetaData& itmd,
                                     float opacity) {
    const auto tile = widget<PictureTextWidget>(group, name);
    // Built and dimmed apart, then put into the tile as a whole. The text is blanked, as a kind
    // has no count.
    PictureText pic = PictureText::fromItemTypeMetaData(itmd);
    pic.setImageOpacity(0, opacity);
    setLastText(pic, "");
    tile->setPictureText(pic);
}

void InfoWindowWidgets::setEnergy(gui::Group& group, std::uint32_t energy, std::uint32_t consumedEnergy) {
    // Rewriting the whole text also renews the colour, which depends on both numbers.
    widget<gui::RichTextLabel>(group, "energy")->setText(gui::String(energyText(energy, consumedEnergy)));
}

void InfoWindowWidgets::resyncContainer(gui::Group& group, const Inventory& inv) {
    widget<InventoryList>(group, "itemContainer")->resynchro(Utils::getListForSynchro(inv));
}

void InfoWindowWidgets::updateCollectorGUI(C_ResourceCollector& collector) {
    for (C_ResourceCollector::ProductionStruct& p : collector.getProds())
        p.updateGUI();
}

void InfoWindowWidgets::reloadCollectorGUI(C_ResourceCollector& collector) {
    collector.deleteGUI();
    collector.createGUI();
}

} // namespace Systems

namespace Systems::Utils {

std::vector<ListPictureTextWidget<ItemStack>::Displayed> getListForSynchro(const Inventory& inv) {
    // One row per stack, in the order the inventory gives them.
    std::vector<ListPictureTextWidget<ItemStack>::Displayed> rows;
    for (const ItemStack& stack : inv.getItemsWithConstraint())
        rows.push_back({stack, false, false, PictureText::fromItemStack(stack, false)});
    return rows;
}

std::vector<ListPictureTextWidget<ItemStack>::Displayed> getListForSynchro(C_ItemContainer& c) {
    return getListForSynchro(c.m_inv);
}

} // namespace Systems::Utils
