/*
 * Prices the next land for an owner, cleans up land names, loads a land's statistics from the
 * database and returns a land to its unowned state. The last of these uses the statistics loader
 * and the world generator to write a fresh save, and does all its database work in the caller's
 * transaction. The name and price functions touch no stored data.
 */
#include "server/WorldMap/Lands.hpp"

#include "server/Market/Offers.hpp"
#include "server/Util/Crypto.hpp"

#include "Utils/Base64.hpp"
#include "zstream/zstream.hpp"

#include <cmath>
#include <cstring>

namespace server::worldmap {

uint64_t nextLandPrice(uint64_t basePrice, uint64_t landsOwned) {
    // Owning no land and owning one cost the same, and n - 1 cannot wrap below zero.
    const uint64_t n = landsOwned == 0 ? 1 : landsOwned;
    // The factor is the float 1.8 widened to double, slightly under 1.8, and the price is cut and
    // not rounded. A base of 500 gives 500 for one land owned, but 899 for two and 1619 for three.
    const double factor = std::pow(static_cast<double>(1.8f), static_cast<double>(n - 1));
    const double price = std::trunc(static_cast<double>(basePrice) * factor);
    // Beyond every reachable amount of money; the caller's money check refuses it.
    if (!(price < 18446744073709551615.0))
        return UINT64_MAX;
    return static_cast<uint64_t>(price);
}

namespace {

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Decodes one UTF-8 sequence at i (advancing it); nothing for a malformed one.
std::optional<uint32_t> nextCodePoint(const std::string& s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length; 0 marks a byte that cannot start a sequence.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size())
        return std::nullopt;
    uint32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((b >> 6) != 0x2)
            return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest value each length may encode. C0 80 decodes to 0, below the 0x80 needed for two
    // bytes, and is refused as overlong.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    i += static_cast<size_t>(len);
    return cp;
}

} // namespace

// Tells three outcomes apart: a cleaned name, an empty optional when nothing but blanks was given,
// and an error. Only ASCII blanks at the ends are trimmed; a tab inside the name is a control
// character and makes it invalid.
std::variant<std::optional<std::string>, NameError> normaliseLandName(const std::string& raw) {
    size_t b = 0, e = raw.size();
    while (b < e && isBlank(static_cast<unsigned char>(raw[b])))
        ++b;
    while (e > b && isBlank(static_cast<unsigned char>(raw[e - 1])))
        --e;
    std::string name = raw.substr(b, e - b);
    size_t points = 0;
    for (size_t i = 0; i < name.size();) {
        auto cp = nextCodePoint(name, i);
        if (!cp || *cp < 0x20 || (*cp >= 0x7F && *cp <= 0x9F))
            return NameError::Invalid;
        // Counts code points and not bytes, so 40 characters of three bytes each still pass.
        if (++points > 40)
            return NameError::Invalid;
    }
    if (name.empty())
        return std::optional<std::string>{};
    return std::optional<std::string>{std::move(name)};
}

// Columns are read by position, so the order in the SELECT and the indexes below must change
// together. An unknown id gives nullopt.
std::optional<world::LandStats> loadLandStats(db::Transaction& tx, uint64_t landId) {
    auto st = tx.prepare("SELECT q, r, biome, size_w, size_h, building_area, color_r, color_g, color_b, base_price, "
                         "resources FROM lands WHERE id = ?");
    st->bind(1, landId);
    if (!st->step())
        return std::nullopt;
    world::LandStats l;
    l.coo = {static_cast<int32_t>(st->getInt(0)), static_cast<int32_t>(st->getInt(1))};
    l.biome = st->getText(2);
    l.width = static_cast<uint32_t>(st->getInt(3));
    l.height = static_cast<uint32_t>(st->getInt(4));
    l.buildingArea = static_cast<uint32_t>(st->getInt(5));
    l.color = {static_cast<uint8_t>(st->getInt(6)), static_cast<uint8_t>(st->getInt(7)),
               static_cast<uint8_t>(st->getInt(8))};
    l.basePrice = static_cast<uint64_t>(st->getInt(9));
    const nlohmann::json resources = nlohmann::json::parse(st->getText(10));
    for (const auto& [k, v] : resources.items())
        l.resources[k] = v.get<uint32_t>();
    st->reset();
    return l;
}

// Withdraws the land's offers, marks its trades as reported, clears the owner, name and sale, and
// replaces the save.
void abandonLand(ServerContext& s, db::Transaction& tx, uint64_t landId) {
    auto st = tx.prepare(std::string(market::kOfferSelect) + "WHERE o.seller_land = ? ORDER BY o.id");
    st->bind(1, landId);
    for (const auto& o : market::readOffers(*st))
        market::withdrawOffer(tx, o);
    auto rep = tx.prepare("UPDATE trades SET reported = 1 WHERE seller_land = ? AND reported = 0");
    rep->bind(1, landId);
    rep->run();
    auto own = tx.prepare("UPDATE lands SET owner = NULL, name = NULL, for_sale = 0, acquired_us = 0 WHERE id = ?");
    own->bind(1, landId);
    own->run();

    auto stats = loadLandStats(tx, landId);
    auto g = tx.prepare("SELECT tile_map FROM land_ground WHERE land_id = ?");
    g->bind(1, landId);
    // The updates above have already run in tx by now, so a caller that catches this must not
    // commit.
    if (!stats || !g->step())
        throw db::DbError("land without stats or ground");
    nlohmann::json doc = world::makeSaveDocument(s.config.world.seed, *stats, nlohmann::json::parse(g->getText(0)));
    g->reset();
    // Same ground and resources, a new random state.
    std::string bytes = crypto::randomBytes(16);
    // The state made by makeSaveDocument follows from the seed and would be the same after each
    // abandonment, so random bytes replace it. As in build, the two words are never both zero.
    uint64_t a = 0, c = 0;
    std::memcpy(&a, bytes.data(), 8);
    std::memcpy(&c, bytes.data() + 8, 8);
    if (a == 0 && c == 0)
        c = 1;
    doc["random_state"] = {a, c};
    auto sv = tx.prepare("UPDATE land_saves SET save = ? WHERE land_id = ?");
    sv->bind(1, base64_encode(zstream::gzip(doc.dump()))).bind(2, landId);
    sv->run();
}

} // namespace server::worldmap
