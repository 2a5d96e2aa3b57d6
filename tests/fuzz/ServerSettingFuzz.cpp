// The server setting file (data/user/server.json). A file it takes names a host that cannot change the scheme,
// port or path of the addresses built from it, and an absolute certificate file; the host check alone holds the
// same for any text.

#include "FuzzSupport.hpp"

#include "Network/ServerSettings.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

std::filesystem::path folder;

// Only name characters, or a bracketed IPv6 address.
bool harmless(const std::string& host) {
    if (host.empty())
        return false;
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return false;
        return host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
    }
    return host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") ==
           std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz::makeFolder("server-setting");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (isValidServerHost(bytes))
        fuzz::require(harmless(bytes), "a valid host holds only name characters or a bracketed address");

    const std::filesystem::path file = folder / "server.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    ServerSettings settings;
    try {
        settings = readServerSettings(file);
    } catch (const std::runtime_error&) {
        return 0;
    }
    fuzz::require(isValidServerHost(settings.host) && harmless(settings.host), "the file's host is a valid host");
    if (settings.caFile)
        fuzz::require(settings.caFile->is_absolute(), "the certificate file is absolute");
    return 0;
}
