// The successes' reply ("/game/get_successes") as the loading task and the success window hand it to the cache. A
// refusal or a reply that does not read whole stops the chain with the cache as it was; one that reads replaces the
// cache with its "data", each reward an inventory within the stack bound and its items' stack sizes, done exactly
// for the ids of its "progression" that it lists.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Core/Success.hpp"
#include "Item/ItemType.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/Reply.hpp"
#include "Utils/InputBounds.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    catalogue_support::loadFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Success& successes = Success::get();
    successes.resetForTests();

    LinkedRequests chain;
    int failures = 0;
    successes.fetchSuccesses(chain, [&](const std::string&) { ++failures; });
    fuzz::require(chain.requests.size() == 1, "one request for the successes");
    const auto& step = std::get<AsyncResponseSide>(chain.requests.front());
    http::Response reply;
    reply.status_code = 200;
    reply.text = text;
    bool goesOn = false;
    try {
        goesOn = step.callback(reply);
    } catch (...) {
        fuzz::fail("the successes reply threw");
    }
    const auto& cache = successes.getCachedSuccesses();
    fuzz::require(goesOn == (failures == 0), "a chain stops exactly with its failure");
    if (!goesOn) {
        fuzz::require(cache.empty(), "a reply that does not read leaves the cache");
        return 0;
    }
    const Reply::Body body = Reply::classify(text);
    fuzz::require(body.kind == Reply::Kind::Object, "successes come from an object");
    const nlohmann::json& list = body.value.at("data");
    fuzz::require(cache.size() == list.size(), "the cache is the reply's list");
    const nlohmann::json& progression = body.value.at("progression");
    for (const auto& [id, success] : cache) {
        fuzz::require(list.contains(id), "a cached success is the reply's");
        fuzz::require(success.done == progression.contains(id), "done exactly when the progression lists it");
        const auto& stacks = success.reward.getItemsWithConstraint();
        fuzz::require(stacks.size() <= kMaxInventoryStacks, "a reward within the stack bound");
        for (const ItemStack& stack : stacks)
            fuzz::require(stack.getIT() != nullptr && stack.getNb() <= stack.getIT()->getMaxStack(),
                          "a reward's stacks within their item's stack size");
    }
    return 0;
}
