#pragma once

// The options window of a land's scene: quitting, restarting the tutorial, the display switches, the frame rate,
// the language, three volumes, logging out, exporting the land's save to a local file, the client's version, and
// in its title row two community links.
//
// Contract:
// - The controls show the values of Settings when the panel is built and hand every change to Settings at once;
//   the handlers are connected only after the initial states, so building the panel changes nothing. A stored
//   frame rate or language that is none of the items leaves its combo box without a selection.
// - The settings file is written by "Quit game" (and by the opener when the panel closes), never by "Log out",
//   which signs out locally and returns to the sign-in scene.
// - "Local save" writes the land's save, compact and uncompressed, to exportFileName() of the local time in the
//   working directory, owner-only and atomically: a second export in the same second replaces the first. Success
//   shows nothing; a failure shows an error toast, logs the name and the system's reason, and leaves no partial
//   file.
// - The community addresses are compiled in, never built from input; the community chat's link also declares the
//   success "Discord", which the server accepts once per account on the client's word.
// The opener sizes, places and layers it and removes its layer on onClose. Main thread only.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"

#include <ctime>
#include <functional>
#include <memory>
#include <string>

class Application;
class SceneBase;

class SettingsPanel : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<SettingsPanel>;

    static constexpr const char* communityChatAddress = "https://discord.gg/quellmark";
    static constexpr const char* socialPageAddress = "https://x.com/quellmarkgame";

    SettingsPanel(std::reference_wrapper<SceneBase> scene, std::reference_wrapper<Application> appli,
                  const char* typeName = "SettingsPanel", bool initRenderer = true);
    ~SettingsPanel() override;
    static Ptr create(std::reference_wrapper<SceneBase> scene, std::reference_wrapper<Application> appli);

    // "save_%d_%m_%Y_%H_%M_%S.json" of a local time.
    static std::string exportFileName(const std::tm& localTime);
    // The local time the export names its file after; an empty function restores the system's. Tests only.
    static void setExportClock(std::function<std::tm()> clock);

private:
    void exportSave();

    std::reference_wrapper<SceneBase> m_sc;
    std::reference_wrapper<Application> m_appli;
};
