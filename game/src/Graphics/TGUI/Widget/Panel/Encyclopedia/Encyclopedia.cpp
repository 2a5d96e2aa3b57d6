// The window, its routes, the dispatcher, the home page, the back history and the breadcrumb.
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"

#include "EncyclopediaLayout.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Base64.hpp"
#include "Utils/TextId.h"

#include <gui/Panel.hpp>
#include <gui/RichTextLabel.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

// The stack an item link holds, or nothing for text that is not one. Links come from other
// players, so the item id is checked against the catalogue before the stack is read (the reader
// treats an unknown id as a broken invariant) and every failure of the decoding is caught.
std::optional<ItemStack> readItemLink(const std::string& link) {
    try {
        const nlohmann::json isJson = nlohmann::json::parse(base64_decode(link));
        // A missing key makes `at` throw, and so does text that is not JSON; both end in the catch
        // below as "not a link".
        const nlohmann::json& itemEnum = isJson.at("item_type_meta_data").at("item_enum");
        if (!itemEnum.is_string() || !DataLoader::getItemTypes().contains(itemEnum.get<std::string>()))
            return std::nullopt;
        return isJson.get<ItemStack>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A recipe's place in its list, as a route names it.
bool isNumber(const std::string& component) {
    // The test for empty text is needed because all_of is true for an empty range. A sign or a
    // space also makes the answer false.
    return !component.empty() &&
           std::all_of(component.begin(), component.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Each entry pairs the shown text with a route component. The components have to match the names
// loadHome compares with.
constexpr encyclopedia::MenuChoice homeButtons[] = {
    {QM_TEXT_ID("Items"), "items"},         {QM_TEXT_ID("Recipes"), "recipes"},
    {QM_TEXT_ID("Buildings"), "buildings"}, {QM_TEXT_ID("Vehicles"), "vehicles"},
    {QM_TEXT_ID("Resources"), "resources"},
};

} // namespace

Encyclopedia::Encyclopedia(bool withCloseBtn, Route route, const char* typeName, bool initRenderer)
    : CloseableGroup(typeName, initRenderer) {
    GuiManager& manager = GuiManager::get();

    // The "Panel" section draws a dark frame: the book takes a renderer of its own.
    auto bgPanel = gui::Panel::create({"100%", "100%"});
    bgPanel->getRenderer()->setTextureBackground(*manager.getTextureTGUI(TextureGUIEnum::OPEN_BOOK));
    bgPanel->getRenderer()->setBackgroundColor(gui::Color::Transparent);
    bgPanel->getRenderer()->setBorders(0);
    add(bgPanel);

    auto groupNavBtn = gui::Group::create({"84.5%", "5%"});
    groupNavBtn->setPosition("11.5%", "13.4%");
    bgPanel->add(groupNavBtn);

    auto previousBtn = ComboButton::create(true, TextureGUIEnum::BACK_ARROW, 0.07f, {0, 0});
    previousBtn->setSize("10%", "100%");
    previousBtn->setPosition(0, 0);
    previousBtn->setSound(SoundEnum::BUTTON_RETURN);
    previousBtn->onClick.connect([this] { goBack(); });
    groupNavBtn->add(previousBtn, "btnBack");

    m_groupRoute = gui::Group::create({"100%", "100%"});
    m_groupRoute->setPosition(gui::bindRight(previousBtn) + gui::Layout("2%"), 0);
    groupNavBtn->add(m_groupRoute);

    auto closeBtn = ComboButton::create(true, TextureGUIEnum::CLOSE_BTN, 0.07f, {0, 0});
    closeBtn->setSound(SoundEnum::BUTTON_RETURN);
    // The width is bound to the button's own height, which keeps it square at each scale factor.
    closeBtn->setSize(gui::bindHeight(closeBtn), 42.f * manager.getScaleFactor());
    closeBtn->setOrigin(1.f, 0.5f);
    closeBtn->setPosition("95%", gui::bindTop(groupNavBtn) + gui::bindHeight(groupNavBtn) / 2);
    closeBtn->onClick.connect([this] { onClose.emit(this); });
    // The button is created in both cases and only hidden when it is not wanted.
    closeBtn->setVisible(withCloseBtn);

    // The theme's section is for the dark windows: the book shows through the page area, whose
    // percentages are of its own size.
    m_panel = MyScrollablePanel::create({"84.5%", "77.9%"});
    m_panel->getRenderer()->setBackgroundColor(gui::Color::Transparent);
    m_panel->getRenderer()->setBorders(0);
    m_panel->getRenderer()->setPadding(0);
    // The page area begins where the navigation bar ends: 13.4 % + 5 % = 18.4 %.
    m_panel->setPosition("11.5%", "18.4%");
    bgPanel->add(m_panel);
    bgPanel->add(closeBtn, "btnCloseEncyclopedia");

    // Comes last, because loading a route reads the scrollbar of m_panel and fills both m_panel
    // and m_groupRoute.
    loadRoute(std::move(route));
}

Encyclopedia::~Encyclopedia() = default;

Encyclopedia::Ptr Encyclopedia::create(Route route, bool withCloseBtn) {
    return std::make_shared<Encyclopedia>(withCloseBtn, std::move(route));
}

Encyclopedia::Route Encyclopedia::getRouteFor(std::shared_ptr<const PresetEntityType> pet) {
    const std::string name = gui::String(pet->getName()).toStdString();
    // Resources and buildings are the same type of object but have separate menus, so the first
    // component depends on the kind.
    return {pet->isResource() ? "resources" : "buildings", name};
}

Encyclopedia::Route Encyclopedia::getRouteFor(std::shared_ptr<const ItemType> it) {
    return {"items", it->getCate()->getId(), it->getTypeEnum()};
}

Encyclopedia::Route Encyclopedia::getRouteFor(const ItemStack& is) {
    // The whole stack becomes a single component, JSON in Base64, which readItemLink turns back
    // into a stack when the route is loaded.
    return {base64_encode(nlohmann::json(is).dump(), false)};
}

Encyclopedia::Route Encyclopedia::getRouteFor(std::shared_ptr<const VehicleType> vt) {
    const char* base = "land";
    switch (vt->getBaseEnum()) {
        case VehicleBaseEnum::LAND:
            base = "land";
            break;
        case VehicleBaseEnum::NAVAL:
            base = "naval";
            break;
        case VehicleBaseEnum::AERIAL:
            base = "aerial";
            break;
    }
    return {"vehicles", base, gui::String(vt->getName()).toStdString()};
}

Encyclopedia::Route Encyclopedia::getRouteFor(std::shared_ptr<const Recipe> recipe) {
    // The recipe is named by its number as text: number 3 gives "recipes", "ass_mach", "3". The
    // two functions below do the same for the other kinds of recipe.
    return {"recipes", "ass_mach", std::to_string(static_cast<unsigned int>(recipe->getTypeEnum()))};
}

Encyclopedia::Route Encyclopedia::getRouteFor(std::shared_ptr<const FurnaceRecipe> furnaceRecipe) {
    return {"recipes", "furnace", std::to_string(static_cast<unsigned int>(furnaceRecipe->getTypeEnum()))};
}

Encyclopedia::Route Encyclopedia::getRouteFor(std::shared_ptr<const QualityRecipe> qualityRecipe) {
    return {"recipes", "quality", std::to_string(static_cast<unsigned int>(qualityRecipe->getTypeEnum()))};
}

// The route is taken by value on purpose to be kept: a click on the breadcrumb passes a route
// stored in its label, and that label is removed before this call ends.
void Encyclopedia::loadRoute(Route route) {
    // The page being left is saved with its scroll position before m_currentRoute is replaced, so
    // that goBack can restore both.
    m_stackNavHistory.push_back({m_currentRoute, m_panel->getVerticalScrollbarValue()});
    m_currentRoute = std::move(route);
    // loadHome gets a copy and consumes it, while m_currentRoute stays whole for the breadcrumb.
    loadHome(m_currentRoute);
    udpateGroupRoute();
}

// Unlike loadRoute it saves nothing in the history; otherwise going back twice would only switch
// between two pages.
void Encyclopedia::loadPreviousRoute(Route route, unsigned int scrollbarValue) {
    m_currentRoute = std::move(route);
    loadHome(m_currentRoute);
    udpateGroupRoute();
    // Set after the page was built, since the scroll range depends on its content.
    m_panel->setVerticalScrollbarValue(scrollbarValue);
}

void Encyclopedia::goBack() {
    if (!m_stackNavHistory.empty()) {
        // Copied before pop_back destroys the entry. With "items" left at scroll value 300, going
        // back shows that page at 300 again. Once the history is empty, one more step leads to the
        // home page.
        NavSave entry = m_stackNavHistory.back();
        m_stackNavHistory.pop_back();
        loadPreviousRoute(std::move(entry.route), entry.scrollbarValue);
    } else if (!m_currentRoute.empty())
        loadPreviousRoute({}, 0);
}

// Takes the first component off and hands the rest to the loader of that section; an empty route
// is the home page. The section names are tested first, and only other text is tried as an item
// link.
void Encyclopedia::loadHome(Route remainingRoute) {
    if (remainingRoute.empty()) {
        encyclopedia::buildMenu(*this, *m_panel, homeButtons);
        return;
    }
    const std::string next = std::move(remainingRoute.front());
    remainingRoute.pop_front();
    if (next == "items")
        loadCategories(std::move(remainingRoute));
    else if (next == "recipes")
        loadRecipes(std::move(remainingRoute));
    else if (next == "buildings")
        loadBuildings(std::move(remainingRoute));
    else if (next == "vehicles")
        loadVehicles(std::move(remainingRoute));
    else if (next == "resources")
        loadResources(std::move(remainingRoute));
    else if (const std::optional<ItemStack> is = readItemLink(next)) {
        // A page that fails half-way stays as far as it got.
        try {
            loadItemStack(*is);
        } catch (const std::exception&) {
        }
    }
}

void Encyclopedia::udpateGroupRoute() {
    m_groupRoute->removeAllWidgets();
    // Grows by one component per label, and each label keeps its own copy: in the path items / a /
    // b, a click on the second label opens items / a.
    Route routeLink;

    auto homeBtn = ComboButton::create(true, TextureGUIEnum::FLAT_HOME, 0.07f, {0, 0});
    homeBtn->setSize(gui::bindHeight(homeBtn), "100%");
    homeBtn->setPosition(0, 0);
    homeBtn->onClick.connect([this] { loadRoute({}); });
    m_groupRoute->add(homeBtn, "btnHome");
    gui::Widget::Ptr lastWidget = homeBtn;

    gui::Theme& theme = GuiManager::get().getTheme();
    for (const std::string& componentStr : m_currentRoute) {
        routeLink.push_back(componentStr);
        // A recipe's number is shown as it is: only text ids go through the translator.
        std::string shown = componentStr;
        // The length is tested first, so short names are not decoded as links.
        if (componentStr.size() > 24 && readItemLink(componentStr))
            shown = tr(QM_TEXT_ID("custom item"));
        else if (!isNumber(componentStr))
            shown = tr(componentStr);

        // A component may be any text a link or an opener passed: it never becomes markup.
        auto label = gui::RichTextLabel::create("/" + gui::RichTextLabel::escape(gui::String(shown)));
        label->setRenderer(theme.getRenderer("LabelBlack"));
        label->setOrigin(0.f, 0.5f);
        label->setPosition(gui::bindRight(lastWidget), "50%");
        label->onClick.connect([this, routeLink] { loadRoute(routeLink); });
        // The label runs its own handlers: it is there while they run.
        gui::RichTextLabel* const l = label.get();
        // The text is read when the mouse enters, and the slash and the escaped name stay inside
        // the added tags.
        label->onMouseEnter.connect([l] { l->setText("<u>" + l->getText() + "</u>"); });
        label->onMouseLeave.connect([l] {
            const gui::String& text = l->getText();
            // The two tags are 7 characters together: "<u>/items</u>" has 13, so 6 are taken from
            // position 3, which gives "/items". Text without the tags is left alone.
            if (text.size() >= 7 && text.startsWith("<u>") && text.endsWith("</u>"))
                l->setText(text.substr(3, text.size() - 7));
        });
        m_groupRoute->add(label);
        lastWidget = label;
    }
    // The group ends at the last label, so its width follows the length of the path.
    m_groupRoute->setSize(gui::bindRight(lastWidget), "100%");
}
