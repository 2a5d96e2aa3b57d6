// The settings panel over the sample land, opened as the HUD opens it. Drawn in English and in French.
#include "LandScene.hpp"

#include "land/SceneFixture.hpp"

#include "Core/Settings.hpp"
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"
#include "Graphics/WindowOpening.hpp"

namespace {

void buildSettings(gallery::PageContext& context) {
    auto& land = gallery::LandScene::forPage(context);
    auto panel = SettingsPanel::create(land.scene(), land_support::testApplication());
    openWindow(panel, panel->onClose,
               {.size = gui::Layout2d{"70%", "70%"}, .beforeClose = [] { Settings::get().saveSettings(); }});
    land.settle();
    // In its title row, left of the title's buttons: the panel's background over the page's.
    gallery::probePanel(context, *panel, {0.1f, 0}, {0, 8});
}

} // namespace

QM_GALLERY_PAGE_AND_FRENCH("settings", buildSettings);
