/*
 * Builds and draws tiles: a rounded rectangle with a stack of picture and text layers on it, the
 * lowest index at the bottom. Layers store their place and size as fractions of the tile, and
 * updateSizePos turns these into pixels after an insertion, a text change or a resize. m_ids gives
 * some layers a name and must follow each shift of indexes in m_layers. The static functions
 * compose ready tiles for items, recipes, money and offers, with putItmd drawing an item and its
 * overlays for most of them.
 */
#include "Graphics/TGUI/PictureText.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Graphics/GuiManager.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/common.hpp"

#include <gui/Font.hpp>
#include <gui/Global.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace {

constexpr float pi = 3.1415927f;

gui::Texture guiTexture(TextureGUIEnum textureEnum) {
    return *GuiManager::get().getTextureTGUI(textureEnum);
}

// Works for enums whose JSON form is a string. For one written as a number, get throws a type
// error.
template <class E> std::string enumName(E value) {
    return nlohmann::json(value).get<std::string>();
}

std::string presetEntityName(PresetEntity presetEntity) {
    for (const auto& [value, name] : presetEntityNames())
        if (value == presetEntity)
            return std::string(name);
    // A kind missing from the table is given by its number, so the log message still identifies
    // it.
    return std::to_string(static_cast<int>(presetEntity));
}

gui::Text plainText(const gui::String& string) {
    gui::Text text;
    text.setString(string);
    return text;
}

PictureText::Position offset(PictureText::Position p, float dx, float dy) {
    return {p.x + dx, p.y + dy};
}

// Without a relative size, the name starts from the toolkit's global text size and not from the
// tile's height.
void addName(PictureText& tile, std::size_t index, const std::shared_ptr<const ItemType>& it) {
    tile.addText(index, "name", plainText(tr(it->getTypeEnum())), PictureText::POS_CENTER, std::nullopt);
}

} // namespace

// A picture index outside the sheet gives an empty texture instead of an exception. The layer made
// from it still takes its index, gets a zero size in updateSizePos and is skipped by draw.
gui::Texture PictureText::itemTexture(const std::shared_ptr<const ItemType>& it) {
    try {
        return GuiManager::get().getTextureItemsTGUI().getSheet(it->getIndexTexture());
    } catch (const std::out_of_range&) {
        // Shared by all tiles, so an item type is reported once per run however many tiles show
        // it.
        static std::unordered_set<std::string> warned;
        if (warned.insert(it->getTypeEnum()).second)
            LOG_WARNING(logger, "Item {} has picture {} outside the item sheet", it->getTypeEnum(),
                        it->getIndexTexture());
        return {};
    }
}

// An index equal to the number of layers appends; a larger one throws before anything is changed.
// Layers from indexLayer on move up by one, and their ids with them: inserting at 0 turns a "name"
// at 1 into 2.
void PictureText::insertLayer(std::size_t indexLayer, const std::string& id, Layer layer) {
    if (indexLayer > m_layers.size())
        throw std::out_of_range("PictureText: layer index " + std::to_string(indexLayer) + " past " +
                                std::to_string(m_layers.size()) + " layers");
    m_layers.insert(m_layers.begin() + static_cast<std::ptrdiff_t>(indexLayer), std::move(layer));
    // The shift has to come before the new id is stored, or the new id would be moved off its own
    // layer.
    for (auto& [name, index] : m_ids)
        if (index >= indexLayer)
            ++index;
    // An id already in use stays with its first layer. The new layer is then reachable by index
    // only.
    if (!id.empty())
        m_ids.try_emplace(id, indexLayer);
    updateSizePos();
}

// The position is where the picture's centre should go and the size is its box, both as fractions
// of the area inside the borders. With keepPictureRatio the picture may fill only part of that
// box.
void PictureText::addPicture(std::size_t indexLayer, const std::string& id, const gui::Texture& texture,
                             Position position, sf::Vector2f size, bool keepPictureRatio, float opacity) {
    Picture picture;
    picture.m_sprite.setTexture(texture);
    picture.m_sprite.setOpacity(opacity);
    picture.m_position = position;
    picture.m_size = size;
    picture.m_keepPictureRatio = keepPictureRatio;
    insertLayer(indexLayer, id, std::move(picture));
}

