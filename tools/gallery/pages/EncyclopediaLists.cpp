// Encyclopedia: the tile lists, one page per category of the item list.
#include "Encyclopedia.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>

namespace {

using gallery::PageContext;
using namespace gallery::ency;

void page(std::string name, Options options, int scrollNotches = 0) {
    gallery::PageRegistration(name.c_str(), [options, scrollNotches](PageContext& context) {
        auto ency = place(context, options);
        if (scrollNotches)
            scrollPage(context, *ency, -1, scrollNotches);
    });
}

// "ency-items-raw-materials" for "Raw materials".
std::string slug(const std::string& id) {
    std::string text = "ency-items-";
    for (const char c : id)
        text += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The categories of the item list, read from the list itself: pages register before the catalogue loads.
std::vector<std::string> categoriesOfTheItemList() {
    std::ifstream file(build_paths::sourceDir() / "server/data/item_types.json");
    const nlohmann::json list = nlohmann::json::parse(file, nullptr, false);
    std::vector<std::string> ids;
    if (!list.is_object() || !list.contains("item_types"))
        return ids;
    for (const auto& item : list["item_types"])
        if (item.contains("categorie") && item["categorie"].is_string()) {
            const std::string id = item["categorie"];
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    return ids;
}

const bool registeredLists = [] {
    for (const std::string& id : categoriesOfTheItemList())
        page(slug(id), {{"items", id}});
    page("ency-ass-mach", {{"recipes", "ass_mach"}});
    // Far enough for the last row, whatever the page size.
    page("ency-ass-mach-end", {{"recipes", "ass_mach"}}, 2000);
    page("ency-furnace-recipes", {{"recipes", "furnace"}});
    page("ency-quality-recipes", {{"recipes", "quality"}});
    page("ency-buildings", {{"buildings"}});
    page("ency-resources", {{"resources"}});
    page("ency-vehicles-land", {{"vehicles", "land"}});
    page("ency-vehicles-naval", {{"vehicles", "naval"}});
    page("ency-vehicles-aerial", {{"vehicles", "aerial"}});
    return true;
}();

} // namespace
