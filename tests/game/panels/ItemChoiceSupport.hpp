#pragma once

// Helpers of the item choosers' tests: clicks at a widget's centre through the root, and catalogues made for
// a rule (restored to the project's one afterwards).

#include "catalogue/CatalogueFixture.hpp"
#include "gui/GuiTestSupport.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"

#include <gui/Gui.hpp>
#include <gui/Widget.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "gui/TestWidgets.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace panels_test {

inline gui::Vector2f centreOf(const gui::Widget& widget) {
    return widget.getAbsolutePosition() + widget.getSize() / 2.f;
}

inline void clickCentre(gui::Gui& gui, const gui::Widget& widget) {
    const gui::Vector2f c = centreOf(widget);
    gui_support::click(gui, static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
}

// The "name" text layer of a tile widget, "<none>" without one.
inline std::string tileName(const gui::Widget& widget) {
    const auto* tile = dynamic_cast<const PictureTextWidget*>(&widget);
    if (!tile)
        return "<not a tile>";
    const auto index = tile->getPictureText().getLayerIndexById("name");
    if (!index)
        return "<none>";
    return std::get<PictureText::Text>(tile->getPictureText().getLayers()[*index]).m_text.getString().toStdString();
}

// Same layers in the same order: kind, id, and the same texture or text.
inline ::testing::AssertionResult sameTile(const PictureText& actual, const PictureText& expected) {
    const auto& a = actual.getLayers();
    const auto& e = expected.getLayers();
    if (a.size() != e.size())
        return ::testing::AssertionFailure() << a.size() << " layers instead of " << e.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].index() != e[i].index())
            return ::testing::AssertionFailure() << "layer " << i << " of another kind";
        if (const auto* pa = std::get_if<PictureText::Picture>(&a[i])) {
            if (!(pa->m_sprite.getTexture() == std::get<PictureText::Picture>(e[i]).m_sprite.getTexture()))
                return ::testing::AssertionFailure() << "layer " << i << " shows another picture";
        } else {
            const auto& ta = std::get<PictureText::Text>(a[i]).m_text.getString();
            const auto& te = std::get<PictureText::Text>(e[i]).m_text.getString();
            if (ta != te)
                return ::testing::AssertionFailure()
                       << "layer " << i << " reads \"" << ta.toStdString() << "\", not \"" << te.toStdString() << "\"";
        }
    }
    return ::testing::AssertionSuccess();
}

inline nlohmann::json itemRow(const std::string& id, const std::string& category, unsigned cell = 17) {
    return {{"item_enum", id}, {"index_texture", cell}, {"max_stack", 100}, {"categorie", category}};
}

// The shared manager's 1280 x 720 root with the project's catalogue; the root is emptied and resized back after.
class ItemWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        catalogue_support::loadFixture();
    }
    void TearDown() override {
        GuiManager::get().clear();
        root().setSize({1280, 720});
    }
    static gui::Gui& root() { return GuiManager::get().getGui(); }
};

// Loads a catalogue of its own for its lifetime; the project's full one comes back afterwards.
class CatalogueOverride {
public:
    // The item types and categories alone: no links, recipes or entity kinds.
    explicit CatalogueOverride(std::vector<nlohmann::json> rows) {
        DataLoader::clear();
        DataLoader::loadAllItemType({{"item_types", std::move(rows)}});
    }
    // The whole catalogue from the project's list without the rows the predicate names.
    explicit CatalogueOverride(const std::function<bool(const std::string& id)>& drop) {
        DataLoader::clear();
        DataLoader::loadAll({{"item_types", without(drop)}});
    }
    ~CatalogueOverride() {
        DataLoader::clear();
        catalogue_support::loadFixture();
    }
    CatalogueOverride(const CatalogueOverride&) = delete;
    CatalogueOverride& operator=(const CatalogueOverride&) = delete;

private:
    static std::vector<nlohmann::json> without(const std::function<bool(const std::string&)>& drop) {
        std::vector<nlohmann::json> rows;
        for (const nlohmann::json& row : catalogue_support::itemList().at("item_types"))
            if (!drop(row.at("item_enum").get<std::string>()))
                rows.push_back(row);
        return rows;
    }
};

} // namespace panels_test
