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

// Base64url without padding (tokens, generated passwords).
std::string base64UrlEncode(std::string_view bytes);
std::optional<std::string> base64UrlDecode(std::string_view text);

// Standard Base64 (RFC 4648, "=" padding).
std::string base64Encode(std::string_view bytes);
// Strict decoding: standard alphabet, length a multiple of 4, padding only at the end, no blanks.
std::optional<std::string> base64DecodeStrict(std::string_view text);

std::string hmacSha256(std::string_view key, std::string_view data);
std::string pbkdf2Sha256(std::string_view password, std::string_view salt, uint32_t iterations, size_t length);

// Constant-time comparison of two byte strings (length is not secret).
bool equalConstantTime(std::string_view a, std::string_view b);

} // namespace server::crypto
