#pragma once

// The first scene of every run, and the one the player returns to: the language form on the first
// run, the sign-in form (e-mail and password), and the retry form while the stored token signs the
// player in. A sign-in always ends with the token sign-in, which installs the user id and the
// signed-in header; the main-land lookup that follows opens the player's land through
// Application::launchSceneBase.
//
// Every failure is shown on the status line, a plain label: texts from the server are never read as
// markup. The token file is deleted only when the server refuses the token, reports the player
// banned, or answers the main-land lookup with an unexpected status. The password is read from its
// box when the request is made and kept nowhere else.
//
// The scene's chains are owned by it: once it is released, none of their steps runs. Main thread
// only.

#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Network/LinkedRequests.hpp"
#include "Scenes/I_Scene.hpp"

#include <SFML/Graphics/RenderWindow.hpp>

#include <gui/EditBox.hpp>
#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Application;

class SceneLogin final : public I_Scene {
public:
    // The widgets' names, for tests and later tutorials (GuiManager::getWidget).
    static constexpr const char* statusName = "loginStatus";
    static constexpr const char* languageName = "loginLanguage";
    static constexpr const char* nextName = "loginNext";
    static constexpr const char* emailName = "loginEmail";
    static constexpr const char* passwordName = "loginPassword";
    static constexpr const char* signInName = "loginSignIn";
    static constexpr const char* accountName = "loginAccount";
    static constexpr const char* retryName = "loginRetry";

    // Both edit boxes take at most this many characters.
    static constexpr unsigned int maxFieldLength = 100;

    // Builds the forms and adds them as a GUI layer; with a stored token, starts the token sign-in.
    SceneLogin(Application& appli, sf::RenderWindow& window);
    ~SceneLogin();
    SceneLogin(const SceneLogin&) = delete;
    SceneLogin& operator=(const SceneLogin&) = delete;

    void loopIteration() override;

    // The token sign-in with m_cachedJwt, followed by the main-land lookup. Needs the retry form.
    void tryAutoConnect();
    // The password sign-in with the fields' texts, followed by the token sign-in. Needs the sign-in
    // form.
    void trySignIn();

    void loadFormLanguage();
    void loadFormSigning();
    void loadFormRetry();

    // Appends the main-land lookup, sent once the chain reaches it.
    void asyncGetFilesAndLaunchSceneBase(LinkedRequests& lr);

private:
    // The status line shows an unusable reply as a server fault; the token is kept.
    void showServerFault();
    void setSignInFieldsEnabled(bool enabled);
    // A reply's status on the way to the land: true for 200. Without a connection the status line says so (the
    // retry form stays); any other status signs out and shows the sign-in form with `unauthorizedTextId` for a
    // 401, "Error: expired jwt" otherwise.
    bool reachedServer(long status, const char* unauthorizedTextId);
    // Runs a reader under Reply::guard; an unusable reply shows the server fault and gives false.
    bool readOrShowFault(std::string_view route, const std::function<void()>& read);
    // A chain owned by this scene; `stopped` runs when it stops before its last step (the scene still there).
    LinkedRequests ownedChain(std::function<void()> stopped) const;

    Application& m_appli;
    sf::RenderWindow& m_renderWindow;
    std::string m_cachedJwt;
    gui::Panel::Ptr m_panelForm;
    // The form's handler that wraps the signing form's account text at the form's width; 0: none.
    std::uint64_t m_accountWrap = 0;
    gui::Label::Ptr m_labelStatus;
    std::shared_ptr<ComboButton> m_btnRetry;
    gui::EditBox::Ptr m_editBoxEmailSignIn;
    gui::EditBox::Ptr m_editBoxPasswordSignIn;
    std::shared_ptr<ComboButton> m_buttonSignIn;

    gui::Group::Ptr m_root;
    // Owner of the scene's chains: they stop when it goes.
    std::shared_ptr<const int> m_chainOwner = std::make_shared<const int>(0);
};
