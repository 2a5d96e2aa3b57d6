// Request chains over the scripted transport: when requests are sent, when steps run, and what a
// failure or a drop does to the queue.

#include "client/ScriptedClient.hpp"

#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Utils/Logging.hpp"

#include <gui/Group.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using client_support::HostEvent;
using client_support::ScriptedClient;

// What happened in which pass: "<pass>:<event>", and "<pass>:sent=<n>" after every pass.
struct Trace {
    // Stays 0 until a test's pass loop sets it, so notes made while a case is being queued start
    // with "0:".
    int pass = 0;
    std::vector<std::string> lines;
    void note(const std::string& what) { lines.push_back(std::to_string(pass) + ":" + what); }
};

// Builds a reply callback that records the step name with the status, for example "A(200)", and
// returns goOn, which decides whether the chain continues. The trace is captured by reference and
// must outlive the queued chain, while the name is copied.
ReplyCallback noting(Trace& t, std::string name, bool goOn = true) {
    return [&t, name, goOn](const http::Response& r) {
        t.note(name + "(" + std::to_string(r.status_code) + ")");
        return goOn;
    };
}

// The counterpart of noting for a step without a request: it records only the name, and goOn has
// the same effect on the chain.
AsyncFunction plain(Trace& t, std::string name, bool goOn = true) {
    return [&t, name, goOn] {
        t.note(name);
        return goOn;
    };
}

// One row of the polling table. After the given number of passes the trace must match line for
// line, and the queue must be empty, so a row needs enough passes for its chains to finish.
struct ChainCase {
    const char* name;
    // Builds and queues chains; may complete requests between passes through `between`.
    std::function<void(ScriptedClient&, Trace&)> queue;
    // Called before pass n (1-based).
    std::function<void(ScriptedClient&, int)> between;
    int passes;
    std::vector<std::string> expected;
    // How many times the host must have been sent back to the login scene by the end of the case.
    int signOuts;
    const char* errorLog = nullptr; // an Error record the case must leave
};

// Drives one case. The pass number is set first, then `between` completes replies, then the queue
// is polled, so a reply completed for pass n is seen by pass n itself. The count of sent requests
// is noted last and includes whatever that pass sent.
void passes(ScriptedClient& sc, Trace& t, const ChainCase& c) {
    for (int p = 1; p <= c.passes; ++p) {
        t.pass = p;
        // Rows that need no intervention leave this empty, and calling an empty std::function
        // would throw.
        if (c.between)
            c.between(sc, p);
        GameClient::get()->handleReplies();
        t.note("sent=" + std::to_string(sc.count()));
    }
}

