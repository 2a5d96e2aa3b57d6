// The window's navigation, driven by clicks: back history with scroll values, breadcrumb, close
// button, and routes that do not come from getRouteFor (chat links, openers).
#include "EncyclopediaSupport.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Item/MetaDataItem.hpp"
#include "Utils/Base64.hpp"
#include "Utils/Logging.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <optional>

namespace ency_test {
namespace {

// A stack with every metadata part.
ItemStack fullStack() {
    // Each part gets a value, so a link made from this stack carries them all, and a part lost in
    // encoding or decoding shows up when the metadata is compared.
    MetaDataItem md;
    md.m_unsalable = MetaDataItem::Unsalable{};
    md.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::FURNACE};
    md.m_skinInside = MetaDataItem::SkinInside{SkinEnum::BONE};
    md.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::GLITCHY};
    md.m_quality = MetaDataItem::Quality{QualityEnum::SILVER};
    return ItemStack(ItemTypeMetaData(DataLoader::getItemType("INSERTER"), md), 7);
}

// Drops the scroll values, so that a table can state a history by its routes alone, oldest entry
// first. The scroll value has its own test below.
std::vector<Route> routesOf(const std::vector<Encyclopedia::NavSave>& history) {
    std::vector<Route> routes;
    for (const auto& entry : history)
        routes.push_back(entry.route);
    return routes;
}

using Nav = EncyclopediaTest;

// One scripted session: each step acts, then the route, the history and the sound are checked.
struct Step {
    std::string what;
    std::function<void(Nav&)> act;
    // The route and the history are those expected after the act. The history holds the pages that
    // were left, oldest first, and not the current page as such.
    Route route;
    std::vector<Route> history;
    // Buttons play their sound; tiles and crumbs play none.
    std::vector<SoundEnum> sounds = {};
};

// The start opens the window and the steps then run in order in that same window, so each step
// builds on the history left by the one before.
struct Session {
    std::string name;
    std::function<void(Nav&)> start;
    std::vector<Step> steps;
};

struct HistoryTable : Nav {
    void run(const Session& session) {
        SCOPED_TRACE(session.name);
        session.start(*this);
        for (const Step& step : session.steps) {
            SCOPED_TRACE(step.what);
            // Forgets the sounds of the start or of the step before, so that the check sees only
            // those of this act. A step that names no sounds must be silent.
            sounds.clear();
            step.act(*this);
            EXPECT_EQ(ency->getCurrentRoute(), step.route);
            EXPECT_EQ(routesOf(ency->getHistory()), step.history);
            EXPECT_EQ(sounds, step.sounds);
        }
    }
};

TEST_F(HistoryTable, BackWalksTheHistoryThenStaysHome) {
    // Must live as long as the sessions, because the step that steers to the stack holds it by
    // reference.
    const Route link = Encyclopedia::getRouteFor(fullStack());
    const auto back = [](Nav& t) { t.back(); };
    const std::vector<SoundEnum> ret = {SoundEnum::BUTTON_RETURN};
    const std::vector<SoundEnum> next = {SoundEnum::BUTTON_NEXT};
    // A new window already has one home entry in its history, whichever route it opens on.
    // Steering from home to the link therefore gives two home entries: that first one and the page
    // just left. Each back takes the last entry off and goes there. Once the history is empty,
    // back still plays its sound but stays at home.
    const std::vector<Session> sessions = {
        {"created home",
         [](Nav& t) { t.open({}); },
         {
             {"back", back, {}, {}, ret},
             {"back again does nothing", back, {}, {}, ret},
         }},
        {"created on a furnace recipe",
         [](Nav& t) {
             // The window starts on the recipe itself, so the furnace list was never visited and
             // is not in the history.
             t.open({"recipes", "furnace", "3"});
         },
         {
             {"back goes home, not to the list", back, {}, {}, ret},
         }},
        {"home, then steered to a stack",
         [](Nav& t) { t.open({}); },
         {
             {"steered", [&link](Nav& t) { t.ency->loadRoute(link); }, link, {{}, {}}},
             {"back", back, {}, {{}}, ret},
             {"back", back, {}, {}, ret},
             {"back does nothing", back, {}, {}, ret},
         }},
        {"menus and tiles",
         [](Nav& t) { t.open({}); },
         {
             {"Recipes", [](Nav& t) { t.click(*t.menuButtons().at(1)); }, {"recipes"}, {{}, {}}, next},
             {"Furnace",
              [](Nav& t) { t.click(*t.menuButtons().at(1)); },
              {"recipes", "furnace"},
              {{}, {}, {"recipes"}},
              next},
             {"third tile",
              [](Nav& t) { t.click(*t.tiles().at(2)); },
              {"recipes", "furnace", "2"},
              {{}, {}, {"recipes"}, {"recipes", "furnace"}}},
             {"its building",
              [](Nav& t) { t.click(*t.tiles().at(0)); },
              {"buildings", "FURNACE"},
              {{}, {}, {"recipes"}, {"recipes", "furnace"}, {"recipes", "furnace", "2"}}},
             {"back", back, {"recipes", "furnace", "2"}, {{}, {}, {"recipes"}, {"recipes", "furnace"}}, ret},
         }},
        {"the last crumb and the home button add entries",
         [](Nav& t) {
             // Loading the route already shown still adds an entry, and equal neighbours are not
             // merged. The last crumb adds {"recipes", "quality"}, the first crumb adds it again
             // on the way to {"recipes"}, home adds {"recipes"}, and home on home adds one more
             // empty route.
             t.open({"recipes", "quality"});
         },
         {
             {"last crumb",
              [](Nav& t) { t.click(*t.crumbs().back()); },
              {"recipes", "quality"},
              {{}, {"recipes", "quality"}}},
             {"first crumb",
              [](Nav& t) { t.click(*t.crumbs().front()); },
              {"recipes"},
              {{}, {"recipes", "quality"}, {"recipes", "quality"}}},
             {"home",
              [](Nav& t) { t.click(*t.homeButton()); },
              {},
              {{}, {"recipes", "quality"}, {"recipes", "quality"}, {"recipes"}},
              next},
             {"home on home",
              [](Nav& t) { t.click(*t.homeButton()); },
              {},
              {{}, {"recipes", "quality"}, {"recipes", "quality"}, {"recipes"}, {}},
              next},
         }},
    };
    for (const Session& session : sessions)
        run(session);
}

