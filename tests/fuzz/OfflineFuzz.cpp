// The offline computation over a land save: the first byte gives the frames away (times 16), the rest is the
// save. A save it takes gives an advanced save that it takes again, and the same save gives the same result;
// with no frame away, the save comes back as it is.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "offline.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>

namespace {

std::optional<nlohmann::json> advanced(const nlohmann::json& save, unsigned frames) {
    try {
        return offlineComp::compute(save, frames);
    } catch (const offlineComp::SaveError&) {
    } catch (const nlohmann::json::exception&) {
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    catalogue_support::loadFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const unsigned frames = unsigned{data[0]} * 16;
    const nlohmann::json save = nlohmann::json::parse(data + 1, data + size, nullptr, false);
    if (save.is_discarded())
        return 0;
    const auto once = advanced(save, frames);
    if (!once)
        return 0;
    if (frames == 0) {
        // No frame to run: the save comes back as it is, unread.
        fuzz::require(*once == save, "no frame gives the save back");
        return 0;
    }
    fuzz::require(advanced(save, frames) == once, "the same save advances the same way");
    fuzz::require(advanced(*once, 16).has_value(), "an advanced save is a save the computation takes");
    return 0;
}
