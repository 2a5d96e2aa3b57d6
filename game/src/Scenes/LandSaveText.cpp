/*
 * Turns a land save into text for a request: JSON, then compressed, then base64. The bounded
 * variant returns nothing when either the JSON or the final request is too large.
 */
#include "Scenes/LandSaveText.hpp"

#include "Utils/Base64.hpp"
#include "Utils/common.hpp"

#include <nlohmann/json.hpp>
#include <zstream/zstream.hpp>

#include <sstream>

namespace {

std::string encodeText(const std::string& text) {
    std::ostringstream compressed;
    {
        // The stream lives in its own block so that it is closed before the compressed bytes are
        // read.
        zstream::ostream gz(compressed, zstream::defaultBufferSize);
        gz.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Finishes the member; the destructor would swallow an error.
        gz.flush();
    }
    return base64_encode(compressed.str());
}

} // namespace

std::string encodeLandSave(const nlohmann::json& save) {
    return encodeText(save.dump());
}

std::optional<std::string> encodeLandSaveWithin(const nlohmann::json& save, std::size_t bodyOverhead,
                                                const LandSaveBounds& bounds) {
    const std::string text = save.dump();
    // Checked before compressing, as this bound is on the plain text.
    if (text.size() > bounds.dump) {
        LOG_ERROR(logger, "Land save not sent: its text is {} bytes, the server takes {}", text.size(), bounds.dump);
        return std::nullopt;
    }
    std::string encoded = encodeText(text);
    // Base64 makes 4 characters of 3 bytes, so the encoded size is what counts here.
    if (encoded.size() + bodyOverhead > bounds.body) {
        LOG_ERROR(logger, "Land save not sent: its request is {} bytes, the server takes {}",
                  encoded.size() + bodyOverhead, bounds.body);
        return std::nullopt;
    }
    return encoded;
}
