/*
 * Shows the sign-in screen and leads from it into the player's land. A single panel holds one form
 * at a time: language choice, email and password, or reconnect, and loading a form clears the one
 * before. A password sign-in yields a token kept in m_cachedJwt, then loads the reconnect form and
 * goes on as a token sign-in, which logs the client in, asks for the main land's coordinates and
 * launches the land. Requests run as chains whose callbacks write to the shared status label, and
 * loopIteration must keep running for replies to be handled.
 */
#include "Scenes/SceneLogin.hpp"

#include "Core/Application.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/ConnectionService.hpp"
#include "Network/GameClient.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Scenes/LoginReplies.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/Assert.hpp"
#include "Utils/FileReader.hpp"
#include "Utils/TextId.h"
#include "Utils/UPS.hpp"
#include "Utils/common.hpp"

#include <SFML/Window/Event.hpp>

#include <gui/ComboBox.hpp>
#include <gui/Global.hpp>
#include <gui/Layout.hpp>
#include <gui/Picture.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <system_error>
#include <vector>

namespace {

std::shared_ptr<gui::RendererData> section(const char* name) {
    return GuiManager::get().getTheme().getRenderer(name);
}

// Empties the form for the form `name`; the margin between its rows.
gui::Layout clearForm(gui::Panel& form, const char* name) {
    LOG_DEBUG(logger, "Sign-in form: {}", name);
    // Removing the widgets drops the panel's hold on them, not the scene's: rows kept in members,
    // such as the status label, live on and can be added again.
    form.removeAllWidgets();
    // A bound layout, not a fixed number: it follows the form when the window is resized. A form
    // 400 wide gives a margin of 8.
    return gui::bindWidth(form) * 0.02f;
}

// A button of the form, centred, `width` wide and three text sizes high, a margin below `above`.
ComboButton::Ptr formButton(const char* textId, const char* width, const gui::Widget::Ptr& above,
                            const gui::Layout& margin) {
    // The text id is translated here, when the button is built, so a form has to be loaded after
    // the language is set to appear in it.
    auto button = ComboButton::create(tr(textId));
    button->setOrigin(0.5f, 0.f);
    button->setSize({width, 3.f * static_cast<float>(gui::getGlobalTextSize())});
    button->setPosition({"50%", gui::bindBottom(above) + margin});
    return button;
}

} // namespace

// Builds the widgets from back to front, then picks the first form: language on a first game,
// reconnect when a token is stored, email and password otherwise. The application and the window
// are held by reference and must outlive the scene.
SceneLogin::SceneLogin(Application& appli, sf::RenderWindow& window) : m_appli(appli), m_renderWindow(window) {
    m_renderWindow.setVerticalSyncEnabled(true);

    m_root = gui::Group::create({"100%", "100%"});

    const auto& texture = *GuiManager::get().getTextureTGUI(TextureGUIEnum::LOADING_BG);
    const gui::Vector2u imageSize = texture.getImageSize();
    // Width over height, 1.78 for a 1920 by 1080 image. An image without height counts as square,
    // which avoids a division by zero.
    const float ratio = imageSize.y == 0 ? 1.f : static_cast<float>(imageSize.x) / static_cast<float>(imageSize.y);
    auto background = gui::Picture::create(texture);
    // The width is bound to the picture's own height, so the image fills the height undistorted.
    // Centred, it is cut at the sides in a narrower window and leaves the clear colour showing in
    // a wider one.
    background->setSize({gui::bindHeight(background) * ratio, "100%"});
    background->setOrigin(0.5f, 0.f);
    background->setPosition({"50%", 0});
    m_root->add(background);

    // The full size is a starting value: each form sets the panel's final size once its rows are
    // placed.
    m_panelForm = gui::Panel::create({"100%", "100%"});
    m_panelForm->setRenderer(section("PanelVeryRound"));
    m_panelForm->setOrigin(0.5f, 0.5f);
    m_panelForm->setPosition({"50%", "50%"});
    m_root->add(m_panelForm);

    // Created once for the scene's whole life. The sign-in and reconnect forms put it back after
    // clearing the panel, so a message outlives a change between them.
    m_labelStatus = makers::outlinedLabel("");
    m_labelStatus->setOrigin(0.5f, 0.f);
    m_labelStatus->setPosition({"50%", gui::bindWidth(m_panelForm) * 0.02f});
    m_labelStatus->setHorizontalAlignment(gui::HorizontalAlignment::Center);
    m_panelForm->add(m_labelStatus, statusName);

    if (Settings::get().isFirstTimeGame()) {
        loadFormLanguage();
    } else {
        const std::filesystem::path tokenFile = m_appli.getCacheDirectory() / "jwt";
        // No token file is the usual case after a sign-out: nothing is read, nothing is wrong.
        std::error_code ec;
        // With an error code, exists reports a failed check as false instead of throwing, so an
        // unreadable path is treated like a missing file. An empty file also ends on the sign-in
        // form.
        const std::vector<unsigned char> bytes = std::filesystem::exists(tokenFile, ec)
                                                     ? FileReader::readBinary(tokenFile, true)
                                                     : std::vector<unsigned char>{};
        if (!bytes.empty()) {
            LOG_INFO(logger, "Found cached jwt");
            // Has to come before tryAutoConnect, which asserts that the reconnect button exists
            // and disables it.
            loadFormRetry();
            // Exactly the stored bytes, a trailing line break included.
            m_cachedJwt.assign(bytes.begin(), bytes.end());
            tryAutoConnect();
        } else {
            LOG_INFO(logger, "Jwt not found in {}", tokenFile.string());
            loadFormSigning();
        }
    }

    openWindow(m_root, {.centred = false, .blur = false});
}

