#include "Scenes/LandSaveText.hpp"

#include "Utils/Base64.hpp"

#include <nlohmann/json.hpp>
#include <zstream/zstream.hpp>

#include <sstream>

std::string encodeLandSave(const nlohmann::json& save) {
    const std::string text = save.dump();
    std::ostringstream compressed;
    {
        zstream::ostream gz(compressed, zstream::defaultBufferSize);
        gz.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Finishes the member; the destructor would swallow an error.
        gz.flush();
    }
    return base64_encode(compressed.str());
}