TEST_F(Nav, BackRestoresTheScrollValueOfAList) {
    open({"recipes", "ass_mach"});
    for (int i = 0; i < 12; ++i)
        scrollPage(-1);
    const unsigned int scrolled = ency->getPageArea()->getVerticalScrollbarValue();
    // With a value of 0 the checks below would pass even if nothing were saved or restored.
    ASSERT_GT(scrolled, 0u);

    // A tile in view, below the top of the page area.
    const auto area = ency->getPageArea();
    const float top = area->getAbsolutePosition().y;
    const float bottom = top + area->getSize().y;
    // Stays null until a tile fits. Its top must lie more than 5 below the area's top and its
    // centre more than 5 above the bottom, since tiles scrolled out of view are in the list as
    // well and a click on one would miss it.
    PictureTextWidget::Ptr inView;
    for (const auto& tile : tiles())
        if (tile->getAbsolutePosition().y > top + 5 && centre(*tile).y < bottom - 5) {
            inView = tile;
            break;
        }
    ASSERT_TRUE(inView);
    click(*inView);
    // Three components mean that the click reached a recipe. After a miss the route would still
    // have two.
    ASSERT_EQ(ency->getCurrentRoute().size(), 3u);
    // The value belongs to the entry of the page that was left and is stored at the moment of
    // leaving.
    EXPECT_EQ(ency->getHistory().back().scrollbarValue, scrolled);

    back();
    EXPECT_EQ(ency->getCurrentRoute(), (Route{"recipes", "ass_mach"}));
    // The list is shown again with all its tiles, and the saved value is put back on top of that
    // rather than starting at 0.
    EXPECT_EQ(ency->getPageArea()->getVerticalScrollbarValue(), scrolled);
    EXPECT_EQ(tiles().size(), 235u);
}

