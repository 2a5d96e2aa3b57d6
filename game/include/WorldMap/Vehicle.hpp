#pragma once

// A vehicle on the road: one journey from the server, out along its route and back, placed where the
// server's clock says. Held by value in the world map's list; the item must stand for a vehicle kind.

#include "Graphics/SFML/SpriteSheetSFML.hpp"
#include "Item/ItemStack.hpp"
#include "Utils/PosPath.hpp"

#include <gui/String.hpp>

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <functional>

class WorldMap;

class Vehicle {
public:
    // `path` holds the route's land centres from start to destination. The position of the current server
    // time is computed once, without advancing time or animation.
    Vehicle(std::reference_wrapper<WorldMap> worldMap, gui::String owner, sf::Vector2i tileStart, sf::Vector2i tileEnd,
            sf::Time cachedServerTime, sf::Time timeStart, sf::Time timeEnd, bool infiniteTravel, ItemStack isVeh,
            const PosPath& path);

    bool mouseIsOn(sf::Vector2f cooMap) const;
    const gui::String& getOwner() const { return m_owner; }
    sf::Vector2i getTileStart() const { return m_tileStart; }
    sf::Vector2i getTileEnd() const { return m_tileEnd; }
    sf::Time getTimeStart() const { return m_timeStart; }
    sf::Time getTimeEnd() const { return m_timeEnd; }
    float getProgress() const { return m_progress; }
    bool isToRemove() const { return m_toRemove; }
    const ItemStack& getItem() const { return m_isVeh; }
    const PosPath& getPath() const { return m_path; }
    const SpriteSheetSFML& getSprite() const { return m_ss; }
    unsigned int getIndexNextPosPath() const { return m_indexNextPosPath; }

    void updateUPS(const sf::Time& timeElapsed);
    void draw(sf::RenderTarget& target);
    // The dye's shader (none without a dye or without shaders), and the sprite's two triangles in map pixels, as
    // its draw would make them: vehicles of one picture and shader are drawn together.
    const sf::Shader* getShader() const;
    void appendTriangles(sf::VertexArray& array) const;
    void drawPath(sf::RenderTarget& target);

private:
    // The place of the current server time; returns the raw ratio of the journey done.
    float placeOnPath();

    bool m_toRemove = false;
    std::reference_wrapper<WorldMap> m_worldMap;
    ItemStack m_isVeh;
    SpriteSheetSFML m_ss;
    sf::Vector2i m_tileStart;
    sf::Vector2i m_tileEnd;
    bool m_infiniteTravel;
    gui::String m_owner;
    sf::Time m_cachedServerTime;
    sf::Time m_timeStart;
    sf::Time m_timeEnd;
    float m_progress = 0.f;
    PosPath m_path;
    float m_fullDistancePath = 0.f;
    unsigned int m_indexNextPosPath = 0;
};