SceneLogin::~SceneLogin() {
    // The widgets' handlers point at this scene: its layer goes with it, if still there.
    GuiManager::get().removeLayer(m_root);
}

// Runs one frame: input, network replies, interface update, drawing. A close event returns at
// once, so neither replies nor drawing touch the scene after the window is closed.
void SceneLogin::loopIteration() {
    sf::Event event;
    while (m_renderWindow.pollEvent(event)) {
        if (event.type == sf::Event::Closed) {
            m_renderWindow.close();
            return;
        }
        GuiManager::get().event(event);
    }

    // Handled before the drawing, so a status text set by a reply shows in the same frame.
    GameClient::get()->handleReplies();

    m_renderWindow.clear(sf::Color(0, 0, 0, 255));
    // A fixed step per frame, whatever the real frame time.
    GuiManager::get().updateRPS(sf::Time::Zero, timePerUpdate);
    m_renderWindow.setView(m_renderWindow.getDefaultView());
    GuiManager::get().draw();
    m_renderWindow.display();
}

// Leaves the status label out, as this form sends no request.
void SceneLogin::loadFormLanguage() {
    const gui::Layout margin = clearForm(*m_panelForm, "language");
    const float textSize = static_cast<float>(gui::getGlobalTextSize());

    auto title = makers::outlinedLabel(tr("Language"));
    title->setOrigin(0.5f, 0.5f);
    title->setPosition({"50%", margin});
    m_panelForm->add(title);

    auto languages = gui::ComboBox::create();
    languages->addItem(tr("English"));
    languages->addItem(tr("Français"));
    // The setting and the list share the same text: the stored language selects its item here, and
    // "Next" stores the text of the selected item.
    languages->setSelectedItem(Settings::get().getLanguage());
    languages->setOrigin(0.5f, 0.f);
    languages->setSize({"80%", 2.f * textSize});
    languages->setPosition({"50%", gui::bindBottom(title) + margin});
    m_panelForm->add(languages, languageName);

    auto next = formButton(QM_TEXT_ID("Next"), "40%", languages, margin * 3.f);
    m_panelForm->add(next, nextName);

    m_panelForm->setSize({"40%", gui::bindBottom(next) + margin});

    // The handler belongs to a button in the same form; a weak pointer keeps it from prolonging
    // the life of the list once the form is cleared.
    const std::weak_ptr<gui::ComboBox> weakLanguages = languages;
    next->onClick.connect([this, weakLanguages] {
        const auto box = weakLanguages.lock();
        if (!box)
            return;
        // Set before the next form is loaded, because that form translates its texts while it is
        // built.
        Settings::get().setLanguage(box->getSelectedItem().toStdString(), false);
        loadFormSigning();
    });
}

