#include "Systems/Render.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "Graphics/SFML/Line.hpp"
#include "Systems/Processing.hpp"
#include "Utils/Assert.hpp"
#include "Utils/vectorUtils.hpp"

#include <SFML/Graphics/CircleShape.hpp>

#include <algorithm>
#include <optional>
#include <vector>

namespace Systems::Render {

namespace {

const sf::Color blue(0, 0, 255);

// The inserters shown in detailed form beside the selection: those serving its building, or the first belt of its
// path, else the last one.
class LinkedInserters {
public:
    LinkedInserters(const ecs::registry& reg, ecs::entity selected) {
        if (selected == ecs::null)
            return;
        if (const auto* path = reg.try_get<C_BeltPath>(selected)) {
            if (path->m_path.empty())
                return;
            add(processingOf(reg, path->m_path.front().entity));
            add(processingOf(reg, path->m_path.back().entity));
        } else {
            add(reg.try_get<C_Processing>(selected));
        }
    }

    bool isLinked(ecs::entity inserter) const { return vecAlgo::isIn(m_linked, inserter); }

private:
    static const C_Processing* processingOf(const ecs::registry& reg, ecs::entity belt) {
        return reg.valid(belt) ? reg.try_get<C_Processing>(belt) : nullptr;
    }

    void add(const C_Processing* processing) {
        if (processing == nullptr)
            return;
        for (const std::vector<ecs::entity>& list : {processing->getInputs(), processing->getOutputs()})
            m_linked.insert(m_linked.end(), list.begin(), list.end());
    }

