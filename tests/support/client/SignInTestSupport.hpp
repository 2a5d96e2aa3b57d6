/*
 * Lets a test play the sign-in scene as a user would. start() prepares the files of the run
 * folder, builds the Application and runs frames until the scene is up. The test then sends input
 * events, completes requests by route and reads the outcome from the widgets, the token file and
 * the captured log. Time passes only when frames are run, so a test runs frames, usually through
 * runUntil, between an action and its check.
 */
#pragma once

// The real application over the scripted transport, started in a run folder of its own: the data
// of build/run linked in, its own default settings, server setting and cache folder. Frames are
// driven one by one until a state holds.

#include "Core/Application.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Network/GameClient.hpp"
#include "Scenes/SceneLogin.hpp"
#include "Utils/Logging.hpp"

#include "client/ScriptedClient.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <gui/ComboBox.hpp>
#include <gui/EditBox.hpp>
#include <gui/Label.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace client_support {

namespace fs = std::filesystem;

// The e-mail of the default settings, and the one of the stored settings.
inline const std::string defaultsEmail = "first@example.com";
inline const std::string storedEmail = "last@example.com";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, the
// same as an empty file.
inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read at once.
inline void writeAll(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A run folder made the working directory while it lives.
class RunFolder {
public:
    // The old working directory is saved before anything changes, for the destructor to go back
    // to.
    RunFolder() : m_previous(fs::current_path()) {
        // The process id keeps test programs that run side by side apart, and the counter
        // separates the folders made within one process.
        static int counter = 0;
        m_dir =
            fs::temp_directory_path() / ("qm_signin_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data/user");
        fs::create_directories(m_dir / "cache");
        // Everything but "user" is a link to the shared data. "user" is a real folder, so the
        // files written below stay in this run and never reach the build's own copy.
        for (const auto& entry : fs::directory_iterator(build_paths::binaryDir() / "run/data"))
            if (entry.path().filename() != "user")
                fs::create_directory_symlink(entry.path(), m_dir / "data" / entry.path().filename());
        nlohmann::json defaults =
            nlohmann::json::parse(readAll(build_paths::sourceDir() / "data/user/default_settings.json"));
        defaults["last_email"] = defaultsEmail;
        writeAll(m_dir / "data/user/default_settings.json", defaults.dump());
        writeAll(m_dir / "data/user/server.json", R"({"host": "localhost"})");
        // This comes last, so an exception in the steps above leaves the working directory
        // unchanged. From here on, relative paths such as "data/user" lead into the run folder.
        fs::current_path(m_dir);
    }
    ~RunFolder() {
        // The working directory is restored before its folder is deleted. remove_all deletes the
        // links themselves and not the data they point to.
        fs::current_path(m_previous);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const fs::path& dir() const { return m_dir; }
    fs::path cache() const { return m_dir / "cache"; }

    // A settings file, so that the start is not a first run.
    void storeSettings() const {
        nlohmann::json settings = nlohmann::json::parse(readAll(m_dir / "data/user/default_settings.json"));
        settings["last_email"] = storedEmail;
        writeAll(cache() / "settings.json", settings.dump());
    }

private:
    fs::path m_previous;
    fs::path m_dir;
};

// The order must match the names array of the operator below, which uses the value as an index.
enum class Form { None, Language, Signing, SigningBusy, Retry, RetryBusy, Land };

inline std::ostream& operator<<(std::ostream& out, Form form) {
    static const char* names[] = {"None", "Language", "Signing", "SigningBusy", "Retry", "RetryBusy", "Land"};
    return out << names[static_cast<int>(form)];
}

class SignInFixture : public testing::Test {
protected:
    // A failed case shows what the program logged at Warning and above.
    void TearDown() override {
        // Runs while the members still exist, so the capture still holds the whole log of the
        // case.
        if (!HasFailure())
            return;
        for (const auto& record : capture.records())
            if (record.level >= Logging::Level::Warning)
                std::cerr << "log: " << record.message << "\n";
    }

    // Starts the program and runs it until the sign-in scene is up.
    void start(bool firstRun, std::optional<std::string> token) {
        // The settings and the token must be on disk before the Application is built and started,
        // as a program finds them at launch. With firstRun true, no settings file is written.
        if (!firstRun)
            run.storeSettings();
        if (token)
            writeAll(run.cache() / "jwt", *token);
        app = std::make_unique<Application>(run.cache());
        app->startUp();
        // A failed ASSERT_TRUE returns from start() only. The test's own body goes on unless it
        // checks HasFatalFailure().
        ASSERT_TRUE(runUntil([&] { return scene() != nullptr && !app->isLoading(); })) << "no sign-in scene";
    }

    // The condition is tested before each frame, so one that already holds costs no frame. It is
    // called once more for the result, up to 601 times with the default limit, so it must be free
    // of side effects.
    bool runUntil(const std::function<bool()>& condition, int frameLimit = 600) {
        for (int frame = 0; frame < frameLimit && !condition(); ++frame)
            app->runFrame();
        return condition();
    }
    void runFrames(int count) {
        for (int i = 0; i < count; ++i)
            app->runFrame();
    }

    // Null before start() and also while another kind of scene is active, so it can serve as a
    // condition for runUntil.
    SceneLogin* scene() const { return app ? dynamic_cast<SceneLogin*>(app->getActiveScene().get()) : nullptr; }

    template <typename T> std::shared_ptr<T> widget(const char* name) const {
        return GuiManager::get().getWidget<T>(name);
    }

    std::string status() const {
        const auto label = widget<gui::Label>(SceneLogin::statusName);
        return label ? label->getText().toStdString() : std::string("<no status line>");
    }

    // The order decides the answer: loading wins over any widget still present, and the language
    // box over the sign-in form. That form counts as Signing only when all three of its widgets
    // are enabled; one disabled widget makes it SigningBusy. The password box and the button must
    // exist whenever the e-mail box does, and app must have been created.
    Form form() const {
        if (app->isLoading())
            return Form::Land;
        if (widget<gui::ComboBox>(SceneLogin::languageName))
            return Form::Language;
        if (const auto email = widget<gui::EditBox>(SceneLogin::emailName)) {
            const bool enabled = email->isEnabled() && widget<gui::EditBox>(SceneLogin::passwordName)->isEnabled() &&
                                 widget<ComboButton>(SceneLogin::signInName)->isEnabled();
            return enabled ? Form::Signing : Form::SigningBusy;
        }
        if (const auto retry = widget<ComboButton>(SceneLogin::retryName))
            return retry->isEnabled() ? Form::Retry : Form::RetryBusy;
        return Form::None;
    }

    // A missing file gives nullopt and an empty one an empty string, so a test can tell a removed
    // token from a blank one.
    std::optional<std::string> tokenFile() const {
        const fs::path path = run.cache() / "jwt";
        if (!fs::exists(path))
            return std::nullopt;
        return readAll(path);
    }

    // The requests sent to `route`, in order.
    std::vector<http::Request> sent(const std::string& route) const {
        std::vector<http::Request> out;
        for (const auto& request : client.requests())
            if (client_support::routeOf(request) == route)
                out.push_back(request);
        return out;
    }

    // Completes the oldest pending request of `route`.
    void completeFirst(const std::string& route, long status, const std::string& body) {
        // Positions in this list are the indices that pending() and complete() expect, since all
        // of them leave out the background routes. If the route is at 0 and 2 and 0 has been
        // completed, 2 is completed.
        const auto requests = client.requests();
        for (std::size_t i = 0; i < requests.size(); ++i)
            if (client_support::routeOf(requests[i]) == route && client.pending(i)) {
                client.complete(i, status, body);
                return;
            }
        ADD_FAILURE() << "no pending request to " << route;
    }

    // A press and a release in the middle of the widget, as the window would send them.
    void click(const gui::Widget& target) {
        // A widget at (100, 40) of size 80 by 20 is clicked at (140, 50).
        const gui::Vector2f centre = target.getAbsolutePosition() + target.getSize() / 2.f;
        sf::Event event;
        event.type = sf::Event::MouseMoved;
        event.mouseMove = {static_cast<int>(centre.x), static_cast<int>(centre.y)};
        GuiManager::get().event(event);
        event.type = sf::Event::MouseButtonPressed;
        // sf::Event keeps its variants in a union, so the button data is set only after the move
        // has been delivered. The release below reuses the same button and position.
        event.mouseButton = {sf::Mouse::Left, static_cast<int>(centre.x), static_cast<int>(centre.y)};
        GuiManager::get().event(event);
        event.type = sf::Event::MouseButtonReleased;
        GuiManager::get().event(event);
    }

    void type(char32_t character) {
        sf::Event event;
        event.type = sf::Event::TextEntered;
        event.text.unicode = character;
        GuiManager::get().event(event);
    }

    void pressReturn() {
        sf::Event event;
        event.type = sf::Event::KeyPressed;
        // The four false values are the modifier keys, so this is a plain Return.
        event.key = {sf::Keyboard::Return, false, false, false, false};
        GuiManager::get().event(event);
    }

    bool logged(const std::string& message) const { return capture.contains(Logging::Level::Debug, message); }
    bool loggedInfo(const std::string& message) const { return capture.contains(Logging::Level::Info, message); }
    // Whether any record holds `text`.
    bool logHolds(const std::string& text) const {
        // Searches for part of a message at every captured level.
        for (const auto& record : capture.records())
            if (record.message.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The order of these members matters, as they are destroyed from last to first: the
    // application goes while GameClient's host and transport still exist, then the scripted
    // client, and then the run folder both were using. The capture comes first, so it also records
    // what is logged during construction and destruction of the others.
    Logging::Capture capture;
    RunFolder run;
    client_support::ScriptedClient client;
    std::unique_ptr<Application> app;
};

} // namespace client_support
