#pragma once

// The reply of a market action that only says whether it was done, read as a window's scope reads replies.

#include "Network/Reply.hpp"

namespace market_replies {

struct Done {};

// Done: an empty body, or an object without "error" (the scope takes refusals first); anything else throws
// Reply::Malformed.
inline Done readDone(const Reply::Body& body) {
    if (body.kind != Reply::Kind::Empty)
        Reply::expectObject(body);
    return {};
}

} // namespace market_replies
