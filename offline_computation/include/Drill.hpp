#pragma once

// A resource collector: each production finishes one item per cooldown and holds it until an inserter takes
// it; the next item of that production starts only then.

#include "Processable.hpp"

#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace offlineComp {

class Drill final : public Processable {
public:
    struct Prod {
        ItemTypeMetaData itmd;
        std::uint32_t CDFrame;
        // 0: a finished item waits.
        std::uint32_t nbFrameLeft;
    };

    Drill(unsigned id, nlohmann::json& entity);

    std::optional<ItemTypeMetaData> giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                             unsigned& progress) override;
    // Whatever is asked, giveItem gives nothing.
    bool givesNothing() const {
        return std::none_of(m_prods.begin(), m_prods.end(), [](const Prod& prod) { return prod.nbFrameLeft == 0; });
    }
    bool receiveItem(const ItemTypeMetaData&, unsigned&) override { return false; }

    void progress(unsigned nbFrame) {
        for (auto& prod : m_prods)
            prod.nbFrameLeft -= nbFrame < prod.nbFrameLeft ? nbFrame : prod.nbFrameLeft;
    }
    std::uint32_t nbFrameUntilNewState() const {
        std::uint32_t result = std::numeric_limits<std::uint32_t>::max();
        for (const auto& prod : m_prods)
            if (prod.nbFrameLeft != 0 && prod.nbFrameLeft < result)
                result = prod.nbFrameLeft;
        return result;
    }
    void saveToJson();
    void hashPhase(PhaseHash& hash) const;
    bool samePhase(const Drill& other) const;

    std::vector<Prod> m_prods;
    unsigned m_id;
    nlohmann::json* m_mutableJson;
};

} // namespace offlineComp
