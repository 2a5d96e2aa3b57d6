#pragma once

// What the server client needs from the program: the cache folder, the return to sign-in, the
// toasts and the loading icon. The application implements it; tests use a recording fake.

#include "gui/String.hpp"

#include <filesystem>

class I_ClientHost {
public:
    virtual ~I_ClientHost() = default;

    // The folder of the token file "jwt".
    virtual std::filesystem::path getCacheDirectory() const = 0;
    // Back to the sign-in scene after a sign-out.
    virtual void launchSceneLogin() = 0;
    // Error and announce toasts; the texts are already translated.
    virtual void broadcastError(const gui::String& text) = 0;
    virtual void broadcastAnnounce(const gui::String& text) = 0;
    virtual void setVisibleLoadingIcon(bool visible) = 0;
};
