#pragma once

// The toolbox over the sample land in an opened window with the real pictures: the land's own layers only, the
// view showing the whole land. Its pictures' tests, the text check and the gallery's land pages start from it.

#include "panels/PanelsScene.hpp"
#include "panels/SampleLand.hpp"

#include "Graphics/GuiManager.hpp"
#include "Systems/Toolbox.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gui/Gui.hpp>

#include <memory>

namespace panels_support {

inline sf::Color pixelAt(const sf::Image& image, float x, float y) {
    return image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

template <class W> std::shared_ptr<W> topWidget() {
    for (const gui::Widget::Ptr& w : GuiManager::get().getGui().getWidgets())
        if (auto found = std::dynamic_pointer_cast<W>(w))
            return found;
    return nullptr;
}

class ToolboxPictures : public PanelsWindowScene {
protected:
    void SetUp() override {
        PanelsWindowScene::SetUp();
        tiles = panels_support::buildSampleLand(land);
        panels_support::answerSampleStorage(client);
        open(land);
        frame();
        // The welcome panel of a first run goes: only the land's own layers stay.
        keepOnlyTheLandsLayers();
        f.scene->setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 960.f * 16.f / 9.f, 960.f)));
    }
    Systems::Toolbox& toolbox() { return f.scene->getToolbox(); }
    // Each button's centre shows the button, not the land drawn there without the bar.
    void expectButtonsDrawn(const sf::Image& without, const sf::Image& with) {
        ASSERT_FALSE(toolbox().getButtons().empty());
        for (const gui::Widget::Ptr& b : toolbox().getButtons()) {
            const sf::FloatRect r = rectOf(*b);
            EXPECT_NE(pixelAt(with, r.left + 4.f, r.top + r.height / 2.f),
                      pixelAt(without, r.left + 4.f, r.top + r.height / 2.f));
        }
    }

    land_support::LandFixture land{panels_support::sampleWidth, panels_support::sampleHeight};
    panels_support::SampleTiles tiles;
};

} // namespace panels_support
