// Server replies: the body classified, every typed reader run through the guard on the body, on each of its
// members and on each element of its arrays, the land reply that opens a land, and the land scene's two replies.
// Nothing escapes the guard, classify never throws and agrees with the body, and what a reader accepts is what it
// claims.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Network/LandReply.hpp"
#include "Network/Reply.hpp"
#include "Scenes/LandReplies.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace {

using nlohmann::json;

// Runs fn through the guard; any exception that passes it is a finding.
bool guarded(const std::function<void()>& fn) {
    // The return value tells callers whether fn ran to its end, so they look at what it read only
    // on true. After a caught exception there is no value to return, so fuzz::fail has to end the
    // run.
    try {
        return Reply::guard("/fuzz", fn);
    } catch (...) {
        fuzz::fail("an exception passed Reply::guard");
    }
}

// Runs one integer reader and compares its result with the JSON number after widening to 64 bits,
// so a value cut to fit T shows up. If asU32 accepted 4294967296 as 0, the comparison of 0 with
// 4294967296 would fail.
template <class T> void checkInteger(const json& v, T (*reader)(const json&, std::string_view)) {
    T out{};
    if (!guarded([&] { out = reader(v, "v"); }))
        return;
    fuzz::require(v.is_number_integer(), "an integer reader accepts only integers");
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own form. A -1 that asU32 let through as 4294967295 would differ from -1 in
    // the signed branch.
    if (v.is_number_unsigned())
        fuzz::require(static_cast<std::uint64_t>(out) == v.get<std::uint64_t>(), "an integer read as it is");
    else
        fuzz::require(static_cast<std::int64_t>(out) == v.get<std::int64_t>(), "an integer read as it is");
}

// Gives the same value to each reader whatever its JSON type. A refusal through the guard is a
// normal result; where the result is discarded, only an escaping exception counts.
void checkValue(const json& v) {
    checkInteger<std::uint64_t>(v, Reply::asU64);
    checkInteger<std::uint32_t>(v, Reply::asU32);
    checkInteger<std::int64_t>(v, Reply::asI64);
    checkInteger<std::int32_t>(v, Reply::asI32);
    guarded([&] { (void)Reply::asF32(v, "v"); });
    guarded([&] { (void)Reply::asBoolean(v, "v"); });
    std::string text;
    if (guarded([&] { text = Reply::asText(v, "v"); }))
        fuzz::require(v.is_string() && v.get<std::string>() == text, "a text read as it is");
    guarded([&] { (void)Reply::asNullableText(v, "v"); });
    guarded([&] { (void)Reply::asNullableU64(v, "v"); });
    guarded([&] { (void)Reply::asVector2i(v, "v"); });
    guarded([&] { (void)Reply::asTime(v, "v"); });
    guarded([&] { (void)Reply::asObject(v, "v"); });
    guarded([&] { (void)Reply::asArray(v, "v"); });
    ItemStack stack;
    // Writes the accepted stack back to JSON and reads it again. The second read comes first in
    // the condition, so back is compared only once it has been filled.
    if (guarded([&] { stack = Reply::asStack(v, "v"); })) {
        json again;
        to_json(again, stack);
        ItemStack back;
        fuzz::require(guarded([&] { back = Reply::asStack(again, "v"); }) && back.isStackableWith(stack) &&
                          back.getNb() == stack.getNb(),
                      "a read stack reads back");
    }
    guarded([&] { (void)Reply::asItemTypeMetaData(v, "v"); });
    guarded([&] { (void)Reply::asInventory(v, "v"); });
    guarded([&] { (void)Reply::asCloudStorage(v, "v"); });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The working directory is set before the two loads, so that a relative path in either starts
    // from the source folder.
    std::filesystem::current_path(build_paths::sourceDir());
    LanguageManager::loadLanguage("english");
    catalogue_support::loadFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Reply::Body body;
    try {
        body = Reply::classify(text);
    } catch (...) {
        fuzz::fail("Reply::classify threw");
    }
    fuzz::require((body.kind == Reply::Kind::Empty) == text.empty(), "only an empty text is an empty body");
    if (body.kind == Reply::Kind::Refusal)
        fuzz::require(body.value.is_object() && body.value.at("error") == body.detail, "a refusal names its id");
    // The key's presence counts here, not its type: {"error":5} must not be classified as an
    // object either.
    if (body.kind == Reply::Kind::Object)
        fuzz::require(body.value.is_object() && !body.value.contains("error"), "an object holds no error");

    guarded([&] { (void)Reply::parseObject(text); });
    if (body.kind == Reply::Kind::Object || body.kind == Reply::Kind::Value) {
        checkValue(body.value);
        // Goes one level down: for [[1,2]] the outer and inner arrays are checked, but not 1 and
        // 2. Iterating a JSON number or text yields the value itself, so without this test it
        // would be checked twice.
        if (body.value.is_structured())
            for (const json& member : body.value)
                checkValue(member);
    }

    // These readers take the raw text and run outside the guard, so they must deal with malformed
    // bodies themselves.
    try {
        LandReply land;
        if (readLandReply({200, text, {}}, land)) {
            fuzz::require(land.save.is_object(), "an opened land's save is an object");
            fuzz::require(land.soldItems.getItemsWithConstraint().size() <= kMaxInventoryStacks,
                          "the sold items within the stack bound");
        }
        const LandReplies::Outcome saved = LandReplies::readSaveOnS(text);
        fuzz::require(saved.accepted == (body.kind == Reply::Kind::Empty || body.kind == Reply::Kind::Object),
                      "a save is accepted on an empty body or an object");
        const LandReplies::Outcome bought = LandReplies::readPurchase(text);
        // Holds both ways: a purchase that is not accepted must leave newMoney empty.
        fuzz::require(bought.accepted == bought.newMoney.has_value(), "an accepted purchase carries its money");
    } catch (...) {
        fuzz::fail("a land reply reader threw");
    }
    return 0;
}