// Font, fill colour and outline colour of the given text are replaced, so another colour has to be
// set afterwards with setTextColor.
void PictureText::addText(std::size_t indexLayer, const std::string& id, const gui::Text& text, Position position,
                          std::optional<float> relativeCharacterSize) {
    Text layer;
    layer.m_text = text;
    // updateSizePos may shorten the displayed string, so the full one is kept apart and used again
    // at each layout.
    layer.m_wholeText = text.getString();
    layer.m_text.setFont(gui::Font::getGlobalFont());
    layer.m_text.setColor({255, 255, 255, 255});
    layer.m_text.setOutlineColor({0, 0, 0, 255});
    layer.m_relativeCharacterSize = relativeCharacterSize;
    layer.m_position = position;
    insertLayer(indexLayer, id, std::move(layer));
}

// An index past the end is ignored, where insertLayer throws. The other layers need no new layout,
// as none is placed relative to another.
void PictureText::removeLayer(std::size_t indexLayer) {
    if (indexLayer >= m_layers.size())
        return;
    m_layers.erase(m_layers.begin() + static_cast<std::ptrdiff_t>(indexLayer));
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        if (it->second == indexLayer) {
            it = m_ids.erase(it);
            continue;
        }
        if (it->second > indexLayer)
            --it->second;
        ++it;
    }
}

void PictureText::removeLayer(const std::string& id) {
    if (auto index = getLayerIndexById(id))
        removeLayer(*index);
}

// The index holds only until a layer is inserted or removed at or below it, so look it up again
// after such a change.
std::optional<std::size_t> PictureText::getLayerIndexById(const std::string& id) const {
    auto it = m_ids.find(id);
    if (it == m_ids.end())
        return std::nullopt;
    return it->second;
}

// Here and in the two setters below, an index past the end throws std::out_of_range, while a layer
// of the other kind is left as it is.
void PictureText::setText(std::size_t indexLayer, const gui::String& text) {
    if (auto* layer = std::get_if<Text>(&m_layers.at(indexLayer))) {
        layer->m_wholeText = text;
        updateSizePos();
    }
}

void PictureText::setTextColor(std::size_t indexLayer, gui::Color color) {
    if (auto* layer = std::get_if<Text>(&m_layers.at(indexLayer)))
        layer->m_text.setColor(color);
}

void PictureText::setImageOpacity(std::size_t indexLayer, float opacity) {
    if (auto* layer = std::get_if<Picture>(&m_layers.at(indexLayer)))
        layer->m_sprite.setOpacity(opacity);
}

void PictureText::setSize(sf::Vector2f size) {
    m_size = size;
    updateSizePos();
}