TEST(Chains, EdgeCasesOfThePolling) {
    const std::vector<ChainCase> cases = {
        {"[A, P, B]: both requests go out at once, one step per pass",
         [](ScriptedClient& sc, Trace& t) {
             LinkedRequests lr;
             // getChat() is evaluated here, as an argument, so its request goes out while the
             // chain is still being built. That is why the trace shows "0:sent=2" before the chain
             // is even queued.
             lr.addAsyncTask(GameService::getChat(), noting(t, "A"), 200);
             lr.addAsyncTask(plain(t, "P"));
             lr.addAsyncTask(GameService::getItemTypes(), noting(t, "B"), 200);
             t.note("sent=" + std::to_string(sc.count()));
             GameClient::get()->request(lr);
         },
         [](ScriptedClient& sc, int pass) {
             // A's reply is read in pass 2 and P runs in pass 3, because a chain advances one step
             // per pass. Pass 4 finds B still waiting and records nothing but the count, and B's
             // callback runs once its reply arrives in pass 5.
             if (pass == 2)
                 sc.complete(0, 200);
             if (pass == 5)
                 sc.complete(1, 200);
         },
         5,
         {"0:sent=2", "1:sent=2", "2:A(200)", "2:sent=2", "3:P", "3:sent=2", "4:sent=2", "5:B(200)", "5:sent=2"},
         0},
        {"a lone side step is sent by the first pass, not by request",
         [](ScriptedClient& sc, Trace& t) {
             LinkedRequests lr;
             // Here the function itself is handed over, not its result, so the request is made
             // only when a pass reaches the step. The count is still 0 after request() and becomes
             // 1 in pass 1, and the reply is read in pass 2.
             lr.addAsyncTask(std::function<http::PendingResponse()>(&GameService::getSuccesses), noting(t, "S"), 200);
             GameClient::get()->request(lr);
             t.note("sent=" + std::to_string(sc.count()));
         },
         [](ScriptedClient& sc, int pass) {
             if (pass == 2)
                 sc.complete(0, 200, "{}");
         },
         2,
         {"0:sent=0", "1:sent=1", "2:S(200)", "2:sent=1"},
         0},
        {"a plain step returning false ends the chain; later requests were still sent",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests lr;
             lr.addAsyncTask(plain(t, "P", false));
             // The chat request is already on its way when P stops the chain in pass 1, hence
             // "sent=1". Completing it before pass 2 must not run the callback, since the chain no
             // longer exists.
             lr.addAsyncTask(GameService::getChat(), noting(t, "never"), 200);
             lr.addAsyncTask(plain(t, "never"));
             GameClient::get()->request(lr);
         },
         [](ScriptedClient& sc, int pass) {
             if (pass == 2)
                 sc.complete(0, 200);
         },
         2,
         {"1:P", "1:sent=1", "2:sent=1"},
         0},
        {"status 500 on a step expecting 200 signs out without the callback",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests lr;
             // The third argument is the status the step requires. A 500 against 200 bypasses the
             // callback, logs the error and signs out, so the trace holds only the count.
             lr.addAsyncTask(GameService::getChat(), noting(t, "never"), 200);
             GameClient::get()->request(lr);
         },
         [](ScriptedClient& sc, int pass) {
             if (pass == 1)
                 sc.complete(0, 500);
         },
         1,
         {"1:sent=1"},
         1,
         "Error code 500"},
        {"status 500 without an expected status reaches the callback",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests lr;
             // Without a required status the callback receives whatever status arrives, and
             // judging it is left to the callback: the 500 is recorded as "C(500)" and nobody is
             // signed out.
             lr.addAsyncTask(GameService::getChat(), noting(t, "C"));
             GameClient::get()->request(lr);
         },
         [](ScriptedClient& sc, int pass) {
             if (pass == 1)
                 sc.complete(0, 500);
         },
         1,
         {"1:C(500)", "1:sent=1"},
         0},
        {"two chains failing in one pass lead to one sign-out",
         [](ScriptedClient&, Trace& t) {
             for (int i = 0; i < 2; ++i) {
                 LinkedRequests lr;
                 lr.addAsyncTask(GameService::getChat(), noting(t, "never"), 200);
                 GameClient::get()->request(lr);
             }
         },
         [](ScriptedClient& sc, int pass) {
             // Both replies are ready before pass 1, one with status 0 and one with 500. The first
             // failure must clear the other chain as well, otherwise the login scene would be
             // launched twice.
             if (pass == 1) {
                 sc.complete(0, 0);
                 sc.complete(1, 500);
             }
         },
         2,
         {"1:sent=2", "2:sent=2"},
         1},
        {"one pending response in two chains: the second is dropped",
         [](ScriptedClient&, Trace& t) {
             // Both chains hold the same pending response, and its reply can be taken only once.
             // The first chain reads it and goes on to its next step in pass 2. The second finds
             // nothing to read, logs an error and is dropped without a sign-out.
             auto shared = GameService::getChat();
             LinkedRequests first;
             first.addAsyncTask(shared, noting(t, "first"), 200);
             first.addAsyncTask(plain(t, "first-next"));
             LinkedRequests second;
             second.addAsyncTask(shared, noting(t, "second"), 200);
             second.addAsyncTask(plain(t, "never"));
             GameClient::get()->request(first);
             GameClient::get()->request(second);
         },
         [](ScriptedClient& sc, int pass) {
             if (pass == 1)
                 sc.complete(0, 200);
         },
         2,
         {"1:first(200)", "1:sent=1", "2:first-next", "2:sent=1"},
         0,
         "Error: no arg"},
        {"a chain queued by a callback runs in the same pass",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests lr;
             lr.addAsyncTask([&t] {
                 t.note("outer");
                 // The inner chain is queued while the pass is still running, and the pass reaches
                 // it before it ends. One pass is therefore enough to produce "1:outer" and
                 // "1:inner" and leave the queue empty.
                 LinkedRequests inner;
                 inner.addAsyncTask(plain(t, "inner"));
                 GameClient::get()->request(inner);
                 return true;
             });
             GameClient::get()->request(lr);
         },
         {},
         1,
         {"1:outer", "1:inner", "1:sent=0"},
         0},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client and trace for each row keep request indices starting at 0 and the sign-out
        // count starting from nothing.
        ScriptedClient sc;
        Logging::Capture capture;
        Trace t;
        c.queue(sc, t);
        passes(sc, t, c);
        if (c.errorLog) {
            EXPECT_TRUE(capture.contains(Logging::Level::Error, c.errorLog));
        }
        EXPECT_EQ(t.lines, c.expected);
        EXPECT_EQ(sc.host().loginReturns(), c.signOuts);
        // These two go together: once the last chain has ended, however it ended, the loading icon
        // must be hidden too.
        EXPECT_FALSE(GameClient::get()->hasPendingRequest());
        EXPECT_FALSE(sc.host().loadingIconVisible());
    }
}

