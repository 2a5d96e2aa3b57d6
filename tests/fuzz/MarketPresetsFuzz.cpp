// The market presets the settings file holds, as the make-offer page lists and applies them: the body as one entry,
// and each element of it as the presets array. A row is labelled by its text "name" ("?" without one) and holds a
// preset only when the entry reads whole; applying it writes the price in the price box, which reads back as that
// price when it fits 32 bits (else as no price), and a preset saved again from what was read reads back the same.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace {

void checkEntry(const nlohmann::json& presets, std::size_t index, const nlohmann::json& entry) {
    MarketRules::PresetRow row;
    try {
        row = MarketRules::readPreset(entry);
    } catch (...) {
        fuzz::fail("a preset threw out of its reader");
    }
    const bool named = entry.is_object() && entry.contains("name") && entry["name"].is_string();
    fuzz::require(row.label == (named ? entry["name"].get<std::string>() : std::string("?")), "a row's label");
    fuzz::require(!row.preset || named, "a preset only from a named entry");
    fuzz::require(MarketRules::rowIsCurrent(presets, index, entry) == (presets.is_array() && index < presets.size()),
                  "a row of an unchanged array is current");
    if (!row.preset)
        return;
    const gui::String priceBox(std::to_string(row.preset->price));
    const std::uint32_t price = MarketRules::readPrice(priceBox);
    const bool fits = row.preset->price <= std::numeric_limits<std::uint32_t>::max();
    fuzz::require(price == (fits ? row.preset->price : 0), "the price box reads the preset's price");
    (void)MarketRules::putOnMarketFault(true, priceBox);
    const MarketRules::PresetRow again =
        MarketRules::readPreset(MarketRules::presetJson(row.preset->name, row.preset->item, price));
    fuzz::require(again.preset && again.preset->name == row.preset->name && again.preset->price == price &&
                      again.preset->item.isStackableWith(row.preset->item) &&
                      again.preset->item.getNb() == row.preset->item.getNb(),
                  "a preset saved again reads back");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    catalogue_support::loadFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded())
        return 0;
    checkEntry(nlohmann::json::array(), 0, doc);
    if (doc.is_array())
        for (std::size_t i = 0; i < doc.size(); ++i)
            checkEntry(doc, i, doc[i]);
    return 0;
}
