// The tutorial panel at its second instruction over stand-ins of the HUD and build mode's grid: the first
// instruction struck through, the current one after " -> ", the build-mode button framed, only the chests lit.
#include "TutorialPages.hpp"

namespace {

void buildTutorialPanel(gallery::PageContext& context) {
    using namespace gallery::tutorial;
    StandIns w(context);
    const auto panel = reach(context, 1);
    context.probes.push_back({640, 700, gallery::help::galleryBackground});
    probePanelTuto(context, *panel);
    probePicture(context, *panel->get("helpBtn"), "data/ui/help.png");
}

} // namespace

QM_GALLERY_PAGE("tutorial-panel", buildTutorialPanel);
