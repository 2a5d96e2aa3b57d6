#pragma once

#include <string>

// Opens a web address with the desktop's "xdg-open" on a detached thread and returns at once.
// The address is the opener's one argument, passed without a shell; failures are not reported.
void openLink(const std::string& url);