TEST_F(Nav, CloseButtonAndEscapeEmitOnClose) {
    for (const bool withCloseBtn : {true, false}) {
        SCOPED_TRACE(withCloseBtn);
        open({"resources"}, withCloseBtn);
        // Counted anew for each window. The handler holds the counter by reference.
        int closes = 0;
        ency->onClose.connect([&closes] { ++closes; });
        // The button exists in both cases and only its visibility differs, so it can be asked for
        // without a check.
        EXPECT_EQ(closeButton()->isVisible(), withCloseBtn);
        if (withCloseBtn) {
            // Drawn over the page area, in the top right corner, centred on the navigation bar.
            const auto close = closeButton();
            EXPECT_FLOAT_EQ(close->getSize().y, 42.f);
            EXPECT_FLOAT_EQ(close->getSize().x, 42.f);
            const gui::Vector2f c = centre(*close);
            EXPECT_NEAR(c.y, centre(*ency->getBreadcrumb()->getParent()).y, 0.5f);
            // The button's right edge, its left plus its width of 42, lies at 0.95 of the window's
            // width.
            EXPECT_NEAR(close->getAbsolutePosition().x + 42.f,
                        ency->getAbsolutePosition().x + 0.95f * ency->getSize().x, 0.5f);
            // Only the sound of the click itself is to be compared.
            sounds.clear();
            click(*close);
            EXPECT_EQ(closes, 1);
            EXPECT_EQ(sounds, std::vector<SoundEnum>{SoundEnum::BUTTON_RETURN});
        }
        // The key is handed to the root and not to the window, so the window takes the focus
        // first.
        ency->setFocused(true);
        root().handleEvent(gui_support::key(sf::Keyboard::Escape));
        // Closing only emits the signal, and the same window goes on to take the key. With the
        // button the click counted 1 and Escape makes it 2. Without it Escape alone gives 1, so
        // the key does not depend on the button.
        EXPECT_EQ(closes, withCloseBtn ? 2 : 1);
    }
}

