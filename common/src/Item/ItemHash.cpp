/*
 * Hashes item metadata and typed items, mixing in just the metadata parts that are present.
 */
#include "Item/ItemTypeMetaData.hpp"
#include "Item/MetaDataItem.hpp"

#include "DataEntity/EntityType.hpp"
#include "Utils/MyHash.hpp"

std::size_t std::hash<MetaDataItem>::operator()(const MetaDataItem& md) const noexcept {
    std::size_t seed = 0;
    // The part carries no value to hash, so a fixed number marks its presence.
    if (md.m_unsalable)
        hash_combine(seed, 850);
    if (md.m_entityTarget)
        hash_combine(seed, md.m_entityTarget->presetEntity);
    if (md.m_skinInside)
        hash_combine(seed, md.m_skinInside->skinEnum);
    if (md.m_dyeInside)
        hash_combine(seed, md.m_dyeInside->dyeEnum);
    if (md.m_quality)
        hash_combine(seed, md.m_quality->quality);
    return seed;
}

std::size_t std::hash<ItemTypeMetaData>::operator()(const ItemTypeMetaData& itmd) const noexcept {
    // The type counts by address, so the hash can differ between runs and must not be stored.
    return (std::hash<MetaDataItem>{}(itmd.m_metaData) << 1) ^ std::hash<const ItemType*>{}(itmd.getIT().get());
}
