/*
 * Loads the server host, the optional CA file and the optional ports from a JSON file, and checks
 * each before it is stored. The first problem throws a runtime_error naming the file and the
 * reason, so a caller never gets half-read settings.
 */
#include "Network/ServerSettings.hpp"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Accepts up to 253 characters in dot-separated labels of 1 to 63 letters, digits or hyphens.
// Dotted IPv4 addresses pass by the same rule.
bool isDnsName(const std::string& host) {
    if (host.empty() || host.size() > 253)
        return false;
    std::size_t labelLength = 0;
    for (char c : host) {
        if (c == '.') {
            if (labelLength == 0)
                return false;
            labelLength = 0;
            continue;
        }
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed || ++labelLength > 63)
            return false;
    }
    // An empty last label is refused, so a name can't end with a dot.
    return labelLength > 0;
}

// IPv6 needs the brackets, because a colon is not allowed in a DNS name. The size check keeps at
// least one character between them.
bool isBracketedIpv6(const std::string& host) {
    if (host.size() < 3 || host.front() != '[' || host.back() != ']')
        return false;
    const std::string inside = host.substr(1, host.size() - 2);
    in6_addr address{};
    return inet_pton(AF_INET6, inside.c_str(), &address) == 1;
}

} // namespace

bool isValidServerHost(const std::string& host) {
    return isDnsName(host) || isBracketedIpv6(host);
}

ServerSettings readServerSettings(const std::filesystem::path& file) {
    auto fail = [&](const std::string& reason) {
        return std::runtime_error("Couldn't load " + file.string() + ": " + reason);
    };
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw fail("the file is missing or can't be read");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Parsing without exceptions yields a discarded value on bad syntax, which is not an object
    // and so fails the next test.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object())
        throw fail("not a JSON object");

    ServerSettings settings;
    auto host = json.find("host");
    if (host == json.end() || !host->is_string())
        throw fail("\"host\" is missing or not a text");
    settings.host = host->get<std::string>();
    if (!isValidServerHost(settings.host))
        throw fail("\"host\" is not a host name or an address: \"" + settings.host + "\"");

    auto caFile = json.find("ca_file");
    if (caFile != json.end()) {
        if (!caFile->is_string())
            throw fail("\"ca_file\" is not a text");
        const std::filesystem::path path = caFile->get<std::string>();
        std::error_code ec;
        const auto absolute = path.empty() ? path : std::filesystem::absolute(path, ec);
        std::ifstream probe(absolute, std::ios::binary);
        // The directory test is separate because opening a directory as a stream can succeed on
        // some systems. The stored path is absolute, so a later change of working directory
        // doesn't affect it.
        if (path.empty() || ec || !probe || std::filesystem::is_directory(absolute, ec))
            throw fail("\"ca_file\" can't be read: \"" + path.string() + "\"");
        settings.caFile = absolute;
    }

    // A missing key leaves the default port in place.
    for (const auto& [key, port] : {std::pair{"port", &settings.port}, std::pair{"auth_port", &settings.authPort}}) {
        const auto value = json.find(key);
        if (value == json.end())
            continue;
        // A float or a text is refused even when it reads as a port; 0 stays out (it would pick any port).
        std::int64_t number = 0;
        // Unsigned values above 65535 become 0 before any signed cast, and the range test below
        // then refuses them: 70000 turns into 0 and throws.
        if (value->is_number_unsigned())
            number = value->get<std::uint64_t>() <= 65535 ? static_cast<std::int64_t>(value->get<std::uint64_t>()) : 0;
        else if (value->is_number_integer())
            number = value->get<std::int64_t>();
        if (number < 1 || number > 65535)
            throw fail("\"" + std::string(key) + "\" is not a port from 1 to 65535: " + value->dump());
        *port = static_cast<std::uint16_t>(number);
    }
    return settings;
}
