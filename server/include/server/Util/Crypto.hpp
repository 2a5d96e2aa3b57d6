#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server::crypto {

// Cryptographically strong random bytes (RAND_bytes); throws when the generator fails.
std::string randomBytes(size_t n);

std::string toHex(std::string_view bytes);
std::optional<std::string> fromHex(std::string_view hex);

std::string hmacSha256(std::string_view key, std::string_view data);
std::string pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations, size_t length);

// Constant-time comparison of two byte strings (length is not secret).
bool equalConstantTime(std::string_view a, std::string_view b);

} // namespace server::crypto