// Computes all pixel values from m_size. The smaller side sets the border and the corner radius: a
// 120 by 60 tile has a border of 1, a radius of about 8.6 and an inside area of 118 by 58.
// Negative sizes count as zero here.
void PictureText::updateSizePos() {
    const float w = std::max(0.f, m_size.x);
    const float h = std::max(0.f, m_size.y);
    const float b = std::min(w, h) / 60.f;
    m_borders = gui::Borders(b);
    m_radius = std::min(w, h) / 7.f;
    const float iw = w - 2 * b;
    const float ih = h - 2 * b;

    // Centres the layer on its anchor, then pushes it back inside the borders. With a border of 1
    // and an inside width of 118, a layer 20 wide anchored at 1 would start at 109 and is moved to
    // 99.
    auto place = [&](Position anchor, sf::Vector2f layerSize) {
        float x = b + iw * anchor.x - layerSize.x / 2;
        float y = b + ih * anchor.y - layerSize.y / 2;
        // The maximum is applied last, so a layer larger than the inside area starts at the border
        // and runs over on the far side.
        x = std::max(b, std::min(x, b + iw - layerSize.x));
        y = std::max(b, std::min(y, b + ih - layerSize.y));
        return gui::Vector2f(x, y);
    };

    for (Layer& layer : m_layers) {
        if (auto* picture = std::get_if<Picture>(&layer)) {
            sf::Vector2f pixels(iw * picture->m_size.x, ih * picture->m_size.y);
            if (picture->m_keepPictureRatio) {
                const gui::Vector2u image = picture->m_sprite.getTexture().getImageSize();
                // An empty texture has no ratio, and the division below would be by zero.
                if (image.x == 0 || image.y == 0)
                    pixels = {0, 0};
                else {
                    // The largest scale at which both sides fit: a 64 by 32 image in a 100 by 100
                    // box gets 1.5625 and becomes 100 by 50.
                    const float r = std::min(iw * picture->m_size.x / static_cast<float>(image.x),
                                             ih * picture->m_size.y / static_cast<float>(image.y));
                    pixels = {static_cast<float>(image.x) * r, static_cast<float>(image.y) * r};
                }
            }
            picture->m_sprite.setSize(pixels);
            picture->m_sprite.setPosition(place(picture->m_position, pixels));
        } else {
            auto& text = std::get<Text>(layer);
            // A relative size is a share of the full tile height, cut to a whole number: 0.25 of
            // 60 gives 15. Both ways the size starts at 8 or more, which the shrinking loop relies
            // on.
            unsigned int n =
                text.m_relativeCharacterSize
                    ? static_cast<unsigned int>(std::max(8.f, std::trunc(m_size.y * *text.m_relativeCharacterSize)))
                    : std::max(8u, gui::getGlobalTextSize());
            // Each size is measured with its own outline, as drawn, so that the same text fits the same way
            // at every layout. One re-measure per point removed, bounded by the starting size.
            auto setCharacterSize = [&](unsigned int size) {
                text.m_text.setCharacterSize(size);
                // Integer division: the outline is 1 up to size 24, 2 from 25 and 3 from 50.
                text.m_text.setOutlineThickness(static_cast<float>(size / 25 + 1));
            };
            // An earlier layout may have cut the string. Starting from the whole text lets it come
            // back when the tile grows.
            text.m_text.setString(text.m_wholeText);
            setCharacterSize(n);
            while (text.m_text.getSize().x >= m_size.x) {
                // Ends the loop at 8 even if the text never fits, as in a tile of zero width,
                // where the condition above stays true.
                if (n - 1 <= 8) {
                    n = 8;
                    setCharacterSize(n);
                    break;
                }
                --n;
                setCharacterSize(n);
            }
            // Still too wide at the smallest size (a long name): cut to the inside area, where it is placed.
            if (n == 8 && iw > 0 && text.m_text.getSize().x > iw)
                text.m_text.setString(gui::Text::elide(text.m_wholeText, iw, text.m_text.getFont(), n,
                                                       text.m_text.getStyle(), text.m_text.getOutlineThickness()));
            // Measured again because the text may just have been cut, and its place depends on the
            // width really shown.
            const gui::Vector2f measured = text.m_text.getSize();
            text.m_text.setPosition(place(text.m_position, {measured.x, measured.y}));
        }
    }
}

void PictureText::draw(gui::BackendRenderTarget& target, gui::RenderStates states) const {
    // Layer positions are relative to the tile's corner, so a change of m_pos needs no new layout.
    states.transform.translate(gui::Vector2f(m_pos));
    target.drawRoundedRectangle(states, gui::Vector2f(m_size), m_bgColor, m_radius, m_borders, m_borderColor);
    for (const Layer& layer : m_layers) {
        if (const auto* picture = std::get_if<Picture>(&layer)) {
            if (picture->m_sprite.isSet())
                target.drawSprite(states, picture->m_sprite);
        } else
            target.drawText(states, std::get<Text>(layer).m_text);
    }
}

