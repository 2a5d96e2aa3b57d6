// The tutorial awaiting the automatic sale with a stand-in market window open: its "Auto market" tab, its "Auto
// sale" button and the HUD's market button framed, each once.
#include "TutorialPages.hpp"

namespace {

void buildTutorialMarket(gallery::PageContext& context) {
    using namespace gallery::tutorial;
    StandIns w(context);
    auto market = gui::Panel::create({580, 260});
    market->setRenderer(context.manager.getTheme().getRenderer("Panel"));
    auto tabs = gui::Group::create({"100%", 80});
    auto autoMarket = ComboButton::create("Auto market");
    autoMarket->setSize({200, 50});
    autoMarket->setPosition({20, 20});
    tabs->add(autoMarket, "btnAutoMarket");
    auto autoSale = ComboButton::create("Auto sale");
    autoSale->setSize({200, 50});
    autoSale->setPosition({240, 20});
    tabs->add(autoSale, "btnAutoSale");
    market->add(tabs, "tabs");
    market->setPosition({640, 130});
    openWindow(market, {.centred = false, .layerId = "marketPlace", .seeOnly = false});
    const auto panel = reach(context, 4);
    // A second refresh, as a window built later asks: no second frame.
    Tutorial::get().updatePanel();
    context.probes.push_back({640, 700, gallery::help::galleryBackground});
    probePanelTuto(context, *panel);
    probePicture(context, *panel->get("helpBtn"), "data/ui/help.png");
}

} // namespace

QM_GALLERY_PAGE("tutorial-market", buildTutorialMarket);
