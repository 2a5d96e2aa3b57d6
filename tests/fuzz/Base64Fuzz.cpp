// Base64: the strict decoders accept exactly what the encoders write, the lenient decoder agrees with them on
// it, and any bytes survive both round trips.

#include "FuzzSupport.hpp"

#include "Utils/Base64.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Turns the lenient decoder's two expected exceptions into an empty optional, so its result
// compares directly with the strict decoder's. An exception of another type is not caught here and
// ends the run.
std::optional<std::string> lenient(const std::string& text, bool removeLinebreaks) {
    try {
        return base64_decode(text, removeLinebreaks);
    } catch (const std::out_of_range&) {
    } catch (const std::runtime_error&) {
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The input is first taken as encoded text. Encoding the decoded bytes must give the same text
    // back, so no two texts accepted in one form may share their bytes.
    if (const auto bytes = base64_decode_strict(input, Base64Form::Standard)) {
        fuzz::require(base64_encode(*bytes) == input, "a strict standard text is what the encoder writes");
        // An empty result from the lenient decoder fails here too, since bytes holds a value
        // inside this branch.
        fuzz::require(lenient(input, false) == bytes, "the lenient decoder reads a strict standard text alike");
    }
    if (const auto bytes = base64_decode_strict(input, Base64Form::UrlUnpadded)) {
        fuzz::require(base64url_encode_unpadded(*bytes) == input, "a strict url text is what the encoder writes");
        fuzz::require(lenient(input, false) == bytes, "the lenient decoder reads a strict url text alike");
    }
    // The result is dropped: the call only has to return or throw one of the two caught types.
    lenient(input, true);

    // From here the input is raw bytes, so even text that no decoder accepts exercises the
    // encoders.
    const std::string standard = base64_encode(input);
    fuzz::require(base64_decode_strict(standard) == input, "standard round trip");
    fuzz::require(lenient(standard, false) == input, "standard round trip, lenient");
    const std::string url = base64_encode(input, true);
    fuzz::require(lenient(url, false) == input, "url round trip, lenient");
    const std::string unpadded = base64url_encode_unpadded(input);
    fuzz::require(base64_decode_strict(unpadded, Base64Form::UrlUnpadded) == input, "unpadded round trip");
    return 0;
}
