// The land save as the land loader reads it, in headless texture mode. A save it takes is stepped a few times
// and saved; that save loads into a fresh land and saves again unchanged. A save it refuses raises only
// LandLoadError.

#include "FuzzSupport.hpp"

#include "land/LandFixture.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    land_support::prepareProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json save = nlohmann::json::parse(data, data + size, nullptr, false);
    if (save.is_discarded())
        return 0;
    land_support::LandFixture first(8, 8);
    try {
        first.land.loadFromJson(save);
    } catch (const LandLoadError&) {
        return 0;
    }
    first.step(4);
    const nlohmann::json stepped = first.land.getJsonSave();

    land_support::LandFixture second(8, 8);
    try {
        second.land.loadFromJson(nlohmann::json::parse(stepped.dump()));
    } catch (const LandLoadError&) {
        fuzz::fail("a land's own save loads");
    }
    fuzz::require(second.land.getJsonSave() == stepped, "a land's own save reloads unchanged");
    return 0;
}
