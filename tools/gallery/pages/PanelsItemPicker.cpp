// The item picker with amounts: nine stacks (a gold one among them), the tile of 250 iron plates chosen, the slider
// at 40 and the encyclopedia on the iron plate's page.
#include "ItemPages.hpp"
#include "ThemeColours.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Item/Inventory.hpp"

#include <gui/Slider.hpp>

namespace {

void buildPanelsItemPicker(gallery::PageContext& context) {
    const auto page = gallery::itemPage(context);
    MetaDataItem gold;
    gold.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    Inventory inv(std::nullopt);
    const std::pair<const char*, std::uint32_t> stacks[] = {{"COAL", 50},  {"IRON_PLATE", 250}, {"LOG", 12},
                                                            {"STONE", 80}, {"PLANK", 3},        {"GEAR", 17},
                                                            {"CLAY", 64},  {"SKIN_WOOD", 2},    {"DYE_RED", 1}};
    for (const auto& [id, count] : stacks)
        inv.addItem(ItemStack(ItemTypeMetaData(DataLoader::getItemType(id)), count));
    inv.addItem(ItemStack(ItemTypeMetaData(DataLoader::getItemType("COAL"), gold), 5));

    auto picker = ItemPicker::create(tr("Select an item"), inv, {.choosingAmount = true});
    picker->setOrigin(0.5f, 0.5f);
    picker->setSize("80%", "80%");
    picker->setPosition("50%", "50%");
    page->add(picker);

    // The inner group's positions are the picker's own: the click adds the picker's corner.
    const auto tile = picker->getGrid()->getWidgets().at(1);
    const gui::Vector2f c = picker->getAbsolutePosition() + tile->getAbsolutePosition() + tile->getSize() / 2.f;
    gallery::send(context, gallery::mouseButton(true, static_cast<int>(c.x), static_cast<int>(c.y)));
    gallery::send(context, gallery::mouseButton(false, static_cast<int>(c.x), static_cast<int>(c.y)));
    picker->getAmountPanel()->get<gui::Slider>("slider")->setValue(40);

    // The description bar's left end, away from its centred text, over the page's background.
    const sf::Color background(40, 44, 52);
    const auto bar = picker->getContainer()->getWidgets().front();
    const gui::Vector2f barPos = picker->getAbsolutePosition() + bar->getAbsolutePosition();
    context.probes.push_back({static_cast<int>(barPos.x + 0.03f * bar->getSize().x),
                              static_cast<int>(barPos.y + 0.5f * bar->getSize().y),
                              gallery::backgroundOver(context.manager, "PanelDark", background)});
}

} // namespace

QM_GALLERY_PAGE("panels-item-picker", buildPanelsItemPicker);