// Turns an end reason into the word used in the expected traces. The final return is reached only
// by a value outside the listed enumerators.
const char* endName(ChainEnd why) {
    switch (why) {
        case ChainEnd::Finished:
            return "Finished";
        case ChainEnd::Stopped:
            return "Stopped";
        case ChainEnd::Failed:
            return "Failed";
        case ChainEnd::OwnerGone:
            return "OwnerGone";
        case ChainEnd::Dropped:
            return "Dropped";
    }
    return "?";
}

// A chain named `name` that notes "<name> ended <why>" when it ends.
LinkedRequests ending(Trace& t, const std::string& name) {
    LinkedRequests lr;
    // Only the end step is installed here; callers add the ordinary steps to the returned chain.
    // The name is copied into the callback because the parameter is gone by the time the chain
    // ends, while the trace must still be alive then.
    lr.setEnd([&t, name](ChainEnd why) { t.note(name + " ended " + endName(why)); });
    return lr;
}

// Like ChainCase, but `between` also receives the trace, so a row can queue further recorded
// chains between passes. No request counts are recorded for these rows.
struct EndCase {
    const char* name;
    std::function<void(ScriptedClient&, Trace&)> queue;
    // Called before pass n (1-based).
    std::function<void(ScriptedClient&, Trace&, int)> between;
    int passes;
    std::vector<std::string> expected;
};

