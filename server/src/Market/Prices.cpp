/*
 * Sets what items are worth and how their prices move. Base values start from fixed entries in the
 * item list and spread through the recipes until they settle; baseValues works them out once per
 * process. A multiplier per item falls with sales in afterSales and climbs back towards 1 by the
 * hour in currentMultipliers, and unitPrice joins value and multiplier into whole money. itemValue
 * prices a concrete item key from base values.
 */
#include "server/Market/Prices.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "server/Data/DataError.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Item/ItemType.hpp"
#include "server/Items/ItemCodec.hpp"

#include <cmath>
#include <mutex>
#include <set>

namespace server::market {

// An id listed here never takes a value from a recipe, so each one found in the item list needs
// its own baseValue there or deriveBaseValues throws.
const std::vector<std::string>& rawValueItems() {
    static const std::vector<std::string> ids = {
        "ALU_ORE",      "CLAY",    "COAL",           "COPPER_ORE",     "DIAMOND",    "GOLD_ORE",
        "IRON_ORE",     "LOG",     "OIL_BARREL",     "SAND",           "STONE",      "URANIUM_ORE",
        "WATER_BARREL", "DYE_RED", "DYE_MULTICOLOR", "DYE_DISTORTION", "DYE_GLITCHY"};
    return ids;
}

// Repeats passes because an input may itself be made: an item built from a made item gets its
// value no sooner than the second pass. A pass without change ends the loop, and the cap of 100
// bounds recipes that feed each other.
std::map<std::string, uint64_t> deriveBaseValues(const data::ItemList& items, const std::vector<RecipeRow>& recipes) {
    // Values from the list are fixed: the raw items' and the overrides of made items.
    std::map<std::string, uint64_t> value;
    std::set<std::string> fixed(rawValueItems().begin(), rawValueItems().end());
    for (const auto& row : items.rows())
        if (row.baseValue) {
            value[row.id] = *row.baseValue;
            fixed.insert(row.id);
        }
    for (int pass = 0; pass < 100; ++pass) {
        bool changed = false;
        std::map<std::string, uint64_t> best;
        for (const auto& r : recipes) {
            if (r.outputCount == 0 || fixed.count(r.output))
                continue;
            long double cost = static_cast<long double>(r.nbFrame) / 3000.0L;
            bool known = true;
            for (const auto& [id, n] : r.inputs) {
                auto it = value.find(id);
                if (it == value.end()) {
                    known = false;
                    break;
                }
                cost += static_cast<long double>(n) * static_cast<long double>(it->second);
            }
            if (!known)
                continue;
            // Adds 20% to the cost and rounds up. With 300 frames and 2 inputs worth 10 each, cost
            // is 0.1 + 20 = 20.1, and a single output is worth ceil(24.12) = 25.
            const auto v = static_cast<uint64_t>(std::ceil(1.2L * cost / static_cast<long double>(r.outputCount)));
            auto [it, fresh] = best.emplace(r.output, v);
            if (!fresh && v < it->second)
                it->second = v;
        }
        // Results enter the map only after the pass, so the order of the recipes cannot alter
        // them; best already holds the cheapest recipe of each output.
        for (const auto& [id, v] : best) {
            auto it = value.find(id);
            if (it == value.end() || it->second != v) {
                value[id] = v;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    for (const auto& row : items.rows()) {
        auto it = value.find(row.id);
        if (it == value.end() || it->second < 1)
            throw data::DataError("item_types.json", "item \"" + row.id + "\" has no base value");
    }
    return value;
}

namespace {

// Makes one row per output, each carrying the full inputs and time, so a recipe with two outputs
// charges its whole cost to both.
void addRows(std::vector<RecipeRow>& out, const AbstractRecipe& recipe) {
    RecipeRow base;
    for (const auto& is : recipe.getInputs().getItemsWithoutConstraint())
        base.inputs.emplace_back(is.getIT()->getTypeEnum(), is.getNb());
    base.nbFrame = recipe.getNbFrame(1.f);
    for (const auto& is : recipe.getOutputs().getItemsWithoutConstraint()) {
        const auto& md = is.getITMD().m_metaData;
        if (md.m_skinInside || md.m_dyeInside)
            continue;
        RecipeRow r = base;
        r.output = is.getIT()->getTypeEnum();
        r.outputCount = is.getNb();
        out.push_back(std::move(r));
    }
}

} // namespace

std::vector<RecipeRow> catalogueRecipes() {
    std::vector<RecipeRow> out;
    for (const auto& [e, name] : recipeEnumNames)
        addRows(out, *DataLoader::getRecipe(e));
    for (const auto& [e, name] : furnaceRecipeEnumNames)
        addRows(out, *DataLoader::getFurnaceRecipe(e));
    return out;
}

// Quality scales the base value, while a skin or dye inside adds its own unscaled value: base 100
// with SILVER and a dye worth 7 gives 250 + 7 = 257. Unknown items and those marked Unsalable give
// nullopt; a skin or dye missing from the map adds nothing.
std::optional<uint64_t> itemValue(const std::map<std::string, uint64_t>& base, const std::string& key) {
    const nlohmann::json item = items::itemJson(key);
    auto it = base.find(item.at("item_enum").get<std::string>());
    if (it == base.end())
        return std::nullopt;
    long double v = static_cast<long double>(it->second);
    long double extra = 0;
    for (const auto& el : item.at("meta_data")) {
        if (el.contains("Unsalable"))
            return std::nullopt;
        if (el.contains("Quality")) {
            const std::string q = el["Quality"]["quality"];
            v *= q == "BRONZE" ? 1.5L : q == "SILVER" ? 2.5L : 5.0L;
        }
        if (el.contains("SkinInside"))
            if (auto s = base.find("SKIN_" + el["SkinInside"]["skin_enum"].get<std::string>()); s != base.end())
                extra += static_cast<long double>(s->second);
        if (el.contains("DyeInside"))
            if (auto d = base.find("DYE_" + el["DyeInside"]["dye_enum"].get<std::string>()); d != base.end())
                extra += static_cast<long double>(d->second);
    }
    const auto value = static_cast<uint64_t>(std::floor(v + extra));
    return value < 1 ? 1 : value;
}

// Closes a fifth of the gap to 1: 0.5 becomes 0.6, then 0.68.
double recoverOneHour(double m) {
    return 1.0 - 0.8 * (1.0 - m);
}

double afterSales(double m, uint64_t units, uint32_t maxStack) {
    const double next = m - static_cast<double>(units) / (20.0 * static_cast<double>(maxStack == 0 ? 1 : maxStack));
    return next < kMinMultiplier ? kMinMultiplier : next;
}

uint64_t unitPrice(uint64_t value, double m) {
    return static_cast<uint64_t>(std::floor(static_cast<long double>(value) * static_cast<long double>(m)));
}

// The first caller's item list decides the values for the whole process. If the derivation throws,
// the once flag stays unset and the next call tries again.
const std::map<std::string, uint64_t>& baseValues(const ServerContext& s) {
    static std::once_flag once;
    static std::map<std::string, uint64_t> values;
    std::call_once(once, [&] { values = deriveBaseValues(s.data.items, catalogueRecipes()); });
    return values;
}

// Applies the hours passed since price_hour to the stored multipliers. Without persist the result
// is the same but nothing is written, so the next call repeats the work.
std::map<std::string, double> currentMultipliers(RequestContext& rc, bool persist) {
    const auto& base = baseValues(rc.server);
    std::map<std::string, double> m;
    for (const auto& [id, v] : base)
        m[id] = 1.0;
    auto st = rc.tx.prepare("SELECT item_id, m FROM price_multipliers");
    while (st->step())
        if (auto it = m.find(st->getText(0)); it != m.end())
            it->second = std::stod(st->getText(1));
    const int64_t hour = rc.nowUs / kHourUs;
    auto h = rc.tx.prepare("SELECT value FROM meta WHERE key = 'price_hour'");
    const bool known = h->step();
    const int64_t last = known ? std::stoll(h->getText(0)) : hour;
    h->reset();
    if (known && hour <= last)
        return m;
    for (int64_t k = last + 1; k <= hour; ++k) {
        if (hour - k > 200) { // long since back to 1
            for (auto& [id, v] : m)
                v = 1.0;
            // Jumps ahead: with last = 0 and hour = 1000, k goes from 1 to 800 and the loop's
            // increment continues at 801.
            k = hour - 200;
            continue;
        }
        for (auto& [id, v] : m)
            v = recoverOneHour(v);
        if (persist && hour - k < static_cast<int64_t>(kSnapshotHours)) {
            auto snap =
                rc.tx.prepare("INSERT OR REPLACE INTO price_snapshots (hour, item_id, unit_price) VALUES (?, ?, ?)");
            for (const auto& [id, v] : m) {
                snap->bind(1, k).bind(2, id).bind(3, unitPrice(base.at(id), v));
                snap->run();
                snap->reset();
            }
        }
    }
    if (!persist)
        return m;
    auto save = rc.tx.prepare("INSERT OR REPLACE INTO price_multipliers (item_id, m) VALUES (?, ?)");
    for (const auto& [id, v] : m) {
        char text[64];
        // 17 significant digits bring the same double back through std::stod.
        std::snprintf(text, sizeof text, "%.17g", v);
        save->bind(1, id).bind(2, std::string_view(text));
        save->run();
        save->reset();
    }
    auto old = rc.tx.prepare("DELETE FROM price_snapshots WHERE hour <= ?");
    old->bind(1, hour - static_cast<int64_t>(kSnapshotHours));
    old->run();
    auto mark = rc.tx.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('price_hour', ?)");
    mark->bind(1, std::to_string(hour));
    mark->run();
    return m;
}

} // namespace server::market
