#pragma once

// A request chain: an ordered list of steps, each a server request with the callback that reads
// its reply, or a plain function. A caller builds one, hands a copy to GameClient::request and
// forgets it; GameClient::handleReplies advances every queued chain by at most one step per frame.
//
// Who owns a chain: a chain started by a window or a scene gets setOwner(weak_from_this()); its
// steps then run only while the owner lives, so they may use the owner freely. A step that must
// outlive its owner (a refund in flight, a toast after the scene is gone) belongs to a chain with
// no owner, captures what it needs weakly and says why in one comment. weak_from_this() is empty in
// a constructor, and a chain given that owner is dropped before its first step: a window starts its
// requests in `create` (or a later load step), never in its constructor. An owner that is not
// shared, or starts chains while it is built (the sign-in scene, the build mode), gives a token of
// its own instead: a shared_ptr member released with it.
//
// How a chain ends: setEnd gives it one step that runs exactly once when it stops, whatever stops it
// (its last step, a step that says stop, a failed request, its owner gone, the queue dropped). A
// window that is busy while its chain runs becomes idle there, in one place. The end step runs even
// when the owner is gone, so it captures the owner weakly; it may queue another chain.

#include "http/AsyncResponse.hpp"
#include "http/Types.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// A plain step: true lets the chain go on, false stops it.
using AsyncFunction = std::function<bool()>;

// Reads a reply: true lets the chain go on, false stops it.
using ReplyCallback = std::function<bool(const http::Response&)>;

// A step whose request was sent when the step was added.
struct AsyncResponse {
    http::PendingResponse ar;
    ReplyCallback callback;
    // When absent, the callback receives every reply, status 0 included.
    std::optional<long> handleCodeExpected;
};

// A step whose request is sent only when the chain reaches it, so that it can carry what an
// earlier callback installed.
struct AsyncResponseSide {
    std::function<http::PendingResponse()> service;
    http::PendingResponse ar; // empty until the chain reaches the step
    ReplyCallback callback;
    std::optional<long> handleCodeExpected;
};

// Why a chain stopped, as its end step hears it.
enum class ChainEnd {
    Finished,  // its last step ran and let it go on
    Stopped,   // a step returned false
    Failed,    // a request could not be sent, got no connection or another status than expected
    OwnerGone, // its owner was released before its next step
    Dropped,   // the whole queue was dropped: a sign-out, a scene switch
};

using EndStep = std::function<void(ChainEnd)>;

class GameClient;

struct LinkedRequests {
    using Step = std::variant<AsyncFunction, AsyncResponse, AsyncResponseSide>;

    std::vector<Step> requests;
    std::uint32_t currentIndex = 0;

    // An empty `ar` is a programming error.
    void addAsyncTask(http::PendingResponse ar, ReplyCallback callback,
                      std::optional<long> handleCodeExpected = std::nullopt);
    void addAsyncTask(std::function<http::PendingResponse()> service, ReplyCallback callback,
                      std::optional<long> handleCodeExpected = std::nullopt);
    void addAsyncTask(const AsyncFunction& fn);

    // Ties the chain to an owner: once the owner is gone, the chain is dropped before its next step
    // runs, so no callback reaches a released scene or window. Requests in flight are not cancelled.
    void setOwner(std::weak_ptr<const void> owner);
    // True when an owner was set and no longer exists.
    bool ownerGone() const { return m_hasOwner && m_owner.expired(); }

    // The step that runs once when the chain stops (see the head of this file); a second call replaces it.
    void setEnd(EndStep end);

private:
    friend class GameClient;
    // Runs the end step, if the chain has one that has not run yet.
    void finish(ChainEnd why);

    std::weak_ptr<const void> m_owner;
    bool m_hasOwner = false;
    EndStep m_end;
};