TEST(Chains, TheEndStepRunsOnceHoweverTheChainEnds) {
    // Declared before the table because one row captures it by reference and releases it halfway
    // through its run. Other rows must not depend on it holding a value.
    auto owner = std::make_shared<int>(0);
    // Each row runs at least one pass beyond its last expected line, so an end step that ran a
    // second time would appear as an extra line and fail the comparison.
    const std::vector<EndCase> cases = {
        {"the last step ran",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests lr = ending(t, "A");
             lr.addAsyncTask(plain(t, "P"));
             // The end step runs in the same pass as the last step, directly after it: "3:C(200)"
             // is followed by "3:A ended Finished".
             lr.addAsyncTask(GameService::getChat(), noting(t, "C"), 200);
             GameClient::get()->request(lr);
         },
         [](ScriptedClient& sc, Trace&, int pass) {
             if (pass == 3)
                 sc.complete(0, 200);
         },
         4,
         {"1:P", "3:C(200)", "3:A ended Finished"}},
        {"an empty chain ends at its first pass",
         [](ScriptedClient&, Trace& t) { GameClient::get()->request(ending(t, "A")); },
         {},
         2,
         {"1:A ended Finished"}},
        {"a plain step and a callback that say stop",
         [](ScriptedClient&, Trace& t) {
             // Chain A is stopped by a plain step in pass 1 and chain B by its reply callback in
             // pass 2. Both count as Stopped, which keeps a deliberate halt apart from a Failed
             // request, and A's end leaves B untouched.
             LinkedRequests a = ending(t, "A");
             a.addAsyncTask(plain(t, "P", false));
             a.addAsyncTask(plain(t, "never"));
             GameClient::get()->request(a);
             LinkedRequests b = ending(t, "B");
             b.addAsyncTask(GameService::getChat(), noting(t, "C", false), 200);
             b.addAsyncTask(plain(t, "never"));
             GameClient::get()->request(b);
         },
         [](ScriptedClient& sc, Trace&, int pass) {
             if (pass == 2)
                 sc.complete(0, 200);
         },
         3,
         {"1:P", "1:A ended Stopped", "2:C(200)", "2:B ended Stopped"}},
        {"an unusable body caught by the guard stops the chain once",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests lr = ending(t, "A");
             lr.addAsyncTask(GameService::getChat(), [&t](const http::Response& r) {
                 // The body "[1, 2" is cut short, so parsing fails inside the guard, which reports
                 // false instead of letting the error escape. The callback passes that on, and
                 // because the status was the required 200 the chain ends as Stopped, not Failed.
                 const bool read = Reply::guard("/game/get_chat", [&] { Reply::parseObject(r.text); });
                 t.note(read ? "read" : "refused");
                 return read;
             });
             lr.addAsyncTask(plain(t, "never"));
             GameClient::get()->request(lr);
         },
         [](ScriptedClient& sc, Trace&, int pass) {
             if (pass == 1)
                 sc.complete(0, 200, "[1, 2");
         },
         3,
         {"1:refused", "1:A ended Stopped"}},
        {"a failed status ends the chain as failed and the sign-out drops the others",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests a = ending(t, "A");
             a.addAsyncTask(GameService::getChat(), noting(t, "never"), 200);
             GameClient::get()->request(a);
             // B's own request never gets a reply. It ends only because A's failure signs out and
             // clears the queue, in the same pass and after A's end step.
             LinkedRequests b = ending(t, "B");
             b.addAsyncTask(GameService::getItemTypes(), noting(t, "never"), 200);
             GameClient::get()->request(b);
         },
         [](ScriptedClient& sc, Trace&, int pass) {
             if (pass == 2)
                 sc.complete(0, 500);
         },
         3,
         {"2:A ended Failed", "2:B ended Dropped"}},
        {"no connection, and a step whose request cannot be made",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests a = ending(t, "A");
             a.addAsyncTask(GameService::getChat(), noting(t, "never"), 200);
             GameClient::get()->request(a);
         },
         [](ScriptedClient& sc, Trace& t, int pass) {
             if (pass == 1)
                 sc.complete(0, 0);
             // B is queued only now because the failure of A in pass 1 clears the queue, which
             // would have ended B as Dropped.
             if (pass == 2) {
                 LinkedRequests b = ending(t, "B");
                 // An empty response returned by a function is found only when the step is
                 // reached, and it fails the chain. Passing an empty response directly to
                 // addAsyncTask is an assertion failure instead.
                 b.addAsyncTask([] { return http::PendingResponse{}; }, noting(t, "never"), 200);
                 GameClient::get()->request(b);
             }
         },
         3,
         {"1:A ended Failed", "2:B ended Failed"}},
        {"the owner released while the reply is pending",
         [&owner](ScriptedClient&, Trace& t) {
             LinkedRequests lr = ending(t, "A");
             lr.setOwner(owner);
             lr.addAsyncTask(GameService::getChat(), noting(t, "never"), 200);
             GameClient::get()->request(lr);
         },
         [&owner](ScriptedClient& sc, Trace&, int pass) {
             if (pass == 2) {
                 // The owner goes away before the reply is completed, so pass 2 finds a ready
                 // reply and a dead owner. The owner check has to win: the callback must not run,
                 // even though the status is the expected one.
                 owner.reset();
                 sc.complete(0, 200);
             }
         },
         3,
         {"2:A ended OwnerGone"}},
        {"the queue dropped outside a pass while the chain waits",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests lr = ending(t, "A");
             lr.addAsyncTask(GameService::getChat(), noting(t, "never"), 200);
             GameClient::get()->request(lr);
         },
         [](ScriptedClient& sc, Trace&, int pass) {
             if (pass == 2) {
                 // Outside a pass the drop acts at once, so the end step has already run when the
                 // request is completed on the next line. That late reply no longer has a chain to
                 // go to.
                 GameClient::get()->dropAllChains();
                 sc.complete(0, 200);
             }
         },
         3,
         {"2:A ended Dropped"}},
        {"the queue dropped by a step of another chain during the pass",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests dropper = ending(t, "D");
             dropper.addAsyncTask([&t] {
                 t.note("drop");
                 // During a pass the drop waits for the running step to return, so "drop" comes
                 // first in the trace. The step's return value of true does not save its chain: D
                 // ends as Dropped, and then B, which never ran a step.
                 GameClient::get()->dropAllChains();
                 return true;
             });
             dropper.addAsyncTask(plain(t, "never"));
             GameClient::get()->request(dropper);
             LinkedRequests behind = ending(t, "B");
             behind.addAsyncTask(plain(t, "never"));
             GameClient::get()->request(behind);
         },
         {},
         2,
         {"1:drop", "1:D ended Dropped", "1:B ended Dropped"}},
        {"an end step that queues a chain: it runs, in the same pass, and outlives a drop",
         [](ScriptedClient&, Trace& t) {
             LinkedRequests a;
             // The end step runs while the queue is being dropped and queues N at that moment. N
             // must not be swept away by the same drop, so it is still there for pass 2, where it
             // runs N1 and ends as Finished.
             a.setEnd([&t](ChainEnd why) {
                 t.note(std::string("A ended ") + endName(why));
                 LinkedRequests next = ending(t, "N");
                 next.addAsyncTask(plain(t, "N1"));
                 GameClient::get()->request(next);
             });
             a.addAsyncTask(GameService::getChat(), noting(t, "never"), 200);
             GameClient::get()->request(a);
         },
         [](ScriptedClient&, Trace&, int pass) {
             if (pass == 2)
                 GameClient::get()->dropAllChains();
         },
         3,
         {"2:A ended Dropped", "2:N1", "2:N ended Finished"}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient sc;
        Trace t;
        c.queue(sc, t);
        // The same order as in passes(), with completions before polling, but without the request
        // counts.
        for (int p = 1; p <= c.passes; ++p) {
            t.pass = p;
            if (c.between)
                c.between(sc, t, p);
            GameClient::get()->handleReplies();
        }
        EXPECT_EQ(t.lines, c.expected);
        EXPECT_FALSE(GameClient::get()->hasPendingRequest());
    }
}

