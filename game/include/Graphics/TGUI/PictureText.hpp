#pragma once

// The icon tile of the GUI: a rounded rectangle with a border holding an ordered list of picture and
// text layers, each placed by an anchor relative to the inside area and optionally named by an id.
// A plain value: whoever holds one sizes, places and draws it. Main thread only.
//
// Other code addresses layers by position and by id, so the factories' layer order is fixed:
// - item tiles (fromItemTypeMetaData, fromItemStack and those built on them): layer 0 is the item's
//   own picture;
// - fromItemStack: the count text is the last layer unless showName added "name" after it;
// - ids in use: "name", "unsalable", "time", "lock", "money", "unitPrice", "stats", "entity_target",
//   "skin_inside", "dye_inside". The empty id names nothing.

#include <gui/BackendRenderTarget.hpp>
#include <gui/Color.hpp>
#include <gui/Outline.hpp>
#include <gui/Sprite.hpp>
#include <gui/Text.hpp>
#include <gui/Texture.hpp>

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

class ItemStack;
class ItemType;
class ItemTypeMetaData;
class Recipe;
class FurnaceRecipe;
class QualityRecipe;

class PictureText {
public:
    // (0, 0) is the inside area's top-left corner, (1, 1) its bottom-right one.
    struct Position {
        float x = 0;
        float y = 0;
        friend bool operator==(const Position&, const Position&) = default;
    };

    static constexpr Position POS_UP_LEFT{0.f, 0.f};
    static constexpr Position POS_UP{0.5f, 0.f};
    static constexpr Position POS_UP_RIGHT{1.f, 0.f};
    static constexpr Position POS_LEFT{0.f, 0.5f};
    static constexpr Position POS_CENTER{0.5f, 0.5f};
    static constexpr Position POS_RIGHT{1.f, 0.5f};
    static constexpr Position POS_DOWN_LEFT{0.f, 1.f};
    static constexpr Position POS_DOWN{0.5f, 1.f};
    static constexpr Position POS_DOWN_RIGHT{1.f, 1.f};

    struct Picture {
        // Texture, opacity, and the pixel size and place the layout gives it.
        gui::Sprite m_sprite;
        Position m_position;
        // Fractions of the inside area's width and height.
        sf::Vector2f m_size;
        bool m_keepPictureRatio = true;
    };

    struct Text {
        // What is drawn: the whole text, or its start and "…" when even the smallest size is too wide.
        gui::Text m_text;
        gui::String m_wholeText;
        // Fraction of the tile's height; empty: the global text size.
        std::optional<float> m_relativeCharacterSize;
        Position m_position;
    };

    using Layer = std::variant<Picture, Text>;

    PictureText() = default;

    // ---- Factories: every tile is made at size (0, 0); the owner sizes it. ----
    // The item picture and its overlays; then the count (always, also 1); then "name" when showName.
    static PictureText fromItemStack(const ItemStack& itemStack, bool showName);
    // The item picture (layer 0) and the overlays of its metadata.
    static PictureText fromItemTypeMetaData(const ItemTypeMetaData& itmd);
    // As fromItemTypeMetaData, with "name" at index 1, below the overlays.
    static PictureText fromItemTypeMetaDataWithName(const ItemTypeMetaData& itmd);
    // The plain item picture and "name"; no overlays.
    static PictureText fromItemTypeName(std::shared_ptr<const ItemType> it);
    // The item's cell of the icon sheet. A cell index from the server's list that lies outside the sheet
    // gives an empty picture, with one warning per item type.
    static gui::Texture itemTexture(const std::shared_ptr<const ItemType>& it);
    // One item: fromItemTypeMetaData. Several: on a ring, item pictures below all overlays. None: empty.
    static PictureText fromItmds(const std::vector<ItemTypeMetaData>& itmds);
    // Every digit of the amount. Signed amounts are refused at compile time so that nothing negative or
    // wrapped reaches the tile (a literal takes a "u").
    static PictureText fromMoney(std::uint64_t amount);
    template <class T>
    requires std::is_signed_v<T>
    static PictureText fromMoney(T) = delete;
    // Fixed notation with exactly `decimals` digits, classic locale.
    static PictureText fromMoneyRounded(double amount, unsigned decimals);
    static PictureText fromRecipe(const std::shared_ptr<const Recipe>& recipe);
    static PictureText fromRecipe(const std::shared_ptr<const FurnaceRecipe>& recipe);
    static PictureText fromRecipe(const std::shared_ptr<const QualityRecipe>& recipe);
    // The stack without name, then "money" and "unitPrice" at the top.
    static PictureText fromOffer(const ItemStack& isSold, std::uint64_t unitPrice);

    // ---- Layers: a new layer's index may be at most getNbLayer(), else std::out_of_range. ----
    // An id already in use stays on the earlier layer.
    void addPicture(std::size_t indexLayer, const std::string& id, const gui::Texture& texture, Position position,
                    sf::Vector2f size, bool keepPictureRatio, float opacity);
    // Keeps the text's string and style; the font becomes the global one, the colour white, the outline black.
    void addText(std::size_t indexLayer, const std::string& id, const gui::Text& text, Position position,
                 std::optional<float> relativeCharacterSize);
    // An index out of range, or an id naming no layer, does nothing.
    void removeLayer(std::size_t indexLayer);
    void removeLayer(const std::string& id);
    std::optional<std::size_t> getLayerIndexById(const std::string& id) const;
    std::size_t getNbLayer() const { return m_layers.size(); }
    const std::vector<Layer>& getLayers() const { return m_layers; }

    // std::out_of_range at or past getNbLayer(); a layer of the other kind is left alone.
    void setText(std::size_t indexLayer, const gui::String& text);
    void setTextColor(std::size_t indexLayer, gui::Color color);
    void setImageOpacity(std::size_t indexLayer, float opacity);

    // ---- Appearance ----
    void setSize(sf::Vector2f size);
    sf::Vector2f getSize() const { return m_size; }
    // Applied when drawing; layer places are relative to the tile's top-left corner.
    void setPosition(sf::Vector2f position) { m_pos = position; }
    sf::Vector2f getPosition() const { return m_pos; }
    void setBackgroundColor(gui::Color color) { m_bgColor = color; }
    gui::Color getBackgroundColor() const { return m_bgColor; }
    void setBorderColor(gui::Color color) { m_borderColor = color; }
    gui::Color getBorderColor() const { return m_borderColor; }
    float getRadius() const { return m_radius; }
    const gui::Borders& getBorders() const { return m_borders; }

    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const;

private:
    void insertLayer(std::size_t indexLayer, const std::string& id, Layer layer);
    void updateSizePos();
    // The item picture at index 0 and its metadata overlays appended.
    void putItmd(const ItemTypeMetaData& itmd, Position pos, sf::Vector2f size);

    sf::Vector2f m_size;
    sf::Vector2f m_pos;
    float m_radius = 0;
    gui::Borders m_borders;
    gui::Color m_bgColor;
    gui::Color m_borderColor;
    std::vector<Layer> m_layers;
    std::unordered_map<std::string, std::size_t> m_ids;
};
