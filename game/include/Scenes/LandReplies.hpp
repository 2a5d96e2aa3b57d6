#pragma once

// The server's answers to the save on S and to the purchase of a visited land, read without trusting the body:
// only what the route promises counts as success, everything else takes the refusal path. The scene shows the
// toast and acts on the outcome; its callbacks hold the scene weakly, so after the scene is gone only the toast
// remains.

#include <cstdint>
#include <optional>
#include <string>

namespace LandReplies {

struct Outcome {
    bool accepted = false;
    bool errorToast = true;
    // Already translated.
    std::string toast;
    // The purchase's new balance, when accepted.
    std::optional<std::uint64_t> newMoney;
};

// Saved: an empty body (the local server) or an object without "error". A refusal shows its text translated; any
// other body shows "Error when requesting".
Outcome readSaveOnS(const std::string& body);
// Bought: an object with an unsigned 64-bit "new_money". A refusal shows its text translated; a body that is not
// JSON, or has neither key, shows "Error when requesting".
Outcome readPurchase(const std::string& body);

// The outcome's toast through the server client's host (the application), which shows outside text literally.
void showToast(const Outcome& outcome);

} // namespace LandReplies
