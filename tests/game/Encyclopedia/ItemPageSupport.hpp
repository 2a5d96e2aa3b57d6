#pragma once

// Item pages read back as outlines: one token per widget of the page area, in page order.

#include "EncyclopediaSupport.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/TGUI/Widget/ShapeVisu.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Item/MetaDataItem.hpp"

#include <gui/Group.hpp>
#include <gui/Picture.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ency_test {

// The texts of a tile's text layers, in layer order.
inline std::vector<std::string> tileTexts(const PictureTextWidget& tile) {
    std::vector<std::string> texts;
    for (const auto& layer : tile.getPictureText().getLayers())
        if (const auto* text = std::get_if<PictureText::Text>(&layer))
            texts.push_back(text->m_text.getString().toStdString());
    return texts;
}

// A label: its text. A tile: "tiles", or "yields" when it shows a time per item. A group: its
// first label in brackets ("[Speed factor: ]", "[Improvement probabilities]"). The arrow of a
// collection row: "arrow"; a footprint or area: "shape". A hidden widget: " (hidden)" appended.
inline std::string token(const gui::Widget& w) {
    std::string t = "?";
    if (const auto* label = dynamic_cast<const gui::Label*>(&w))
        t = label->getText().toStdString();
    else if (const auto* tile = dynamic_cast<const PictureTextWidget*>(&w))
        t = tile->getPictureText().getLayerIndexById("stats") ? "yields" : "tiles";
    else if (dynamic_cast<const ShapeVisu*>(&w))
        t = "shape";
    else if (dynamic_cast<const gui::Picture*>(&w))
        t = "arrow";
    else if (const auto* group = dynamic_cast<const gui::Group*>(&w)) {
        t = "[]";
        for (const auto& child : group->getWidgetsRef())
            if (const auto* label = dynamic_cast<const gui::Label*>(child.get())) {
                t = "[" + label->getText().toStdString() + "]";
                break;
            }
    }
    return w.isVisible() ? t : t + " (hidden)";
}

// The page's tokens, each run of tiles or of yields as one token.
inline std::vector<std::string> outline(const EncyclopediaTest& t) {
    std::vector<std::string> tokens;
    for (const auto& w : t.ency->getPageArea()->getWidgetsRef()) {
        const std::string next = token(*w);
        if (tokens.empty() || next != tokens.back() || (next != "tiles" && next != "yields"))
            tokens.push_back(next);
    }
    return tokens;
}

// What follows the three section titles and their tiles: the blocks of the item's building,
// vehicle, skin or dye.
inline std::vector<std::string> blocks(const std::vector<std::string>& tokens) {
    auto used = std::find_if(tokens.begin(), tokens.end(),
                             [](const std::string& s) { return s.rfind("This item is used for:", 0) == 0; });
    if (used == tokens.end())
        return {"no \"This item is used for\" title"};
    ++used;
    if (used != tokens.end() && *used == "tiles")
        ++used;
    return {used, tokens.end()};
}

// A quality group's token, from its statistic's text id.
inline std::string groupToken(const char* textId) {
    return "[" + tr(textId) + ": ]";
}

// A stack page's statistic line "Speed factor: 1.25" as the type page's group token "[Speed factor: ]".
inline std::vector<std::string> asGroups(std::vector<std::string> tokens) {
    std::set<std::string> names;
    for (const char* id : {"Time per item", "Number storage slot added", "Speed factor", "Max distance", "Number slot",
                           "Chance factor", "Circle of radius", "Slot number", "Time per pixel"})
        names.insert(tr(id));
    for (std::string& s : tokens) {
        const auto colon = s.find(": ");
        if (colon != std::string::npos && colon + 2 < s.size() && names.count(s.substr(0, colon)))
            s = "[" + s.substr(0, colon + 2) + "]";
    }
    return tokens;
}

inline ItemStack stackOf(const char* id, unsigned int count, std::optional<QualityEnum> quality = std::nullopt) {
    MetaDataItem md;
    if (quality)
        md.m_quality = MetaDataItem::Quality{*quality};
    return ItemStack(ItemTypeMetaData(DataLoader::getItemType(id), md), count);
}

inline Route itemRoute(const char* id) {
    return Encyclopedia::getRouteFor(DataLoader::getItemType(id));
}

// The page area's widgets that are labels, with the given text.
inline std::shared_ptr<gui::Label> findLabel(const EncyclopediaTest& t, const std::string& text) {
    for (const auto& label : t.page<gui::Label>())
        if (label->getText().toStdString() == text)
            return label;
    return nullptr;
}

} // namespace ency_test