TEST(Chains, AChainDroppedWithoutAnEndStepOrAfterItsEndLeavesNothingBehind) {
    ScriptedClient sc;
    Trace t;
    auto captured = std::make_shared<int>(0);
    LinkedRequests lr;
    // The end step holds a shared pointer so that its lifetime can be measured: any surviving copy
    // of the callback keeps the use count above 1.
    lr.setEnd([&t, captured](ChainEnd why) { t.note(std::string("ended ") + endName(why)); });
    lr.addAsyncTask(plain(t, "P"));
    GameClient::get()->request(lr);
    // Clearing the end step on the caller's chain must not affect the one already queued, which
    // still reports Finished in the next pass.
    lr.setEnd({});
    GameClient::get()->handleReplies();
    // The chain has ended by now, so neither this drop nor the pass after it may run the end step
    // again.
    GameClient::get()->dropAllChains();
    GameClient::get()->handleReplies();
    EXPECT_EQ(t.lines, (std::vector<std::string>{"0:P", "0:ended Finished"}));
    // The queued copy and its end step, with what it captured, are gone; the caller's copy holds none.
    lr = LinkedRequests{};
    EXPECT_EQ(captured.use_count(), 1);
}

TEST(Chains, AFailedStepDeletesTheTokenAndShowsWhy) {
    struct Case {
        long status;
        const char* toast;
        const char* log;
    };
    // Status 0 means no answer came at all: the user is told that the server can't be reached, and
    // the log carries the transport's own message. For 500 and 403 the message is generic and the
    // log has the code instead.
    for (const Case& c :
         {Case{0, "Can't reach server", "Error refused"}, Case{500, "Error when requesting", "Error code 500"},
          Case{403, "Error when requesting", "Error code 403"}}) {
        SCOPED_TRACE(c.status);
        ScriptedClient sc;
        Logging::Capture capture;
        GameClient::get()->logIn("token");
        GameClient::get()->setAuthData(5, "token");
        LinkedRequests lr;
        lr.addAsyncTask(
            GameService::getChat(), [](const http::Response&) { return true; }, 200);
        GameClient::get()->request(lr);
        http::Response r = client_support::reply(c.status);
        r.error.message = "refused";
        // This pass runs while the reply is still pending, to show that waiting turns the icon on.
        // Without it, the later check that the icon is hidden would prove nothing.
        GameClient::get()->handleReplies();
        EXPECT_TRUE(sc.host().loadingIconVisible());
        sc.complete(0, r);
        GameClient::get()->handleReplies();
        EXPECT_FALSE(std::filesystem::exists(sc.cacheDir() / "jwt"));
        // The comparison covers order as well as content: the error notice has to come before the
        // login scene is launched.
        EXPECT_EQ(sc.host().notices(),
                  (std::vector<HostEvent>{{HostEvent::Kind::Error, c.toast}, {HostEvent::Kind::LaunchLogin, {}}}));
        EXPECT_FALSE(sc.host().loadingIconVisible());
        EXPECT_TRUE(GameClient::get()->getAuthHeader().empty());
        EXPECT_TRUE(capture.contains(Logging::Level::Error, c.log));
    }
}

