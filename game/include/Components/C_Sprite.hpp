#pragma once

// The picture of an entity with its optional procedural animation and the transform saved at its start.

#include "DataEntity/SpriteInfo.hpp"
#include "Graphics/SFML/SpriteSheetSFML.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <optional>

struct C_Sprite {
    struct Animation {
        enum class Type { VIBRATION = 0, DISTORTION = 1 };
        Type type = Type::VIBRATION;
        std::uint32_t framePerCycle = 0;
        float amplitude = 0.f;
        bool operator==(const Animation&) const = default;
    };

    // What the step reads of every sprite comes first, in one cache line.
    std::optional<Animation> m_animation;
    std::uint32_t m_numFrameAnim = 0;
    // Changed only through Systems::Sprite::setProcessing.
    bool m_processing = false;
    sf::Vector2f m_savePos;
    sf::Vector2f m_saveScale;
    sf::Vector2f m_saveOrigin;
    std::shared_ptr<const SpriteInfo> m_spriteInfo;
    SpriteSheetSFML m_sprite;
};
