#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server::auth {

// PBKDF2-HMAC-SHA256 record: 16-byte salt, iteration count, 32-byte hash.
struct PasswordRecord {
    std::string salt;
    uint32_t iterations = 0;
    std::string hash;
};

PasswordRecord makePasswordRecord(std::string_view password, uint32_t iterations);
bool verifyPassword(const PasswordRecord& record, std::string_view password);
// Spends the same work as a real check, for unknown e-mails.
void verifyDummy(uint32_t iterations);

// {"salt": hex, "iterations": n, "hash": hex}, as kept in the configuration.
nlohmann::json toJson(const PasswordRecord& record);
std::optional<PasswordRecord> passwordRecordFromJson(const nlohmann::json& j);

// 16 random bytes, base64url.
std::string generatePassword();

} // namespace server::auth