// Builds new fields on every call and points the members at them, so text typed earlier is lost,
// except the email, which comes back from the settings.
void SceneLogin::loadFormSigning() {
    const gui::Layout margin = clearForm(*m_panelForm, "signing");
    m_panelForm->add(m_labelStatus, statusName);

    m_editBoxEmailSignIn = gui::EditBox::create();
    m_editBoxEmailSignIn->setRenderer(section("EditBox"));
    m_editBoxEmailSignIn->setDefaultText(tr("Email") + "...");
    m_editBoxEmailSignIn->setMaximumCharacters(maxFieldLength);
    m_editBoxEmailSignIn->setText(Settings::get().getLastEmail());
    m_editBoxEmailSignIn->setOrigin(0.5f, 0.f);
    // The height is a tenth of the field's own width: in a form 400 wide the field is 360 by 36.
    m_editBoxEmailSignIn->setSize({"90%", gui::bindWidth(m_editBoxEmailSignIn) * 0.1f});
    m_editBoxEmailSignIn->setPosition({"50%", gui::bindBottom(m_labelStatus) + margin});
    m_panelForm->add(m_editBoxEmailSignIn, emailName);

    m_editBoxPasswordSignIn = gui::EditBox::create();
    m_editBoxPasswordSignIn->setRenderer(section("EditBox"));
    m_editBoxPasswordSignIn->setDefaultText(tr("Password") + "...");
    m_editBoxPasswordSignIn->setPasswordCharacter(U'*');
    m_editBoxPasswordSignIn->setMaximumCharacters(maxFieldLength);
    m_editBoxPasswordSignIn->setOrigin(0.5f, 0.f);
    m_editBoxPasswordSignIn->setSize({"90%", gui::bindWidth(m_editBoxPasswordSignIn) * 0.1f});
    m_editBoxPasswordSignIn->setPosition({"50%", gui::bindBottom(m_editBoxEmailSignIn) + margin});
    m_panelForm->add(m_editBoxPasswordSignIn, passwordName);

    m_buttonSignIn = formButton(QM_TEXT_ID("Sign in"), "50%", m_editBoxPasswordSignIn, margin);
    m_panelForm->add(m_buttonSignIn, signInName);

    auto account = makers::outlinedLabel(tr("_no_account"));
    account->setHorizontalAlignment(gui::HorizontalAlignment::Center);
    account->setOrigin(0.5f, 0.f);
    account->setPosition({"50%", gui::bindBottom(m_buttonSignIn) + margin * 2.f});
    m_panelForm->add(account, accountName);

    m_panelForm->setSize({"40%", gui::bindBottom(account) + margin});
    // A longer translation wraps inside the form instead of running past its sides, at the form's width of the
    // moment: the form follows the window's size.
    const auto wrap = [weakForm = std::weak_ptr<gui::Panel>(m_panelForm),
                       weakAccount = std::weak_ptr<gui::Label>(account)] {
        const gui::Panel::Ptr form = weakForm.lock();
        const gui::Label::Ptr label = weakAccount.lock();
        if (form && label)
            label->setMaximumTextWidth(0.96f * form->getInnerSize().x);
    };
    // Run once by hand, since the signal fires on later size changes and not for the present size.
    wrap();
    // The panel outlives its rows, so without this each return to the form would leave one more
    // handler connected to it.
    m_panelForm->onSizeChange.disconnect(m_accountWrap);
    m_accountWrap = m_panelForm->onSizeChange.connect(wrap);

    m_buttonSignIn->onClick.connect([this] { trySignIn(); });
    m_editBoxPasswordSignIn->onReturnKeyPress.connect([this] { trySignIn(); });
    m_editBoxEmailSignIn->setFocused(true);
}

