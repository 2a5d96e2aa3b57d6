/*
 * Answers what a resource collector covers and yields: a radius is scaled by quality, another kind
 * of area is returned as stored, and an entity or tile without an entry gives empty Yields instead
 * of an error.
 */
#include "DataEntity/MachineInfo.hpp"

ResourceCollectorInfo::ParamAreaCollected
ResourceCollectorInfo::getParamAreaCollected(std::optional<QualityEnum> quality) const {
    if (const auto* radius = std::get_if<float>(&m_paramAreaCollected))
        return qualityScale::factor(*radius, quality, qualityScale::machineSpeed);
    return m_paramAreaCollected;
}

ResourceCollectorInfo::Yields ResourceCollectorInfo::getISProducedFor(PresetEntity presetEntity) const {
    const auto it = m_listResourceCollected.find(presetEntity);
    return it == m_listResourceCollected.end() ? Yields{} : it->second;
}

ResourceCollectorInfo::Yields ResourceCollectorInfo::getISProducedFor(TileEnum tileEnum) const {
    const auto it = m_listTerrainCollected.find(tileEnum);
    return it == m_listTerrainCollected.end() ? Yields{} : it->second;
}
