/*
 * Chooses, scales and places the picture an entity is drawn with, from whichever optional
 * components it has. updateSprites gets the picture from m_spriteInfo and scales it to its tiles,
 * updatePos places it, and setAnimation alters that same transform for an animation while the
 * C_Sprite keeps the earlier one to put back. A position or scale set while an animation is stored
 * is therefore overwritten by the saved one at the next setAnimation.
 */
#include "Systems/Sprite.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Item/ItemType.hpp"
#include "Map/TileSize.hpp"
#include "Utils/Assert.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/common.hpp"

#include <numbers>
#include <stdexcept>

namespace Systems::Sprite {

// Requires a C_Sprite. The other components are optional: an absent one leaves its selector empty
// in the getSpriteSheet call.
void updateSprites(ecs::entity entity, ecs::registry& reg) {
    C_Sprite& c_sprite = reg.get<C_Sprite>(entity);
    std::optional<SkinEnum> skin;
    if (const auto* c = reg.try_get<C_Customizable>(entity); c != nullptr && c->m_skin)
        skin = DataLoader::tryGetSkinEnumFromItemType(c->m_skin->getIT());
    std::optional<UndergroundType> undergroundType;
    C_Belt* c_belt = reg.try_get<C_Belt>(entity);
    if (c_belt != nullptr) {
        undergroundType = c_belt->m_undergroundType;
        c_belt->m_nbCellShown = 0;
    }
    std::optional<Orientation> orientation;
    if (const auto* c = reg.try_get<C_Orientation>(entity))
        orientation = c->getOrientation();
    std::optional<unsigned int> variant;
    if (const auto* c = reg.try_get<C_Resource>(entity))
        variant = c->m_numTexture;

    try {
        c_sprite.m_sprite = c_sprite.m_spriteInfo->getSpriteSheet(variant, skin, orientation, undergroundType);
    } catch (const std::runtime_error& e) {
        // Without a skin, a second attempt would repeat the same arguments, so the error goes to
        // the caller. With one, the plain picture is tried, and a failure there also goes out.
        if (!skin)
            throw;
        LOG_WARNING(logger, "no picture for this skin, plain picture drawn: {}", e.what());
        c_sprite.m_sprite = c_sprite.m_spriteInfo->getSpriteSheet(variant, std::nullopt, orientation, undergroundType);
    }
    // The bounds read below need the loaded picture.
    c_sprite.m_sprite.waitLoaded();

    if (const auto* c_tileable = reg.try_get<C_Tileable>(entity)) {
        const sf::Vector2u size =
            MyMaths::getTileSizeAbs(c_tileable->getTileableInfo()->getRefTileSheet().getRelativesTiles());
        // Local bounds ignore the current scale, so a second run gives the same result: two tiles
        // across a picture 128 wide give 2 * tilePx / 128.
        const sf::FloatRect local = c_sprite.m_sprite.getLocalBounds();
        if (local.width > 0.f && local.height > 0.f)
            c_sprite.m_sprite.setScale(static_cast<float>(size.x) * tilePx / local.width,
                                       static_cast<float>(size.y) * tilePx / local.height);
        else
            LOG_WARNING(logger, "picture without size, scale kept: {}", c_sprite.m_sprite.getPath().string());
    }
}

void updatePos(ecs::entity entity, ecs::registry& reg) {
    C_Sprite& c_sprite = reg.get<C_Sprite>(entity);
    const auto* c_tileable = reg.try_get<C_Tileable>(entity);
    if (c_tileable == nullptr) {
        if (const auto* c_resource = reg.try_get<C_Resource>(entity))
            c_sprite.m_sprite.setPosition(c_resource->m_pos);
        return;
    }
    const sf::Vector2i tile = c_tileable->getPosTile();
    sf::Vector2f p(static_cast<float>(tile.x) * tilePx, static_cast<float>(tile.y) * tilePx);
    // The corner turns about the centre of the entity's own tile, in quarter turns: with two of
    // them, tile (2, 3) moves its corner from (2, 3) to (3, 4), in units of tilePx.
    if (const auto* c_ori = reg.try_get<C_Orientation>(entity)) {
        const std::optional<unsigned int> nbRota = c_sprite.m_spriteInfo->getNb90RotWithRef(c_ori->getOrientation());
        QM_ASSERT(nbRota);
        const sf::Vector2f center((static_cast<float>(tile.x) + 0.5f) * tilePx,
                                  (static_cast<float>(tile.y) + 0.5f) * tilePx);
        p = MyMaths::rotatePointFromCenter(p, center, static_cast<float>(*nbRota) * std::numbers::pi_v<float> / 2.f);
    }
    c_sprite.m_sprite.setOrigin(0.f, 0.f);
    c_sprite.m_sprite.setPosition(p);
}

void setAnimation(C_Sprite& c_sprite, const std::optional<C_Sprite::Animation>& animation) {
    if (!animation && !c_sprite.m_animation)
        return;
    SpriteSheetSFML& s = c_sprite.m_sprite;
    // Restored before the save below; otherwise replacing a running animation would save its
    // altered transform as the normal one.
    if (c_sprite.m_animation) {
        s.setPosition(c_sprite.m_savePos);
        s.setScale(c_sprite.m_saveScale);
        s.setOrigin(c_sprite.m_saveOrigin);
    }
    c_sprite.m_animation = animation;
    c_sprite.m_numFrameAnim = 0;
    if (animation) {
        c_sprite.m_saveScale = s.getScale();
        c_sprite.m_savePos = s.getPosition();
        c_sprite.m_saveOrigin = s.getOrigin();
        if (animation->type == C_Sprite::Animation::Type::DISTORTION) {
            // Position and origin move to the middle together, so the picture does not jump but
            // then scales about its centre: a global box starting at 100 and 64 wide gives x =
            // 132.
            const sf::FloatRect b = s.getGlobalBounds();
            const sf::FloatRect l = s.getLocalBounds();
            s.setPosition(b.left + b.width / 2.f, b.top + b.height / 2.f);
            s.setOrigin(l.width / 2.f, l.height / 2.f);
        }
    }
}

void setProcessing(C_Sprite& c_sprite, bool processing) {
    c_sprite.m_processing = processing;
}

void setPosVisuNoRecipe(C_RecipeProcessing& machine, const C_Sprite& c_sprite) {
    setPosVisuNoRecipe_t(machine, c_sprite);
}
void setPosVisuNoRecipe(C_Furnace& machine, const C_Sprite& c_sprite) {
    setPosVisuNoRecipe_t(machine, c_sprite);
}
void setPosVisuNoRecipe(C_QualityImprover& machine, const C_Sprite& c_sprite) {
    setPosVisuNoRecipe_t(machine, c_sprite);
}

} // namespace Systems::Sprite