TEST(Chains, TheQueueEmptyOnlyHidesTheLoadingIcon) {
    ScriptedClient sc;
    GameClient::get()->handleReplies();
    // Compares the complete event list, so a pass over an empty queue may hide the icon but must
    // not cause any other host event.
    EXPECT_EQ(sc.host().events(), (std::vector<HostEvent>{{HostEvent::Kind::LoadingIcon, {}, false}}));
}

TEST(Chains, ACallbackThatQueuesAndThenSignsOutRunsSafelyToItsEnd) {
    ScriptedClient sc;
    sc.answer("/game/get_chat", client_support::reply(200));
    Trace t;
    auto captured = std::make_shared<std::string>("still here");
    {
        // The inner scope destroys the caller's chain before the first pass, leaving the queued
        // copy as the sole holder of the callback.
        LinkedRequests lr;
        lr.addAsyncTask(
            GameService::getChat(),
            [&t, captured](const http::Response&) {
                LinkedRequests next;
                next.addAsyncTask(plain(t, "never"));
                // Queued before the drop below, so it is dropped with the rest, and its step must
                // not run in this pass or the next.
                GameClient::get()->request(next);
                // What the settings panel's "Log out" does.
                GameClient::get()->logOut();
                GameClient::get()->getApplication()->launchSceneLogin();
                GameClient::get()->dropAllChains();
                // Reads the capture after the queue has been dropped. If dropping destroyed the
                // running callback at once, this would be a use of freed memory, so destruction
                // has to wait until the callback returns.
                t.note(*captured);
                return true;
            },
            200);
        lr.addAsyncTask(plain(t, "never"));
        GameClient::get()->request(lr);
    }
    GameClient::get()->handleReplies();
    GameClient::get()->handleReplies();
    EXPECT_EQ(t.lines, (std::vector<std::string>{"0:still here"}));
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());
    // The queued copy, and what its callback captured, went away once the callback had returned.
    EXPECT_EQ(captured.use_count(), 1);
}

