#pragma once

// The encyclopedia as the HUD opens it, on the shared GUI manager, driven by real mouse events
// sent through the root; the sounds its buttons play are recorded.

#include "gui/GuiTestSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"
#include "gui/TestWidgets.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/SoundManager.hpp"
#include "Utils/Logging.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/WindowOpening.hpp"

#include <gui/Label.hpp>
#include <gui/RichTextLabel.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ency_test {

using Route = Encyclopedia::Route;

// Its helpers are public: table rows drive the fixture through lambdas.
class EncyclopediaTest : public ::testing::Test {
public:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        catalogue_support::loadFixture();
        LanguageManager::loadLanguage("english");
        gui_support::sharedManager();
        SoundManager::setPlayHook([this](SoundEnum s) { sounds.push_back(s); });
    }
    void TearDown() override {
        // A layout that does not settle keeps wrong values: no page may log one.
        for (const Logging::Record& record : capture.records())
            EXPECT_EQ(record.message.find("Layout cycle"), std::string::npos) << record.message;
        if (ency)
            manager().removeLayer(ency);
        ency.reset();
        SoundManager::setPlayHook({});
    }

    static GuiManager& manager() { return GuiManager::get(); }
    gui::Gui& root() { return manager().getGui(); }

    // Placed as the HUD places it: centred, half the root's width, 95 % of its height.
    Encyclopedia::Ptr open(Route route, bool withCloseBtn = true) {
        if (ency)
            manager().removeLayer(ency);
        ency = Encyclopedia::create(std::move(route), withCloseBtn);
        openWindow(ency, {.size = gui::Layout2d{"50%", "95%"}, .blur = false, .seeOnly = false});
        return ency;
    }

    // The left edge in the parent's frame, whatever the origin.
    static float left(const gui::Widget& widget) {
        return widget.getPosition().x - widget.getOrigin().x * widget.getSize().x;
    }

    static gui::Vector2f centre(const gui::Widget& widget) {
        return widget.getAbsolutePosition() + widget.getSize() / 2.f;
    }

    // A press and a release at the widget's on-screen centre, scrolled into view with the wheel
    // first when it lies in the page area.
    void click(const gui::Widget& widget) {
        bringIntoView(widget);
        const gui::Vector2f c = centre(widget);
        gui_support::click(root(), static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y)));
    }

    void hover(const gui::Widget& widget) {
        const gui::Vector2f c = centre(widget);
        root().handleEvent(
            gui_support::mouseMove(static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y))));
    }

    void bringIntoView(const gui::Widget& widget) {
        const auto area = ency ? ency->getPageArea() : nullptr;
        bool inside = false;
        for (const gui::Container* p = widget.getParent(); p && area; p = p->getParent())
            inside = inside || p == area.get();
        if (!inside)
            return;
        const float top = area->getAbsolutePosition().y;
        const float bottom = top + area->getSize().y;
        for (int i = 0; i < 500; ++i) {
            const float c = centre(widget).y;
            if (c < top + 2)
                scrollPage(1);
            else if (c > bottom - 2)
                scrollPage(-1);
            else
                return;
        }
        ADD_FAILURE() << "could not scroll the widget into view";
    }

    // Mouse wheel notches over the page area (negative: down the page).
    void scrollPage(float delta) {
        const gui::Vector2f c = centre(*ency->getPageArea());
        root().handleEvent(gui_support::wheel(delta, static_cast<int>(c.x), static_cast<int>(c.y)));
    }

    // The page area's direct children of one kind, in the order they were added.
    template <typename T> std::vector<std::shared_ptr<T>> page() const {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& w : ency->getPageArea()->getWidgetsRef())
            if (auto t = std::dynamic_pointer_cast<T>(w))
                found.push_back(t);
        return found;
    }

    std::vector<ComboButton::Ptr> menuButtons() const { return page<ComboButton>(); }
    std::vector<PictureTextWidget::Ptr> tiles() const { return page<PictureTextWidget>(); }

    // The texts of the plain labels of the page (breadcrumb excluded).
    std::vector<std::string> labelTexts() const {
        std::vector<std::string> texts;
        for (const auto& label : page<gui::Label>())
            texts.push_back(label->getText().toStdString());
        return texts;
    }

    static std::string buttonText(const ComboButton& button) {
        auto label = button.get<gui::Label>("label");
        return label ? label->getText().toStdString() : "";
    }

    std::vector<std::string> menuTexts() const {
        std::vector<std::string> texts;
        for (const auto& button : menuButtons())
            texts.push_back(buttonText(*button));
        return texts;
    }

    // The breadcrumb: its home button, then one rich-text label per component.
    std::vector<gui::RichTextLabel::Ptr> crumbs() const {
        std::vector<gui::RichTextLabel::Ptr> found;
        for (const auto& w : ency->getBreadcrumb()->getWidgetsRef())
            if (auto label = std::dynamic_pointer_cast<gui::RichTextLabel>(w))
                found.push_back(label);
        return found;
    }

    std::vector<std::string> crumbTexts() const {
        std::vector<std::string> texts;
        for (const auto& crumb : crumbs())
            texts.push_back(crumb->getText().toStdString());
        return texts;
    }

    ComboButton::Ptr homeButton() const { return ency->getBreadcrumb()->get<ComboButton>("btnHome"); }

    ComboButton::Ptr backButton() const { return ency->get<ComboButton>("btnBack"); }
    ComboButton::Ptr closeButton() const { return ency->get<ComboButton>("btnCloseEncyclopedia"); }

    void back() { click(*backButton()); }

    Logging::Capture capture;
    Encyclopedia::Ptr ency;
    std::vector<SoundEnum> sounds;
};

inline std::string describe(const Route& route) {
    std::string text = "[";
    for (std::size_t i = 0; i < route.size(); ++i)
        text += (i ? ", \"" : "\"") + (route[i].size() > 30 ? route[i].substr(0, 27) + "..." : route[i]) + "\"";
    return text + "]";
}

} // namespace ency_test
