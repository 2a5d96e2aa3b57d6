/*
 * Holds a preset entity's value and name, and gives it processing info with a single default-built
 * position, with or without a reference orientation. Each setter replaces the whole info, so the
 * last call wins.
 */
#include "DataEntity/PresetEntityType.hpp"

#include <utility>

PresetEntityType::PresetEntityType(PresetEntity presetEntity, sf::String name)
    : m_presetEntity(presetEntity), m_name(std::move(name)) {}

void PresetEntityType::setDefaultProcessingInfo() {
    auto info = std::make_shared<ProcessingInfo>();
    info->addRefRefPosProcessing(ProcessingInfo::RefPosProcessing(PosProcessing()));
    m_processingInfo = std::move(info);
}

void PresetEntityType::setDefaultProcessingInfoOriented(Orientation ref) {
    auto info = std::make_shared<ProcessingInfo>();
    info->addRefRefPosProcessing(ProcessingInfo::RefPosProcessing(PosProcessing(), ref));
    m_processingInfo = std::move(info);
}