TEST(Chains, AChainWhoseOwnerIsGoneIsDroppedBeforeItsNextStep) {
    ScriptedClient sc;
    Logging::Capture capture;
    Trace t;
    auto owner = std::make_shared<int>(0);
    LinkedRequests lr;
    // The chain must not keep its owner alive: the reset below releases the only shared reference,
    // and the chain has to notice that.
    lr.setOwner(owner);
    lr.addAsyncTask(plain(t, "first"));
    lr.addAsyncTask(plain(t, "never"));
    LinkedRequests other;
    other.addAsyncTask(plain(t, "other"));
    other.addAsyncTask(plain(t, "other-next"));
    GameClient::get()->request(lr);
    GameClient::get()->request(other);
    GameClient::get()->handleReplies();
    // Released between passes, after "first" has run. The next pass drops this chain before its
    // second step, while the other chain carries on with "other-next".
    owner.reset();
    GameClient::get()->handleReplies();
    EXPECT_EQ(t.lines, (std::vector<std::string>{"0:first", "0:other", "0:other-next"}));
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());
    EXPECT_TRUE(capture.contains(Logging::Level::Debug, "chain dropped: owner gone"));
}

TEST(Chains, DropAllChainsFromAPlainStepStopsThePassAfterTheStep) {
    ScriptedClient sc;
    Trace t;
    LinkedRequests dropper;
    dropper.addAsyncTask([&t] {
        // The drop is only requested here and takes effect when the step returns. The late chain,
        // although queued after the call, is therefore cleared too, unlike a chain queued by an
        // end step.
        GameClient::get()->dropAllChains();
        LinkedRequests late;
        late.addAsyncTask(plain(t, "never"));
        GameClient::get()->request(late);
        t.note("dropper");
        return true;
    });
    dropper.addAsyncTask(plain(t, "never"));
    LinkedRequests behind;
    behind.addAsyncTask(plain(t, "never"));
    GameClient::get()->request(dropper);
    GameClient::get()->request(behind);
    GameClient::get()->handleReplies();
    GameClient::get()->handleReplies();
    EXPECT_EQ(t.lines, (std::vector<std::string>{"0:dropper"}));
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());

    // Outside a pass the queue is emptied at once.
    GameClient::get()->request(behind);
    // No pass runs between queueing and the check, so the queue has to be empty as soon as this
    // call returns.
    GameClient::get()->dropAllChains();
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());
}

TEST(Chains, ASideStepCarriesTheHeaderAnEarlierCallbackInstalled) {
    ScriptedClient sc;
    LinkedRequests lr;
    // This request is made while the chain is being built, before any token is set, so it goes out
    // without headers.
    lr.addAsyncTask(GameService::getChat(), [](const http::Response&) {
        GameClient::get()->setAuthData(3, "fresh");
        return true;
    });
    // Given as a function so that the request is built in the second pass, after the chat callback
    // has installed the token. Calling getStorage() here would build it straight away, without the
    // new header.
    lr.addAsyncTask(std::function<http::PendingResponse()>(&MapService::getStorage),
                    [](const http::Response&) { return true; });
    GameClient::get()->request(lr);
    sc.complete(0, 200);
    GameClient::get()->handleReplies(); // the chat callback installs the header
    EXPECT_EQ(sc.count(), 1u);
    GameClient::get()->handleReplies(); // the storage request goes out with it
    const auto requests = sc.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].header.empty());
    EXPECT_EQ(requests[1].header.at("Authorization"), "Bearer fresh");
}

using ChainsDeathTest = ::testing::Test;

TEST_F(ChainsDeathTest, ReentryAndEmptyResponsesAreProgrammingErrors) {
    // With this style the child process runs the test from the start instead of continuing from a
    // fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A step must not poll the queue itself, because handleReplies does not allow a nested call.
    // The statement runs in a child process, so the chain it leaves half run does not affect later
    // tests.
    EXPECT_DEATH(
        {
            ScriptedClient sc;
            LinkedRequests lr;
            lr.addAsyncTask([] {
                GameClient::get()->handleReplies();
                return true;
            });
            GameClient::get()->request(lr);
            GameClient::get()->handleReplies();
        },
        "Assertion failed: !m_inPass");
    // An empty response is refused while the chain is being built, before anything is queued. The
    // pattern is a regular expression, so the parenthesis has to be escaped.
    EXPECT_DEATH(
        {
            LinkedRequests lr;
            lr.addAsyncTask(http::PendingResponse{}, [](const http::Response&) { return true; });
        },
        "Assertion failed: ar \\(");
    // After a reset the client has no application, and logging in requires one. The next case
    // shows the same kind of precondition for making a request, which needs the settings to be
    // loaded.
    EXPECT_DEATH(
        {
            GameClient::get()->resetForTests();
            GameClient::get()->logIn("x");
        },
        "Assertion failed: m_appli");
    EXPECT_DEATH(
        {
            GameClient::get()->resetForTests();
            GameService::getChat();
        },
        "Assertion failed: m_settingsLoaded");
}