// Creates the button that tryAutoConnect works on. The scene keeps its pointer after the form is
// cleared, so enabling it later is still valid.
void SceneLogin::loadFormRetry() {
    const gui::Layout margin = clearForm(*m_panelForm, "retry");
    m_panelForm->add(m_labelStatus, statusName);

    m_btnRetry = formButton(QM_TEXT_ID("Reconnect"), "40%", m_labelStatus, margin);
    m_panelForm->add(m_btnRetry, retryName);

    m_panelForm->setSize({"40%", gui::bindBottom(m_btnRetry) + margin});

    m_btnRetry->onClick.connect([this] { tryAutoConnect(); });
}

// Makes an empty chain tied to this scene, which runs `stopped` if it ends before its last step is
// done. The end handler holds a weak pointer: a shared one would keep the owner alive and defeat
// the check that the scene still exists, and `stopped` uses the scene.
LinkedRequests SceneLogin::ownedChain(std::function<void()> stopped) const {
    LinkedRequests lr;
    lr.setOwner(m_chainOwner);
    lr.setEnd([owner = std::weak_ptr<const int>(m_chainOwner), stopped = std::move(stopped)](ChainEnd why) {
        if (!owner.expired() && why != ChainEnd::Finished)
            stopped();
    });
    return lr;
}

void SceneLogin::showServerFault() {
    m_labelStatus->setText(tr("Internal server error"));
}

// Needs loadFormSigning to have run, as it sets these three pointers.
void SceneLogin::setSignInFieldsEnabled(bool enabled) {
    m_buttonSignIn->setEnabled(enabled);
    m_editBoxPasswordSignIn->setEnabled(enabled);
    m_editBoxEmailSignIn->setEnabled(enabled);
}

// Signs in with m_cachedJwt, then fetches the main land and opens it. Called at start-up, by
// "Reconnect" and after a password sign-in, each time with the reconnect form loaded.
void SceneLogin::tryAutoConnect() {
    QM_ASSERT(m_btnRetry);
    m_labelStatus->setText(tr("Signing in") + "...");
    m_btnRetry->setEnabled(false);

    // Stopped anywhere before the land opens, "Reconnect" acts again (on the sign-in form it is gone).
    LinkedRequests lr = ownedChain([this] { m_btnRetry->setEnabled(true); });
    lr.addAsyncTask(ConnectionService::SignInWithJwt(m_cachedJwt), [this](const http::Response& response) {
        if (!reachedServer(response.status_code, QM_TEXT_ID("Error: expired jwt")))
            return false;
        std::string jwt;
        std::uint64_t userId = 0;
        // The locals are filled under the guard and used after it, so an unreadable reply never
        // logs the client in.
        if (!readOrShowFault(ConnectionService::kSignInWithJwt, [&] {
                LoginReplies::Session session = LoginReplies::readSession(Reply::classify(response.text));
                jwt = std::move(session.jwt);
                userId = session.userId;
            }))
            return false;
        GameClient::get()->logIn(jwt);
        GameClient::get()->setAuthData(userId, jwt);
        return true;
    });
    asyncGetFilesAndLaunchSceneBase(lr);
    GameClient::get()->request(lr);
}

// Returns true for status 200 alone. Status 0, no answer, keeps the current form so that the
// player can reconnect; other statuses sign out and go back to the sign-in form. The caller words
// the 401 case: the main land request shows "Banned".
bool SceneLogin::reachedServer(long status, const char* unauthorizedTextId) {
    if (status == 200)
        return true;
    if (status == 0) {
        m_labelStatus->setText(tr("Can't reach server"));
        return false;
    }
    GameClient::get()->logOut();
    // Written before the form changes; the label carries the text over to the new form.
    m_labelStatus->setText(tr(status == 401 ? unauthorizedTextId : QM_TEXT_ID("Error: expired jwt")));
    loadFormSigning();
    return false;
}

// Runs `read` under the guard, with the route naming the request. On false the fault is already on
// screen, and the caller has only to stop its chain.
bool SceneLogin::readOrShowFault(std::string_view route, const std::function<void()>& read) {
    if (Reply::guard(route, read))
        return true;
    showServerFault();
    return false;
}

