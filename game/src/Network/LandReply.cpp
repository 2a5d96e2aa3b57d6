#include "Network/LandReply.hpp"

#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Utils/Base64.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/common.hpp"

#include <zstream/zstream.hpp>

#include <string>

bool readLandReply(const http::Response& r, LandReply& land) {
    if (r.status_code != 200) {
        LOG_ERROR(logger, "Getting the land failed (status {})", r.status_code);
        return false;
    }
    return Reply::guard(MapService::kGetMap, [&] {
        const nlohmann::json body = Reply::parseObject(r.text);
        land.steps = Reply::u32(body, "nb_frame_offline");
        land.soldItems = Reply::inventory(body, "offline_sold_items");
        land.soldPrice = Reply::u64(body, "offline_sold_price");
        const std::string gz = base64_decode(Reply::text(body, "save"));
        // No larger than the server lets a save be: a small reply must not inflate to gigabytes. A gzip trailer
        // past the limit is refused before inflating: valid data inflates to at least what its trailer gives.
        const bool isGzip = gz.size() >= 2 && gz[0] == '\x1f' && gz[1] == '\x8b';
        if (isGzip && zstream::gzipTrailerSize(gz).value_or(0) > kMaxSaveBytes)
            throw Reply::Malformed("the save inflates past " + std::to_string(kMaxSaveBytes) + " bytes");
        land.save = nlohmann::json::parse(zstream::decompress(gz, {.maxOutput = kMaxSaveBytes}));
        if (!land.save.is_object())
            throw Reply::Malformed("the save is not an object");
    });
}