TEST(Chains, ATokenThatCannotBeSentSignsOutAsNoConnection) {
    ScriptedClient sc;
    // The line break cannot be part of a header value, so the request never reaches the transport
    // and the count stays 0. The chain then fails in its first pass just as it would with status
    // 0, with the same notice followed by the login scene.
    GameClient::get()->setAuthData(9, "abc\ndef");
    LinkedRequests lr;
    bool ran = false;
    lr.addAsyncTask(
        GameService::getChat(),
        [&ran](const http::Response&) {
            ran = true;
            return true;
        },
        200);
    GameClient::get()->request(lr);
    GameClient::get()->handleReplies();
    EXPECT_FALSE(ran);
    EXPECT_EQ(sc.count(), 0u);
    EXPECT_EQ(sc.host().notices(), (std::vector<HostEvent>{{HostEvent::Kind::Error, "Can't reach server"},
                                                           {HostEvent::Kind::LaunchLogin, {}}}));
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());
}

// A window that fetches the chat, its chain owned by the window, started in `create` or, wrongly, in the
// constructor, where weak_from_this() is still empty.
class FetchingWindow : public gui::Group {
public:
    using Ptr = std::shared_ptr<FetchingWindow>;

    explicit FetchingWindow(bool startInConstructor) {
        if (startInConstructor)
            fetch();
    }
    // fetch() has to wait until make_shared has returned, since only then does weak_from_this()
    // refer to the window.
    static Ptr create(bool startInConstructor = false) {
        auto window = std::make_shared<FetchingWindow>(startInConstructor);
        if (!startInConstructor)
            window->fetch();
        return window;
    }

    int replies = 0;

private:
    void fetch() {
        LinkedRequests lr;
        lr.setOwner(weak_from_this());
        // The request is wrapped in a lambda so that it is made when a pass reaches the step. A
        // window released before then costs no request at all.
        lr.addAsyncTask([] { return GameService::getChat(); },
                        [this](const http::Response&) {
                            // The callback uses a plain `this`, so it depends on the owner check
                            // dropping the chain once the window is destroyed. Capturing a shared
                            // pointer instead would keep the window alive and defeat that check.
                            ++replies;
                            return true;
                        },
                        200);
        GameClient::get()->request(lr);
    }
};

TEST(Chains, AWindowsChainRunsOnlyWhileTheWindowLives) {
    ScriptedClient sc;
    sc.answer("/game/get_chat", client_support::reply(200, "{}"));

    // Created and at once released: nothing is sent.
    FetchingWindow::create();
    for (int i = 0; i < 3; ++i)
        GameClient::get()->handleReplies();
    EXPECT_EQ(sc.count(), 0u);
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());

    // Kept: sent, and its reply read by the window.
    const FetchingWindow::Ptr kept = FetchingWindow::create();
    // One pass sends the request and a later one reads the prepared reply. The remaining pass
    // shows that the callback does not run again.
    for (int i = 0; i < 3; ++i)
        GameClient::get()->handleReplies();
    EXPECT_EQ(sc.count(), 1u);
    EXPECT_EQ(kept->replies, 1);

    // Started in the constructor the chain has an owner that never lived: dropped unsent, even though the
    // window is kept.
    const FetchingWindow::Ptr early = FetchingWindow::create(true);
    // An empty weak pointer given to setOwner counts as an owner that is gone, unlike a chain that
    // never had an owner set, which runs normally. The count therefore stays at the 1 left by the
    // kept window.
    for (int i = 0; i < 3; ++i)
        GameClient::get()->handleReplies();
    EXPECT_EQ(sc.count(), 1u);
    EXPECT_EQ(early->replies, 0);
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());
}

} // namespace