// Adds a step to the caller's chain and sends nothing itself; the caller still has to pass the
// chain to the client.
void SceneLogin::asyncGetFilesAndLaunchSceneBase(LinkedRequests& lr) {
    lr.addAsyncTask(
        [this] {
            // This function runs when the chain gets here, so the request is built after the
            // sign-in step has logged the client in.
            m_labelStatus->setText(tr("Get main coo") + "...");
            return WorldMapService::getMainMapCoo();
        },
        [this](const http::Response& response) {
            if (!reachedServer(response.status_code, QM_TEXT_ID("Banned")))
                return false;
            sf::Vector2i mainLand;
            if (!readOrShowFault(WorldMapService::kGetMainMapCooForUser,
                                 [&] { mainLand = LoginReplies::readMainLand(response.text); }))
                return false;
            LOG_DEBUG(logger, "main land coo : x: {}, y: {}", mainLand.x, mainLand.y);
            m_appli.launchSceneBase(VisitParam{}, mainLand);
            return true;
        });
}

void SceneLogin::trySignIn() {
    QM_ASSERT(m_editBoxEmailSignIn && m_editBoxPasswordSignIn && m_buttonSignIn);
    // Stored before the answer is known, so the address is filled in again even after a refused
    // sign-in.
    Settings::get().setLastEmail(m_editBoxEmailSignIn->getText().toStdString());
    m_labelStatus->setText(tr("Logging in") + "...");
    // Disabled until the chain stops, so a second click or Return can't start another sign-in
    // meanwhile.
    setSignInFieldsEnabled(false);

    // Refused or unreadable, the fields take input again (once on the retry form they are gone).
    LinkedRequests lr = ownedChain([this] { setSignInFieldsEnabled(true); });
    lr.addAsyncTask(
        ConnectionService::signInQmAccount(m_editBoxEmailSignIn->getText(), m_editBoxPasswordSignIn->getText()),
        [this](const http::Response& response) {
            bool succeeded = true;
            switch (response.status_code) {
                case 200:
                    break;
                case 401:
                    m_labelStatus->setText(tr("Error: bad email/password"));
                    succeeded = false;
                    break;
                case 0:
                    m_labelStatus->setText(tr("Can't reach server"));
                    succeeded = false;
                    break;
                case 500:
                    m_labelStatus->setText(tr("Internal server error"));
                    succeeded = false;
                    break;
                default:
                    m_labelStatus->setText(tr("Error") + ": " + std::to_string(response.status_code));
                    succeeded = false;
                    break;
            }

            // The body is read whatever the status, and its verdict comes last: a 401 with a
            // refusal first sets the bad password text, then replaces it with the server's own. A
            // refusal under status 200 fails too.
            const Reply::Body body = Reply::classify(response.text);
            if (body.kind == Reply::Kind::Refusal) {
                // The server's own text, shown as it is.
                m_labelStatus->setText(tr("Error") + ": " + body.detail);
                succeeded = false;
            } else if (body.kind == Reply::Kind::Malformed) {
                // Unreadable whatever the status: the server is at fault. The guard logs why.
                Reply::guard(ConnectionService::kSignIn, [&] { LoginReplies::readSignIn(body); });
                showServerFault();
                succeeded = false;
            }

            std::string jwt;
            // After an earlier failure the read is skipped, which leaves the message already shown
            // in place.
            if (!succeeded ||
                !readOrShowFault(ConnectionService::kSignIn, [&] { jwt = LoginReplies::readSignIn(body); }))
                return false;
            // Kept in the member because the next step's tryAutoConnect sends it from there.
            m_cachedJwt = std::move(jwt);
            GameClient::get()->logIn(m_cachedJwt);
            return true;
        });
    lr.addAsyncTask([this] {
        // Loaded first to create the button tryAutoConnect needs. That call sends a chain of its
        // own, so if it fails the player is left with "Reconnect" and need not type the password
        // again.
        loadFormRetry();
        tryAutoConnect();
        return true;
    });
    GameClient::get()->request(lr);
}
