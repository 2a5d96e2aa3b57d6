// The answers to the save on S and to the purchase: only what the route promises is a success.
#include "Scenes/LandReplies.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// One reply body with the outcome expected of it. accepted and errorToast are kept apart because
// the outcome carries both, though they are opposite in each row.
struct Case {
    const char* body;
    bool accepted;
    bool errorToast;
    std::string toast;
};

// An empty body or an object without "error" counts as saved. An "error" text is shown as it
// stands, while an "error" of another type, a non-object, cut JSON or 1e400, which overflows a
// double, gives the general message.
TEST(LandReplies, the_save_on_s_announces_only_a_real_success) {
    const Case cases[] = {
        {"", true, false, "Map saved on server"},
        {"{}", true, false, "Map saved on server"},
        {R"({"ok": 1})", true, false, "Map saved on server"},
        {R"({"error": "Land not owned"})", false, true, "Land not owned"},
        {"<html>502</html>", false, true, "Error when requesting"},
        {R"({"error": 3})", false, true, "Error when requesting"},
        {"[1, 2]", false, true, "Error when requesting"},
        {R"({"err)", false, true, "Error when requesting"},
        {R"({"ok": 1e400})", false, true, "Error when requesting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const LandReplies::Outcome o = LandReplies::readSaveOnS(c.body);
        EXPECT_EQ(o.accepted, c.accepted);
        EXPECT_EQ(o.errorToast, c.errorToast);
        EXPECT_EQ(o.toast, c.toast);
    }
}

// Here an empty body or "{}" fails, since the balance is required. It must be a non-negative whole
// number: 18446744073709551615, the largest 64-bit unsigned value, passes, while -5, 1.5 and the
// text "5" do not.
TEST(LandReplies, the_purchase_succeeds_only_with_its_new_balance) {
    const Case cases[] = {
        {R"({"new_money": 5000000000})", true, false, "Success! New money: 5000000000"},
        {R"({"new_money": 18446744073709551615})", true, false, "Success! New money: 18446744073709551615"},
        {R"({"error": "Not enough money"})", false, true, "Not enough money"},
        {"", false, true, "Error when requesting"},
        {"{}", false, true, "Error when requesting"},
        {R"({"new_money": -5})", false, true, "Error when requesting"},
        {R"({"new_money": 1.5})", false, true, "Error when requesting"},
        {R"({"new_money": "5"})", false, true, "Error when requesting"},
        {R"({"new_mon)", false, true, "Error when requesting"},
        {R"({"new_money": 1e400})", false, true, "Error when requesting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const LandReplies::Outcome o = LandReplies::readPurchase(c.body);
        EXPECT_EQ(o.accepted, c.accepted);
        EXPECT_EQ(o.errorToast, c.errorToast);
        EXPECT_EQ(o.toast, c.toast);
        EXPECT_EQ(o.newMoney.has_value(), c.accepted);
    }
    // 5000000000 is above 4294967295, so a balance cut to 32 bits would show up here.
    EXPECT_EQ(LandReplies::readPurchase(R"({"new_money": 5000000000})").newMoney, 5000000000u);
}

} // namespace
