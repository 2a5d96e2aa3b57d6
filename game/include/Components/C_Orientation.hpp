#pragma once

// Orientation of an entity and how it turns. Holds the scene through a reference_wrapper (assignable).

#include "DataEntity/GeometryInfo.hpp"
#include "Utils/Orientation.hpp"

#include <ecs/entity.hpp>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>

class LandCore;

class C_Orientation {
public:
    C_Orientation(std::shared_ptr<const OrientationInfo> orientationInfo, ecs::entity entity,
                  std::reference_wrapper<LandCore> sc);

    const std::shared_ptr<const OrientationInfo>& getOrientationInfo() const { return m_orientationInfo; }
    // T_4: both sides a quarter turn clockwise; T_12: the next of the twelve in fixed order.
    void nextOrientationClockwise();
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    Orientation getOrientation() const { return m_orientation; }

    // {"orientation": "S_N"}. Reading a text that names no orientation raises std::invalid_argument.
    void saveToJson(nlohmann::json& j) const;
    void loadFromJson(const nlohmann::json& j);

private:
    ecs::entity m_entity;
    std::reference_wrapper<LandCore> m_sc;
    std::shared_ptr<const OrientationInfo> m_orientationInfo;
    Orientation m_orientation = Orientation::S_N;
};