// The item's picture goes in at index 0, under all that is there, and its overlays go on top. When
// fromItmds calls this for several items, the overlays therefore stay above all the item pictures.
// Overlay ids then belong to the first item that has such an overlay.
void PictureText::putItmd(const ItemTypeMetaData& itmd, Position pos, sf::Vector2f size) {
    addPicture(0, "", itemTexture(itmd.getIT()), pos, size, true, 1);
    const MetaDataItem& md = itmd.m_metaData;
    // Overlays 0.4 wide and shifted by 0.3 end exactly at the edge of the item's box: for a
    // full-size item centred at 0.5, one shifted right spans 0.6 to 1. y grows downwards, so a
    // negative shift moves up.
    const sf::Vector2f small = 0.4f * size;
    // Metadata from outside (another player's item link, a server list lacking an item) may name a kind
    // without an item: that overlay is left out.
    if (md.m_entityTarget) {
        if (auto it = DataLoader::tryGetItemTypeFromPresetEntity(md.m_entityTarget->presetEntity))
            addPicture(m_layers.size(), "entity_target", itemTexture(it), offset(pos, 0.3f * size.x, -0.3f * size.y),
                       small, true, 1);
        else
            LOG_WARNING(logger, "No item for entity kind {}: its overlay is left out",
                        presetEntityName(md.m_entityTarget->presetEntity));
    }
    if (md.m_skinInside) {
        if (auto it = DataLoader::tryGetItemTypeFromSkinEnum(md.m_skinInside->skinEnum))
            addPicture(m_layers.size(), "skin_inside", itemTexture(it), offset(pos, -0.3f * size.x, -0.3f * size.y),
                       small, true, 1);
        else
            LOG_WARNING(logger, "No item for skin {}: its overlay is left out", enumName(md.m_skinInside->skinEnum));
    }
    if (md.m_dyeInside) {
        if (auto it = DataLoader::tryGetItemTypeFromDyeEnum(md.m_dyeInside->dyeEnum))
            addPicture(m_layers.size(), "dye_inside", itemTexture(it), offset(pos, -0.3f * size.x, 0.3f * size.y),
                       small, true, 1);
        else
            LOG_WARNING(logger, "No item for dye {}: its overlay is left out", enumName(md.m_dyeInside->dyeEnum));
    }
    if (md.m_unsalable)
        addPicture(m_layers.size(), "unsalable", guiTexture(TextureGUIEnum::UNSALABLE), offset(pos, 0, -0.18f * size.y),
                   0.3f * size, true, 0.8f);
    if (md.m_quality) {
        // Bronze stands for any quality other than silver and gold.
        TextureGUIEnum star = TextureGUIEnum::BRONZE_STAR;
        if (md.m_quality->quality == QualityEnum::SILVER)
            star = TextureGUIEnum::SILVER_STAR;
        else if (md.m_quality->quality == QualityEnum::GOLD)
            star = TextureGUIEnum::GOLD_STAR;
        addPicture(m_layers.size(), "", guiTexture(star), offset(pos, 0, 0.2f * size.y), 0.2f * size, true, 1);
    }
}

PictureText PictureText::fromItemTypeMetaData(const ItemTypeMetaData& itmd) {
    PictureText tile;
    tile.putItmd(itmd, POS_CENTER, {1, 1});
    return tile;
}

PictureText PictureText::fromItemStack(const ItemStack& itemStack, bool showName) {
    PictureText tile = fromItemTypeMetaData(itemStack.getITMD());
    // Added after the overlays, so the count is drawn over them.
    tile.addText(tile.getNbLayer(), "", plainText(std::to_string(itemStack.getNb())), POS_DOWN_RIGHT, 0.25f);
    if (showName)
        addName(tile, tile.getNbLayer(), itemStack.getIT());
    return tile;
}

PictureText PictureText::fromItemTypeMetaDataWithName(const ItemTypeMetaData& itmd) {
    PictureText tile = fromItemTypeMetaData(itmd);
    // Index 1 puts the name just above the item picture and below the overlays, whereas
    // fromItemStack puts it on top of everything.
    addName(tile, 1, itmd.getIT());
    return tile;
}

PictureText PictureText::fromItemTypeName(std::shared_ptr<const ItemType> it) {
    PictureText tile;
    tile.addPicture(0, "", itemTexture(it), POS_CENTER, {1, 1}, true, 1);
    addName(tile, 1, it);
    return tile;
}

