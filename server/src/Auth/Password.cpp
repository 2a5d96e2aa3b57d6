/*
 * Derives, checks and stores password hashes with PBKDF2-SHA256. The random 16-byte salt and the
 * iteration count are kept beside the 32-byte result, so verifyPassword can repeat the derivation
 * and compare. Records pass through JSON with salt and hash in hex, and verifyDummy spends the
 * work of a check when there is no record.
 */
#include "server/Auth/Password.hpp"

#include "server/Util/Crypto.hpp"

#include "Utils/Base64.hpp"

namespace server::auth {

PasswordRecord makePasswordRecord(std::string_view password, uint32_t iterations) {
    PasswordRecord r;
    r.salt = crypto::randomBytes(16);
    r.iterations = iterations;
    r.hash = crypto::pbkdf2Sha256(password, r.salt, iterations, 32);
    return r;
}

bool verifyPassword(const PasswordRecord& record, std::string_view password) {
    // A zero count or a hash of another length fails before any derivation is run.
    if (record.iterations == 0 || record.hash.size() != 32)
        return false;
    std::string h = crypto::pbkdf2Sha256(password, record.salt, record.iterations, 32);
    return crypto::equalConstantTime(h, record.hash);
}

void verifyDummy(uint32_t iterations) {
    // As long as a real salt; the derived value is dropped, since just the time spent matters.
    static const std::string salt(16, '\x5a');
    (void)crypto::pbkdf2Sha256("dummy password", salt, iterations == 0 ? 1 : iterations, 32);
}

nlohmann::json toJson(const PasswordRecord& record) {
    return {
        {"salt", crypto::toHex(record.salt)}, {"iterations", record.iterations}, {"hash", crypto::toHex(record.hash)}};
}

std::optional<PasswordRecord> passwordRecordFromJson(const nlohmann::json& j) {
    if (!j.is_object() || !j.contains("salt") || !j.contains("iterations") || !j.contains("hash"))
        return std::nullopt;
    if (!j["salt"].is_string() || !j["hash"].is_string() || !j["iterations"].is_number_unsigned())
        return std::nullopt;
    auto salt = crypto::fromHex(j["salt"].get<std::string>());
    auto hash = crypto::fromHex(j["hash"].get<std::string>());
    uint64_t it = j["iterations"].get<uint64_t>();
    // The count is bounded while still 64 bits wide, so 4294967297 is refused instead of narrowing
    // to 1.
    if (!salt || !hash || hash->size() != 32 || salt->size() < 16 || it == 0 || it > 100000000)
        return std::nullopt;
    return PasswordRecord{*salt, static_cast<uint32_t>(it), *hash};
}

std::string generatePassword() {
    // 16 random bytes give 22 characters without padding.
    return base64url_encode_unpadded(crypto::randomBytes(16));
}

} // namespace server::auth