    std::vector<ecs::entity> m_linked;
};

void drawEndCircle(sf::RenderTarget& target, sf::Vector2f center) {
    sf::CircleShape circle(12.f, 30);
    circle.setOrigin(12.f, 12.f);
    circle.setPosition(center);
    circle.setFillColor(sf::Color(0, 0, 255, 100));
    circle.setOutlineColor(blue);
    circle.setOutlineThickness(2.f);
    target.draw(circle);
}

sf::Vector2f centerOf(const sf::FloatRect& r) {
    return {r.left + r.width / 2.f, r.top + r.height / 2.f};
}

} // namespace

void setShaderUniforms(sf::Shader& shader, DyeEnum dye, sf::Time timeClock) {
    switch (dye) {
        case DyeEnum::RED:
        case DyeEnum::MULTICOLOR:
            return;
        case DyeEnum::DISTORTION:
            shader.setUniform("time", timeClock.asSeconds());
            shader.setUniform("amplitude", 0.01f);
            shader.setUniform("frequency", 2.0f);
            return;
        case DyeEnum::GLITCHY:
            shader.setUniform("time", timeClock.asSeconds());
            return;
    }
}

void drawSprite(const ecs::registry& reg, sf::RenderTarget& target, sf::Time timeClock, ecs::entity entity) {
    const C_Sprite& c_sprite = reg.get<C_Sprite>(entity);
    if (const auto* c = reg.try_get<C_Customizable>(entity); c != nullptr && c->m_dye) {
        const std::optional<DyeEnum> dye = DataLoader::tryGetDyeEnumFromItemType(c->m_dye->getIT());
        QM_ASSERT(dye.has_value() && "de");
        if (sf::Shader* shader = TextureLoader::get().requestShader(*dye)) {
            setShaderUniforms(*shader, *dye, timeClock);
            target.draw(c_sprite.m_sprite, sf::RenderStates(shader));
            return;
        }
    }
    target.draw(c_sprite.m_sprite);
}

void drawOutlines(const C_Outline& outline, sf::RenderTarget& target) {
    for (const Line& line : outline.m_lines)
        line.draw(target);
}

void drawConnectedUnderground(const ecs::registry& reg, sf::RenderTarget& target, ecs::entity entity) {
    const C_Belt& belt = reg.get<C_Belt>(entity);
    const ecs::entity partner = belt.m_connectedUnderground;
    if (!reg.valid(partner) || !reg.all_of<C_Sprite>(partner) || !reg.all_of<C_Sprite>(entity))
        return;
    const sf::Vector2f a = centerOf(reg.get<C_Sprite>(entity).m_sprite.getGlobalBounds());
    const sf::Vector2f b = centerOf(reg.get<C_Sprite>(partner).m_sprite.getGlobalBounds());
    drawEndCircle(target, a);
    drawEndCircle(target, b);
    Line(a, b, Line::Tip::None, 4.f, blue, 0.f, sf::Color::Black).draw(target);
}

void draw(const C_Inserter& inserter, sf::RenderTarget& target, bool detailed) {
    if (detailed)
        inserter.m_arrowDetailedVisu.draw(target);
    if (inserter.m_itmdTransmitting) {
        if (inserter.m_stuck) {
            if (!detailed)
                target.draw(inserter.m_spriteStuck);
        } else if (inserter.m_CDFrame != 0) {
            target.draw(inserter.m_spriteItem);
        }
    }
    if (detailed) {
        inserter.m_CDDetailedVisu.draw(target);
        target.draw(inserter.m_spriteItemDetailedVisu);
        if (inserter.m_drawStar)
            target.draw(inserter.m_spriteStarDetailedVisu);
    }
}

void drawItems(const C_BeltPath& path, sf::RenderTarget& target, bool debugMode) {
    // The circle's points cost 30 sines and cosines: made only in debug mode.
    std::optional<sf::CircleShape> circle;
    if (debugMode) {
        circle.emplace(24.f, 30);
        circle->setOrigin(24.f, 24.f);
        circle->setFillColor(sf::Color::Transparent);
        circle->setOutlineColor(blue);
        circle->setOutlineThickness(1.f);
    }
    // Items of one kind follow each other on a path: their picture is made once per run of a kind.
    sf::Sprite picture;
    const ItemType* pictured = nullptr;
    for (const C_BeltPath::ItemOnBelt& item : path.m_items) {
        if (!item.underground) {
            if (item.itmd.getIT().get() != pictured) {
                pictured = item.itmd.getIT().get();
                Systems::Utils::showItem(picture, item.itmd, 48.f);
            }
            picture.setPosition(item.sprite.getPosition());
            target.draw(picture);
        }
        if (circle) {
            circle->setPosition(item.sprite.getPosition());
            target.draw(*circle);
        }
    }
}

void drawCDVisu(const C_Balancer& balancer, sf::RenderTarget& target) {
    balancer.m_circleProgressBar.draw(target);
}

void renderOnTarget(const ecs::registry& reg, sf::RenderTarget& target, ecs::entity entitySelected, sf::Time timeClock,
                    bool detailedIO, bool debugMode) {
    const ecs::entity selected = reg.valid(entitySelected) ? entitySelected : ecs::null;
    const auto* selectedCollector = selected != ecs::null ? reg.try_get<C_ResourceCollector>(selected) : nullptr;

    for (const ecs::entity e : reg.view<C_Belt, C_Sprite>(ecs::exclude<C_Preview>))
        drawSprite(reg, target, timeClock, e);
    reg.view<C_BeltPath>().each([&](const C_BeltPath& path) { drawItems(path, target, debugMode); });
    if (selectedCollector != nullptr)
        selectedCollector->drawResourceCollectorZone(target);

    for (const ecs::entity e : reg.view<C_Sprite>(ecs::exclude<C_Inserter, C_Belt, C_Preview>)) {
        if (const auto* r = reg.try_get<C_Resource>(e); r != nullptr && r->m_behindTiledEntity && e != selected)
            continue;
        drawSprite(reg, target, timeClock, e);
    }

    if (selected != ecs::null) {
        if (const auto* outline = reg.try_get<C_Outline>(selected); outline != nullptr && !outline->m_highlighted)
            drawOutlines(*outline, target);
        if (selectedCollector != nullptr) {
            for (const ecs::entity e : reg.view<C_Sprite, C_Resource, C_Outline>())
                if (reg.get<C_Resource>(e).m_behindTiledEntity)
                    drawSprite(reg, target, timeClock, e);
            selectedCollector->drawResourceCollected(target);
        }
        if (!detailedIO) {
            if (reg.all_of<C_Belt>(selected))
                drawConnectedUnderground(reg, target, selected);
            if (const auto* inserter = reg.try_get<C_Inserter>(selected))
                draw(*inserter, target, true);
        }
    }

    if (detailedIO)
        for (const ecs::entity e : reg.view<C_Belt>())
            if (reg.get<C_Belt>(e).m_undergroundType == UndergroundType::ENTRY)
                drawConnectedUnderground(reg, target, e);

    reg.view<C_Quality>().each([&](const C_Quality& q) {
        for (const C_Quality::Star& star : q.m_stars)
            target.draw(star.sprite);
    });

    reg.view<C_RecipeProcessing>(ecs::exclude<C_Preview>).each([&](const C_RecipeProcessing& m) {
        drawVisuNoRecipe(m, target);
    });
    reg.view<C_Furnace>(ecs::exclude<C_Preview>).each([&](const C_Furnace& m) { drawVisuNoRecipe(m, target); });
    reg.view<C_QualityImprover>(ecs::exclude<C_Preview>).each([&](const C_QualityImprover& m) {
        drawVisuNoRecipe(m, target);
    });

    reg.view<C_Outline>().each([&](const C_Outline& outline) {
        if (outline.m_highlighted)
            drawOutlines(outline, target);
    });

    reg.view<C_Balancer>(ecs::exclude<C_Preview>).each([&](const C_Balancer& b) { drawCDVisu(b, target); });

    if (detailedIO) {
        reg.view<C_Inserter>().each([&](const C_Inserter& inserter) { draw(inserter, target, true); });
        return;
    }
    const LinkedInserters linked(reg, selected);
    for (const ecs::entity e : reg.view<C_Inserter>())
        if (e != selected)
            draw(reg.get<C_Inserter>(e), target, linked.isLinked(e));
}

} // namespace Systems::Render
