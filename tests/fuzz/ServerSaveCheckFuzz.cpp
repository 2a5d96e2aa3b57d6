// The server's check of an uploaded land save. The input is tried twice: as the uploaded text itself, and as a
// save's JSON packed as the client packs it. Every refusal is one of the two ids; a save it takes is JSON the
// client reads, whose ground and warehouse slots are what the check reports.

#include "FuzzSupport.hpp"
#include "ServerFuzzSupport.hpp"

#include "server/Game/SaveCheck.hpp"

#include "Utils/Base64.hpp"

#include <nlohmann/json.hpp>
#include <zstream/zstream.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace {

using server::game::CheckedSave;

const CheckedSave* checked(const std::variant<CheckedSave, std::string>& result) {
    if (const auto* refusal = std::get_if<std::string>(&result)) {
        fuzz::require(*refusal == "Invalid save" || *refusal == "Save too large", "a refusal is one of two ids");
        return nullptr;
    }
    return &std::get<CheckedSave>(result);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::loadServerCatalogue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checked(server::game::checkSave(text));

    const auto result = server::game::checkSave(base64_encode(zstream::gzip(text)));
    const CheckedSave* save = checked(result);
    if (save == nullptr)
        return 0;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    fuzz::require(doc.is_object(), "a save the server takes is a JSON object the client reads");
    fuzz::require(doc.at("tile_map") == save->tileMap, "the checked ground is the save's");
    fuzz::require(server::game::warehouseSlotsOfEntities(doc.at("entities").dump()) == save->warehouseSlots,
                  "the checked slots are the entities' slots");
    return 0;
}