TEST_F(Nav, BreadcrumbNamesEveryComponent) {
    const Route link = Encyclopedia::getRouteFor(fullStack());
    const std::string longId = "A_COMPONENT_OF_TWENTY_FIVE";
    struct Row {
        Route route;
        std::vector<std::string> crumbs;
    };
    // Each component becomes a slash and its name. A link in first place reads "custom item",
    // whatever follows it, and a long name is shown uncut. The label reads rich text, so a
    // component's own markup must be escaped: "<b>" becomes "&lt;b&gt;" and "&" becomes "&amp;".
    // Otherwise a route from outside could put pictures or styles into the bar.
    const std::vector<Row> rows = {
        {{}, {}},
        {{"items", "Industry", "IRON_PLATE"}, {"/items", "/Industry", "/" + tr("IRON_PLATE")}},
        {link, {"/custom item"}},
        {{link[0], "extra", "more"}, {"/custom item", "/extra", "/more"}},
        {{longId}, {"/" + longId}},
        {{"<img=data/ui/lock.png> & <b>"}, {"/&lt;img=data/ui/lock.png&gt; &amp; &lt;b&gt;"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(describe(row.route));
        open(row.route);
        EXPECT_EQ(crumbTexts(), row.crumbs);
        // The crumbs follow each other from the home button, and the breadcrumb ends with the last.
        float right = homeButton()->getPosition().x + homeButton()->getSize().x;
        // Moves the expected left edge along: each crumb must start exactly where the one before
        // it ends, without a gap.
        for (const auto& crumb : crumbs()) {
            EXPECT_FLOAT_EQ(crumb->getPosition().x, right);
            right += crumb->getSize().x;
        }
        // For the home route there are no crumbs, so the breadcrumb must end with the home button.
        EXPECT_FLOAT_EQ(ency->getBreadcrumb()->getSize().x, right);
    }
}

// A recipe's number is shown as it is, never looked up in the language table; the words around it are.
TEST_F(Nav, ARecipeNumberInTheBreadcrumbIsNotTranslated) {
    for (const char* kind : {"ass_mach", "furnace", "quality"}) {
        SCOPED_TRACE(kind);
        // In place before the page is built, so that it catches what the building logs.
        Logging::Capture capture;
        open({"recipes", kind, "1"});
        EXPECT_EQ(crumbTexts(), (std::vector<std::string>{"/" + tr("recipes"), "/" + tr(kind), "/1"}));
        // The crumb's text cannot prove the point, because a name without a translation is shown
        // as it is and "/1" would look the same. Only the log tells whether the number was looked
        // up.
        for (const Logging::Record& record : capture.records())
            EXPECT_EQ(record.message.find("\"1\" not translated"), std::string::npos) << record.message;
    }
}

TEST_F(Nav, HoveringACrumbUnderlinesItAndLeavingRestoresIt) {
    // The second component holds markup of its own, so that underlining and its removal are tried
    // on a text that could be mistaken for theirs.
    open({"items", "<u>&"});
    const std::vector<std::string> before = crumbTexts();
    ASSERT_EQ(before, (std::vector<std::string>{"/items", "/&lt;u&gt;&amp;"}));
    const auto second = crumbs().at(1);
    hover(*second);
    // The tags go around the text that is already escaped, slash included. The component's own
    // "<u>" stays "&lt;u&gt;" and is not read as a tag.
    EXPECT_EQ(crumbTexts(), (std::vector<std::string>{"/items", "<u>/&lt;u&gt;&amp;</u>"}));
    // Going straight from one crumb to the next must restore the first as well, so that only one
    // is underlined at a time.
    hover(*crumbs().at(0));
    EXPECT_EQ(crumbTexts(), (std::vector<std::string>{"<u>/items</u>", "/&lt;u&gt;&amp;"}));
    hover(*ency->getPageArea());
    EXPECT_EQ(crumbTexts(), before);
}

// Routes from outside: nothing they hold builds a wrong page or ends the program.
TEST_F(Nav, BadRoutesBuildNothingOrTheMenu) {
    // Starts from a valid stack and changes one field, so that nothing but the item's name can be
    // the reason for the refusal.
    nlohmann::json unknownItem = fullStack();
    unknownItem["item_type_meta_data"]["item_enum"] = "NO_SUCH_ITEM";
    // Unknown names, a bare number and a bare text in place of metadata parts. The item itself
    // stays valid, and so the stack's page is still expected: bad metadata does not spoil the
    // stack, while a bad item does.
    nlohmann::json oddMetaData = fullStack();
    oddMetaData["item_type_meta_data"]["meta_data"] =
        nlohmann::json::parse(R"([{"EntityTarget": {"preset_entity": "NOT_A_KIND"}},
                                  {"SkinInside": {"skin_enum": "PLAID"}}, {"DyeInside": {"dye_enum": "BLUE"}},
                                  {"Quality": {"quality": "PLATINUM"}}, 5, "Unsalable"])");
    // Puts any JSON into the form of a link, the Base64 of its compact text, so that a row reaches
    // the reading of the JSON and does not fail earlier.
    const auto encode = [](const nlohmann::json& j) { return base64_encode(j.dump(), false); };
    const std::string link = Encyclopedia::getRouteFor(fullStack())[0];

    // What the page area must hold after the route is loaded. List is the only value that uses the
    // row's count.
    enum class Page { Nothing, Stack, CategoryMenu, RecipeMenu, VehicleMenu, List };
    struct Row {
        std::string name;
        Route route;
        Page page;
        std::size_t count = 0;
    };
    // A bad first component builds nothing, while a bad later one falls back to the menu or list
    // above it. Recipe "172" lies in the gap between 171 and 176, and "007" does not pass for 7.
    // RAFT is a naval vehicle, so under "land" it gives the three land tiles. "abcde" is one group
    // of four letters and a fifth that cannot make a whole byte.
    const std::vector<Row> rows = {
        {"Base64 letters, not JSON", {"xyz"}, Page::Nothing},
        {"outside Base64", {"a b"}, Page::Nothing},
        {"one letter left over", {"abcde"}, Page::Nothing},
        {"long", {std::string(10000, 'Q')}, Page::Nothing},
        {"unknown item", {encode(unknownItem)}, Page::Nothing},
        {"JSON, not a stack", {encode(nlohmann::json{{"nb", 3}})}, Page::Nothing},
        {"a number", {encode(nlohmann::json(12))}, Page::Nothing},
        {"item id not a text",
         {encode(nlohmann::json{{"nb", 1}, {"item_type_meta_data", {{"item_enum", 4}}}})},
         Page::Nothing},
        {"count of the wrong type",
         {encode(nlohmann::json{{"nb", "many"}, {"item_type_meta_data", {{"item_enum", "GEAR"}, {"meta_data", {}}}}})},
         Page::Nothing},
        {"odd metadata", {encode(oddMetaData)}, Page::Stack},
        {"link and more", {link, "a", "b"}, Page::Stack},
        {"unknown category", {"items", "foo"}, Page::CategoryMenu},
        {"unknown recipe kind", {"recipes", "foo"}, Page::RecipeMenu},
        {"unknown vehicle base", {"vehicles", "foo"}, Page::VehicleMenu},
        {"recipe not listed", {"recipes", "ass_mach", "172"}, Page::List, 235},
        {"recipe with a leading zero", {"recipes", "ass_mach", "007"}, Page::List, 235},
        {"negative recipe", {"recipes", "furnace", "-1"}, Page::List, 11},
        {"resource on the buildings", {"buildings", "IRON_ORE"}, Page::List, 21},
        {"vehicle of another base", {"vehicles", "land", "RAFT"}, Page::List, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both ways are needed because a route that builds nothing leaves the page area as it was:
        // empty in a new window, the five home buttons after the home page.
        for (const bool fresh : {true, false}) {
            SCOPED_TRACE(fresh ? "on a new window" : "from the home page");
            Logging::Capture capture;
            if (fresh)
                open(row.route);
            else {
                open({});
                ency->loadRoute(row.route);
            }
            // The route is taken over as written even where no page can be built for it, and the
            // breadcrumb shows all its components.
            EXPECT_EQ(ency->getCurrentRoute(), row.route);
            EXPECT_EQ(crumbs().size(), row.route.size());
            switch (row.page) {
                case Page::Nothing:
                    // The page area keeps what it held; the crumb shows the component as written.
                    EXPECT_EQ(menuButtons().size(), fresh ? 0u : 5u);
                    EXPECT_EQ(tiles().size(), 0u);
                    EXPECT_EQ(crumbTexts().at(0), "/" + gui::RichTextLabel::escape(row.route[0]).toStdString());
                    break;
                case Page::Stack:
                    // The stack's page: its title, then its maximum stack under the picture.
                    ASSERT_GE(labelTexts().size(), 2u);
                    EXPECT_EQ(labelTexts().at(0), tr("INSERTER"));
                    EXPECT_EQ(labelTexts().at(1), "Number per stack: 50");
                    // The page goes on below the stack's own data, so it was built to the end and
                    // not just begun.
                    EXPECT_FALSE(tiles().empty());
                    EXPECT_EQ(crumbTexts().at(0), "/custom item");
                    break;
                case Page::CategoryMenu:
                    // Comparing the number is enough to know the menu here. Its texts and order
                    // are not this test's concern.
                    EXPECT_EQ(menuButtons().size(), DataLoader::getCategories().size());
                    break;
                case Page::RecipeMenu:
                    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Assembling machine", "Furnace", "Quality"}));
                    break;
                case Page::VehicleMenu:
                    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"Land", "Naval", "Aerial"}));
                    break;
                case Page::List:
                    // The count tells the lists apart: 235 for the assembling machine, 11 for the
                    // furnace, 21 for the buildings and 3 for the land vehicles.
                    EXPECT_EQ(tiles().size(), row.count);
                    break;
            }
            // Bad input from outside must not produce a log record from a source file with
            // "Encyclopedia" in its name. Records from other files are let through.
            for (const Logging::Record& record : capture.records())
                EXPECT_EQ(record.file.find("Encyclopedia"), std::string::npos) << record.message;
        }
    }
}

