#pragma once

// The land under the pages of the windows a land opens (the toolbox, the customization panel, the market, the
// settings): the toolbox pictures' sample land in its window with the scripted server, set up at the first such page
// of the process and kept for the others, so that a shard sets up one land however many of its pages show one.

#include "../Gallery.hpp"

#include "panels/ToolboxFixture.hpp"

namespace gallery {

class LandScene final : public panels_support::ToolboxPictures {
public:
    // The land for this page: the previous page's selection gone, in the page's language, size and density, and
    // drawn under the page's GUI unless the GUI asks the land to blur (the page's background stands in for it).
    static LandScene& forPage(PageContext& context);

    SceneBase& scene() { return *f.scene; }
    // Frames of the scene until its windows have settled.
    void settle();

    using ToolboxPictures::client;
    using ToolboxPictures::entityAt;
    using ToolboxPictures::f;
    using ToolboxPictures::replies;
    using ToolboxPictures::tiles;
    using ToolboxPictures::toolbox;

private:
    void TestBody() override {}
};

// A probe at a point of `window` (fractions of its size, then pixels) that shows the theme's "Panel" background over
// the page's: the windows that blur the land leave the page's background under them.
void probePanel(PageContext& context, const gui::Widget& window, gui::Vector2f fraction, gui::Vector2f offset = {});

} // namespace gallery