// A single item fills the tile. Several sit on a circle of radius 0.25 around the middle, each in
// a box of 1/n, and an empty list gives a tile without layers.
PictureText PictureText::fromItmds(const std::vector<ItemTypeMetaData>& itmds) {
    if (itmds.size() == 1)
        return fromItemTypeMetaData(itmds.front());
    PictureText tile;
    const float n = static_cast<float>(itmds.size());
    for (std::size_t i = 0; i < itmds.size(); ++i) {
        // Starts at 45 degrees and goes counterclockwise, the sine being subtracted because y
        // grows downwards. Two items are centred near (0.68, 0.32) and (0.32, 0.68), each half the
        // tile in size.
        const float a = pi / 4 + static_cast<float>(i) * 2 * pi / n;
        tile.putItmd(itmds[i], {0.5f + 0.25f * std::cos(a), 0.5f - 0.25f * std::sin(a)}, {1 / n, 1 / n});
    }
    return tile;
}

PictureText PictureText::fromMoney(std::uint64_t amount) {
    PictureText tile;
    tile.addPicture(0, "", guiTexture(TextureGUIEnum::MONEY), POS_CENTER, {1, 1}, true, 1);
    tile.addText(1, "", plainText(std::to_string(amount)), POS_CENTER, 0.5f);
    return tile;
}

PictureText PictureText::fromMoneyRounded(double amount, unsigned decimals) {
    PictureText tile;
    tile.addPicture(0, "", guiTexture(TextureGUIEnum::MONEY), POS_CENTER, {1, 1}, true, 1);
    tile.addText(1, "", plainText(to_string_with_precision(amount, static_cast<int>(decimals))), POS_CENTER, 0.5f);
    return tile;
}

namespace {

// A recipe with one output also shows that item's name. With several outputs only the pictures
// appear, without names or amounts.
PictureText fromOutputs(const Inventory& outputs) {
    std::vector<ItemTypeMetaData> itmds;
    for (const ItemStack& stack : outputs.getItemsWithoutConstraint())
        itmds.push_back(stack.getITMD());
    PictureText tile = PictureText::fromItmds(itmds);
    if (itmds.size() == 1)
        addName(tile, tile.getNbLayer(), itmds.front().getIT());
    return tile;
}

} // namespace

PictureText PictureText::fromRecipe(const std::shared_ptr<const Recipe>& recipe) {
    return fromOutputs(recipe->getOutputs());
}

PictureText PictureText::fromRecipe(const std::shared_ptr<const FurnaceRecipe>& recipe) {
    return fromOutputs(recipe->getOutputs());
}

PictureText PictureText::fromRecipe(const std::shared_ptr<const QualityRecipe>& recipe) {
    PictureText tile = fromItmds({ItemTypeMetaData(recipe->getItToImprove())});
    addName(tile, tile.getNbLayer(), recipe->getItToImprove());
    // The boxes are 0.25 wide but only 0.15 apart, so neighbours overlap and the later star is
    // drawn over the earlier one.
    const std::pair<TextureGUIEnum, float> stars[] = {
        {TextureGUIEnum::BRONZE_STAR, 0.35f}, {TextureGUIEnum::SILVER_STAR, 0.5f}, {TextureGUIEnum::GOLD_STAR, 0.65f}};
    for (const auto& [star, x] : stars)
        tile.addPicture(tile.getNbLayer(), "", guiTexture(star), {x, 0.32f}, {0.25f, 0.25f}, true, 1);
    return tile;
}

// Coin and price share one anchor, and the price is added second so that it is drawn over the
// coin. Their ids let a caller find both layers without knowing how many overlays the item has.
PictureText PictureText::fromOffer(const ItemStack& isSold, std::uint64_t unitPrice) {
    PictureText tile = fromItemStack(isSold, false);
    tile.addPicture(tile.getNbLayer(), "money", guiTexture(TextureGUIEnum::MONEY), POS_UP, {0.4f, 0.4f}, true, 1);
    tile.addText(tile.getNbLayer(), "unitPrice", plainText(std::to_string(unitPrice)), POS_UP, 0.25f);
    return tile;
}