// Links checked against python3's own Base64 and JSON.
TEST_F(Nav, LinksReadByAnotherTool) {
    const ItemStack stack = fullStack();
    const std::string link = Encyclopedia::getRouteFor(stack).at(0);
    // Prints two lines: the decoded JSON written out again, then its Base64. Sorted keys,
    // separators without spaces and unescaped non-ASCII letters match what nlohmann's dump()
    // writes, so the texts can be compared byte for byte.
    const std::string script = "import base64, json, sys\n"
                               "obj = json.loads(base64.b64decode(sys.argv[1]))\n"
                               "text = json.dumps(obj, separators=(',', ':'), ensure_ascii=False, sort_keys=True)\n"
                               "print(text)\n"
                               "print(base64.b64encode(text.encode()).decode())\n";
    // The script stands in double quotes and may therefore use only single quotes inside. The link
    // stands in single quotes, which the Base64 alphabet does not contain.
    const std::string command = "python3 -c \"" + script + "\" '" + link + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Reads until fread returns 0, so the output may be longer than the buffer.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // A script that fails, say because the link does not decode, ends with a status other than 0.
    // Checked before the output is taken apart.
    ASSERT_EQ(::pclose(pipe), 0) << output;

    const std::size_t newline = output.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string pythonJson = output.substr(0, newline);
    // The length is the distance between the two newlines less one. For "ab\ncd\n" they are at 2
    // and 5, so 5 - 2 - 1 = 2 characters from position 3 give "cd".
    const std::string pythonLink = output.substr(newline + 1, output.find('\n', newline + 1) - newline - 1);
    EXPECT_EQ(pythonJson, nlohmann::json(stack).dump());
    EXPECT_EQ(pythonLink, link);

    // The way back: the link written by python must open the same page as the game's own.
    open({pythonLink});
    ASSERT_GE(labelTexts().size(), 2u);
    EXPECT_EQ(labelTexts().at(0), tr("INSERTER"));
    EXPECT_EQ(labelTexts().at(1), "Number per stack: 50");
    // Compares the item and its metadata. The count is not part of this, but the comparison of the
    // JSON texts above covers it.
    EXPECT_EQ(nlohmann::json::parse(base64_decode(pythonLink)).get<ItemStack>().getITMD(), stack.getITMD());
}

} // namespace
} // namespace ency_test
