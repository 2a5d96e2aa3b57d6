#pragma once

// The in-game reference book: one window drawn as an open book, showing one page at a time.
// A page is addressed by a route, a list of text components:
//   []                                          home
//   ["items"], ["items", category id], ["items", category id, item type id]
//   ["recipes"], ["recipes", "ass_mach" | "furnace" | "quality"], [..., recipe number in decimal]
//   ["buildings"], ["buildings", entity kind name]
//   ["resources"], ["resources", entity kind name]
//   ["vehicles"], ["vehicles", "land" | "naval" | "aerial"], [..., vehicle name]
//   [item link]: standard Base64 of the compact JSON of an item stack
// Every visit rebuilds the page from the game data; nothing is cached. Routes that do not come
// from getRouteFor (chat links, openers) may hold anything: a component that reads as nothing
// builds no page, and nothing a route holds can end the program.
//
// The opener sizes, places and layers the window and reacts to onClose (close button, Escape).
// Main thread only.

#include "Graphics/TGUI/Widget/CloseableGroup.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"

#include <gui/Group.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class ItemType;
class ItemStack;
class CategorieType;
class PresetEntityType;
class VehicleType;
class Recipe;
class FurnaceRecipe;
class QualityRecipe;
enum class VehicleBaseEnum : int;

class Encyclopedia : public CloseableGroup {
public:
    using Ptr = std::shared_ptr<Encyclopedia>;
    using Route = std::deque<std::string>;

    // One entry of the back history: the page that was left and its scroll value then.
    struct NavSave {
        Route route;
        std::uint32_t scrollbarValue = 0;
    };

    // The window already shows the page of route; Back from it leads home.
    Encyclopedia(bool withCloseBtn, Route route, const char* typeName = "Encyclopedia", bool initRenderer = true);
    ~Encyclopedia() override;
    static Ptr create(Route route, bool withCloseBtn);

    static Route getRouteFor(std::shared_ptr<const PresetEntityType> pet);
    static Route getRouteFor(std::shared_ptr<const ItemType> it);
    static Route getRouteFor(const ItemStack& is);
    static Route getRouteFor(std::shared_ptr<const VehicleType> vt);
    static Route getRouteFor(std::shared_ptr<const Recipe> recipe);
    static Route getRouteFor(std::shared_ptr<const FurnaceRecipe> furnaceRecipe);
    static Route getRouteFor(std::shared_ptr<const QualityRecipe> qualityRecipe);

    // Forward navigation: the page left goes on the history, also when route is the current one.
    void loadRoute(Route route);
    // Shows route without touching the history, then scrolls the page area to scrollbarValue.
    void loadPreviousRoute(Route route, unsigned int scrollbarValue);

    // Read-only views for tests and openers.
    const Route& getCurrentRoute() const { return m_currentRoute; }
    const std::vector<NavSave>& getHistory() const { return m_stackNavHistory; }
    std::shared_ptr<const MyScrollablePanel> getPageArea() const { return m_panel; }
    std::shared_ptr<const gui::Group> getBreadcrumb() const { return m_groupRoute; }

private:
    // The back button: the last history entry, else home, else nothing.
    void goBack();
    // The dispatcher: home for an empty route, else the page its first component names.
    void loadHome(Route remainingRoute);
    void udpateGroupRoute();

    void loadCategories(Route remainingRoute);
    void loadCategorie(std::shared_ptr<const CategorieType> cate, Route remainingRoute);
    void loadRecipes(Route remainingRoute);
    void loadAssMachRecipes(Route remainingRoute);
    void loadFurnaceRecipes(Route remainingRoute);
    void loadQualityRecipes(Route remainingRoute);
    void loadBuildings(Route remainingRoute);
    void loadResources(Route remainingRoute);
    void loadVehicles(Route remainingRoute);
    void loadVehicles(Route remainingRoute, VehicleBaseEnum base);

    void loadAssMachRecipe(std::shared_ptr<const Recipe> recipe);
    void loadFurnaceRecipe(std::shared_ptr<const FurnaceRecipe> recipe);
    void loadQualityRecipe(std::shared_ptr<const QualityRecipe> recipe);
    void loadResource(std::shared_ptr<const PresetEntityType> pet);
    void loadItemType(std::shared_ptr<const ItemType> it);
    void loadItemStack(const ItemStack& is);

    Route m_currentRoute;
    // Most recent entry last; unbounded.
    std::vector<NavSave> m_stackNavHistory;
    MyScrollablePanel::Ptr m_panel;
    gui::Group::Ptr m_groupRoute;
};
