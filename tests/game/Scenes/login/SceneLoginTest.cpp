/*
 * Drives the sign-in scene through its forms against a client whose replies the tests choose, and
 * checks what the player sees, what is sent and what stays on disk. The chain runs from the
 * password sign-in to the token sign-in to the main-land lookup, each step starting once the one
 * before has succeeded. A table covers the replies to each step, and single tests cover focus,
 * limits, logging, release and layout. Replies the scene needs at once are set before start(),
 * because a token file makes it send a request at construction. A route without a reply leaves its
 * request held until completeFirst() answers it.
 */
#include "client/SignInTestSupport.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"

#include <gui/RichTextLabel.hpp>

#include <string>

using namespace client_support;

namespace {

using json = nlohmann::json;

const std::string routeSignIn = "/qm/sign_in";
const std::string routeJwt = "/qm/sign_in_with_jwt";
const std::string routeMainLand = "/world_map/get_main_map_coo_for_user";

const std::string storedToken = "tok-A";
const std::string freshToken = "tok-B";
const std::string typedEmail = "player@example.com";
// The quotes, the backslash and the spaces need care in JSON, so a request body put together
// without escaping would not parse back to this text.
const std::string typedPassword = "pw \"quoted\" \\ 42";
// The token in this reply has to equal freshToken, because the rows that get past the token
// sign-in expect that value in the token file. The id 7 is the one the table test looks for in
// GameClient.
const std::string tokenReply = R"({"jwt": "tok-B", "user_id": 7})";

// The step answered by the row; the steps before it succeed.
enum class Step { Password, Token, MainLand };

// One reply and its expected outcome. The reply to the step is made of status and body, and a
// status of 0 stands for no connection.
struct Row {
    const char* name;
    Step step;
    long status;
    std::string body;
    // What the player sees then: the status line (English texts), the form and the token file.
    std::string statusLine;
    Form form;
    // The expected content of the token file at the end, where std::nullopt means that there is no
    // file.
    std::optional<std::string> token;
};

// GoogleTest prints a parameter with this operator, so a failure shows the row's name instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name;
}

// Form::Signing goes with no token file in each row, and the other forms go with one: a refused
// token is dropped, while a lost connection or an unusable reply keeps it for another try. The
// rows copy storedToken, freshToken and tokenReply while the file's globals are initialised, so
// those must stay defined above. Names become part of the test names, so they have to be unique
// and made of letters, digits or underscores.
const Row rows[] = {
    // The password sign-in, started from the sign-in form without a token file.
    {"Password401", Step::Password, 401, "", "Error: bad email/password", Form::Signing, std::nullopt},
    {"Password401WithError", Step::Password, 401, R"({"error": "Account locked"})", "Error: Account locked",
     Form::Signing, std::nullopt},
    {"PasswordNoConnection", Step::Password, 0, "", "Can't reach server", Form::Signing, std::nullopt},
    {"Password500", Step::Password, 500, "", "Internal server error", Form::Signing, std::nullopt},
    {"Password418", Step::Password, 418, "", "Error: 418", Form::Signing, std::nullopt},
    {"Password200WithError", Step::Password, 200, R"({"error": "Not yet"})", "Error: Not yet", Form::Signing,
     std::nullopt},
    {"PasswordErrorIsNotMarkup", Step::Password, 403, R"({"error": "<b>x</b> [url=a]y[/url]"})",
     "Error: <b>x</b> [url=a]y[/url]", Form::Signing, std::nullopt},
    {"Password200NotJson", Step::Password, 200, "<html>", "Internal server error", Form::Signing, std::nullopt},
    {"Password401NotJson", Step::Password, 401, "Unauthorized", "Internal server error", Form::Signing, std::nullopt},
    {"Password200Empty", Step::Password, 200, "", "Internal server error", Form::Signing, std::nullopt},
    {"Password200NoJwt", Step::Password, 200, R"({"token": "x"})", "Internal server error", Form::Signing,
     std::nullopt},
    {"Password200JwtNotText", Step::Password, 200, R"({"jwt": 5})", "Internal server error", Form::Signing,
     std::nullopt},
    // The token goes with every request: one longer than the server issues is unusable.
    {"Password200JwtTooLong", Step::Password, 200, R"({"jwt": ")" + std::string(1025, 'a') + R"("})",
     "Internal server error", Form::Signing, std::nullopt},
    {"Password200ErrorNotText", Step::Password, 200, R"({"error": 5, "jwt": "tok-P"})", "Internal server error",
     Form::Signing, std::nullopt},
    {"Password418ArrayBody", Step::Password, 418, "[1]", "Error: 418", Form::Signing, std::nullopt},
    // Success: the retry form, the token sign-in (held) sent with the new token.
    {"Password200", Step::Password, 200, R"({"jwt": "tok-P"})", "Signing in...", Form::RetryBusy, "tok-P"},

    // The token sign-in, started at construction from the token file.
    {"TokenNoConnection", Step::Token, 0, "", "Can't reach server", Form::Retry, storedToken},
    {"Token401", Step::Token, 401, "", "Error: session expired", Form::Signing, std::nullopt},
    {"Token500", Step::Token, 500, "", "Error: session expired", Form::Signing, std::nullopt},
    {"Token200NotJson", Step::Token, 200, "{\"jwt\": \"tok-", "Internal server error", Form::Retry, storedToken},
    {"Token200NoUserId", Step::Token, 200, R"({"jwt": "tok-B"})", "Internal server error", Form::Retry, storedToken},
    {"Token200NegativeUserId", Step::Token, 200, R"({"jwt": "tok-B", "user_id": -1})", "Internal server error",
     Form::Retry, storedToken},
    {"Token200NoJwt", Step::Token, 200, R"({"user_id": 7})", "Internal server error", Form::Retry, storedToken},
    {"Token200JwtTooLong", Step::Token, 200, R"({"jwt": ")" + std::string(1025, 'a') + R"(", "user_id": 7})",
     "Internal server error", Form::Retry, storedToken},
    // Success: the main-land lookup (held) is under way, the token file holds the fresh token.
    {"Token200", Step::Token, 200, tokenReply, "Getting home coordinates...", Form::RetryBusy, freshToken},

    // The main-land lookup, after a token sign-in answered 200.
    {"MainLandNoConnection", Step::MainLand, 0, "", "Can't reach server", Form::Retry, freshToken},
    {"MainLand401", Step::MainLand, 401, "", "Banned", Form::Signing, std::nullopt},
    {"MainLand404", Step::MainLand, 404, "", "Error: session expired", Form::Signing, std::nullopt},
    {"MainLand200NotJson", Step::MainLand, 200, "[", "Internal server error", Form::Retry, freshToken},
    {"MainLand200NoMainLand", Step::MainLand, 200, "{}", "Internal server error", Form::Retry, freshToken},
    {"MainLand200ShortMainLand", Step::MainLand, 200, R"({"main_land": [1]})", "Internal server error", Form::Retry,
     freshToken},
    {"MainLand200", Step::MainLand, 200, R"({"main_land": [3, -2]})", "", Form::Land, freshToken},
};

// Joins the shared fixture with the table, so that each row runs as a test of its own with a fresh
// fixture.
class SignInTable : public SignInFixture, public testing::WithParamInterface<Row> {};

TEST_P(SignInTable, StatusLineFormAndTokenFile) {
    const Row& row = GetParam();
    const http::Response answer = client_support::reply(row.status, row.body);
    // Only the routes up to the row's step get a reply. In a row where that step succeeds, the
    // next request is therefore held, and the busy form can be observed: Password200 stops at
    // "Signing in..." and Token200 at "Getting home coordinates...".
    switch (row.step) {
        case Step::Password:
            client.answer(routeSignIn, answer);
            break;
        case Step::Token:
            client.answer(routeJwt, answer);
            break;
        case Step::MainLand:
            client.answer(routeJwt, client_support::reply(200, tokenReply));
            client.answer(routeMainLand, answer);
            break;
    }
    // A password row starts without a token file, as otherwise the scene would begin with the
    // token sign-in. The other two steps need the file to get going.
    start(false, row.step == Step::Password ? std::nullopt : std::optional<std::string>(storedToken));
    // A fatal assertion inside a helper only leaves that helper, so the test has to ask for it
    // here before it uses a scene that may not exist.
    ASSERT_FALSE(HasFatalFailure());

    if (row.step == Step::Password) {
        ASSERT_EQ(form(), Form::Signing);
        widget<gui::EditBox>(SceneLogin::emailName)->setText(typedEmail);
        widget<gui::EditBox>(SceneLogin::passwordName)->setText(typedPassword);
        scene()->trySignIn();
        // Checked before a frame has run: the reply is already set, but its outcome must not show
        // until the frames are processed.
        EXPECT_EQ(status(), "Logging in...");
        EXPECT_EQ(form(), Form::SigningBusy);
    }

    // The land form is accepted without looking at the status line, which belongs to the sign-in
    // forms.
    const auto reached = [&] { return form() == row.form && (row.form == Form::Land || status() == row.statusLine); };
    EXPECT_TRUE(runUntil(reached)) << "status line \"" << status() << "\", form " << form();
    // It stays so.
    if (row.form != Form::Land) {
        // A few more frames catch a late callback that would replace the message or the form after
        // the expected state was first reached.
        runFrames(5);
        EXPECT_EQ(status(), row.statusLine);
        EXPECT_EQ(form(), row.form);
    }
    EXPECT_EQ(tokenFile(), row.token);

    if (row.step == Step::Password) {
        // The e-mail is remembered whatever the reply was, so it is expected for refused sign-ins
        // too.
        EXPECT_EQ(Settings::get().getLastEmail(), typedEmail);
        if (row.form == Form::Signing) {
            // The fields as typed.
            EXPECT_EQ(widget<gui::EditBox>(SceneLogin::emailName)->getText().toStdString(), typedEmail);
            EXPECT_EQ(widget<gui::EditBox>(SceneLogin::passwordName)->getText().toStdString(), typedPassword);
        }
        if (row.token) {
            const auto tokenSignIns = sent(routeJwt);
            ASSERT_EQ(tokenSignIns.size(), 1u);
            // The body is the token as a bare JSON string, quotes included: for tok-P it is
            // "tok-P" and not an object with a key.
            EXPECT_EQ(tokenSignIns[0].body, json(*row.token).dump());
        }
    }
    if (row.form == Form::Land) {
        EXPECT_TRUE(logged("main land coo : x: 3, y: -2"));
    }
    // A user id and a signed-in header only after a usable token sign-in.
    const bool signedIn =
        (row.step == Step::MainLand && row.form != Form::Signing) || row.name == std::string("Token200");
    EXPECT_EQ(GameClient::get()->getId(), signedIn ? 7u : 0u);
}

// The generator puts the row's name in place of the index, giving for example
// Replies/SignInTable.StatusLineFormAndTokenFile/Token401, which can be used as a filter.
INSTANTIATE_TEST_SUITE_P(Replies, SignInTable, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

using SignIn = SignInFixture;

// The stored token must not be used before a language has been chosen, and choosing one leads to
// the sign-in form rather than to a sign-in with that token.
TEST_F(SignIn, FirstRunAsksTheLanguageEvenWithATokenFile) {
    start(true, storedToken);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(form(), Form::Language);
    EXPECT_TRUE(logged("Sign-in form: language"));
    const auto languages = widget<gui::ComboBox>(SceneLogin::languageName);
    EXPECT_EQ(languages->getItems(), (std::vector<gui::String>{"English", "Français"}));
    EXPECT_EQ(languages->getSelectedItem(), "English");
    runFrames(5);
    EXPECT_EQ(client.count(), 0u) << "no automatic sign-in on the first run";

    // Index 1 is "Français" in the list checked above. The choice has to reach both the settings
    // and the loaded translations, which the checks on getLanguage() and tr() tell apart.
    languages->setSelectedItemByIndex(1);
    click(*widget<ComboButton>(SceneLogin::nextName));
    ASSERT_EQ(form(), Form::Signing);
    EXPECT_TRUE(logged("Sign-in form: signing"));
    EXPECT_EQ(Settings::get().getLanguage(), "Français");
    EXPECT_EQ(tr("Language"), "Langue");
    // The last e-mail of the default settings; the token file is left alone.
    EXPECT_EQ(widget<gui::EditBox>(SceneLogin::emailName)->getText().toStdString(), defaultsEmail);
    EXPECT_TRUE(widget<gui::EditBox>(SceneLogin::emailName)->isFocused());
    runFrames(5);
    EXPECT_EQ(client.count(), 0u);
    EXPECT_EQ(tokenFile(), storedToken);
}

TEST_F(SignIn, EmptyTokenFileShowsTheSignInForm) {
    // The file exists here but holds nothing. It is treated like a missing one: the same form, the
    // same log message and no request.
    start(false, std::string());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(form(), Form::Signing);
    EXPECT_TRUE(loggedInfo("Jwt not found in " + (run.cache() / "jwt").string()));
    EXPECT_EQ(widget<gui::EditBox>(SceneLogin::emailName)->getText().toStdString(), storedEmail);
    EXPECT_EQ(widget<gui::EditBox>(SceneLogin::passwordName)->getPasswordCharacter(), U'*');
    runFrames(5);
    EXPECT_EQ(client.count(), 0u);
}

TEST_F(SignIn, NoTokenFileIsNoErrorAndTheLogNamesTheFile) {
    // As a log-out leaves it.
    start(false, std::nullopt);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(form(), Form::Signing);
    const std::string path = (run.cache() / "jwt").string();
    EXPECT_TRUE(loggedInfo("Jwt not found in " + path));
    // Only records of level Error or higher that speak of opening a file count as a failure, so
    // other messages do not disturb the test.
    for (const auto& record : capture.records())
        EXPECT_FALSE(record.level >= Logging::Level::Error && record.message.find("open file") != std::string::npos)
            << record.message;
}

TEST_F(SignIn, TheEmailBoxHasTheKeyboardAtStart) {
    start(false, std::nullopt);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(form(), Form::Signing);
    // The key goes to whichever widget has the focus, and the test sets none itself. The expected
    // text also shows that the caret stands behind the stored e-mail, since the x is appended.
    type(U'x');
    EXPECT_EQ(widget<gui::EditBox>(SceneLogin::emailName)->getText().toStdString(), storedEmail + "x");
}

TEST_F(SignIn, TokenFileBytesAreSentAsReadAndNeverLogged) {
    // The quotes and the final line break would reveal a token that is trimmed or sent without
    // escaping.
    const std::string token = "eyJ.secret-token.\"x\"\n";
    start(false, token);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(form(), Form::RetryBusy);
    EXPECT_EQ(status(), "Signing in...");
    EXPECT_TRUE(logged("Sign-in form: retry"));
    EXPECT_TRUE(loggedInfo("Found cached jwt"));

    const auto requests = sent(routeJwt);
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(requests[0].body);
    // The bare JSON string of exactly the file's bytes, the line break included.
    EXPECT_EQ(json::parse(*requests[0].body), token);
    // The token travels in the body of this request; the header comes only with the fresh token
    // from its reply.
    EXPECT_EQ(requests[0].header.count("Authorization"), 0u);

    completeFirst(routeJwt, 200, R"({"jwt": "eyJ.fresh-token", "user_id": 7})");
    EXPECT_TRUE(runUntil([&] { return sent(routeMainLand).size() == 1; }));
    // The main-land lookup carries the header the token sign-in has just installed.
    EXPECT_EQ(sent(routeMainLand)[0].header.at("Authorization"), "Bearer eyJ.fresh-token");
    completeFirst(routeMainLand, 200, R"({"main_land": [0, 0]})");
    EXPECT_TRUE(runUntil([&] { return form() == Form::Land; }));

    // The log is searched after the whole chain has run, for a distinctive part of each token, so
    // that a message quoting only that part is found as well.
    EXPECT_FALSE(logHolds("secret-token"));
    EXPECT_FALSE(logHolds("fresh-token"));
}

// After the first round the token file holds freshToken, as the MainLandNoConnection row shows,
// yet the second token sign-in is expected to carry storedToken, the one this scene started with.
TEST_F(SignIn, ReconnectAfterAFailedMainLandLookupResendsTheSameToken) {
    client.answer(routeJwt, client_support::reply(200, tokenReply));
    client.answer(routeMainLand, client_support::reply(0));
    start(false, storedToken);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([&] { return form() == Form::Retry; }));
    EXPECT_EQ(status(), "Can't reach server");

    // Only the main-land reply is changed. The one for the token sign-in stays in place and serves
    // the second attempt too, which begins again from that step.
    client.answer(routeMainLand, client_support::reply(200, R"({"main_land": [5, 6]})"));
    click(*widget<ComboButton>(SceneLogin::retryName));
    EXPECT_EQ(form(), Form::RetryBusy);
    EXPECT_EQ(status(), "Signing in...");
    EXPECT_TRUE(runUntil([&] { return form() == Form::Land; }));

    const auto tokenSignIns = sent(routeJwt);
    ASSERT_EQ(tokenSignIns.size(), 2u);
    EXPECT_EQ(tokenSignIns[0].body, json(storedToken).dump());
    EXPECT_EQ(tokenSignIns[1].body, json(storedToken).dump());
    EXPECT_EQ(sent(routeMainLand).size(), 2u);
    EXPECT_TRUE(logged("main land coo : x: 5, y: 6"));
}

TEST_F(SignIn, FieldsRefuseTheHundredAndFirstCharacter) {
    start(false, std::nullopt);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* name : {SceneLogin::emailName, SceneLogin::passwordName}) {
        const auto box = widget<gui::EditBox>(name);
        // The e-mail box starts with the last e-mail, whose characters would count towards the
        // limit.
        box->setText("");
        box->setFocused(true);
        for (int i = 0; i < 101; ++i)
            type(U'a' + static_cast<char32_t>(i % 26));
        EXPECT_EQ(box->getText().length(), 100u) << name;
        // The letters run through the alphabet, so the last one shows which key was refused. The
        // hundredth key has i = 99, and 99 % 26 = 21 gives 'v'; the next would give 'w', which
        // must not have replaced it.
        EXPECT_EQ(box->getText().toStdString().back(), 'a' + 99 % 26) << name;
    }
}

TEST_F(SignIn, ReturnInThePasswordBoxSendsTheFieldsAsTyped) {
    start(false, std::nullopt);
    ASSERT_FALSE(HasFatalFailure());
    const auto password = widget<gui::EditBox>(SceneLogin::passwordName);
    widget<gui::EditBox>(SceneLogin::emailName)->setText(typedEmail);
    password->setFocused(true);
    // Going through gui::String yields whole code points, which is what type() is given, one key
    // at a time.
    for (char32_t c : gui::String(typedPassword))
        type(c);
    pressReturn();
    EXPECT_EQ(form(), Form::SigningBusy);
    EXPECT_EQ(status(), "Logging in...");

    const auto requests = sent(routeSignIn);
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(requests[0].body);
    // The body is parsed before comparing, so neither the order of the keys nor the way of
    // escaping matters.
    EXPECT_EQ(json::parse(*requests[0].body), (json{{"email", typedEmail}, {"password", typedPassword}}));
}

TEST_F(SignIn, ThePasswordIsNeverStoredNorLogged) {
    // This password has no character that JSON escapes, so a plain search finds it in a JSON file
    // too. With typedPassword, a stored copy would be written differently and be missed.
    const std::string password = "pw-Unique-8172";
    client.answer(routeSignIn, client_support::reply(200, R"({"jwt": "tok-P"})"));
    client.answer(routeJwt, client_support::reply(200, tokenReply));
    // A 401 here comes after both sign-ins succeeded and brings back the sign-in form, so the
    // search covers the longest way a password can take before the form is shown anew.
    client.answer(routeMainLand, client_support::reply(401));
    start(false, std::nullopt);
    ASSERT_FALSE(HasFatalFailure());
    widget<gui::EditBox>(SceneLogin::emailName)->setText(typedEmail);
    widget<gui::EditBox>(SceneLogin::passwordName)->setText(password);
    scene()->trySignIn();
    ASSERT_TRUE(runUntil([&] { return status() == "Banned"; }));
    // A new sign-in form: the password box is empty again.
    EXPECT_EQ(widget<gui::EditBox>(SceneLogin::passwordName)->getText(), "");
    // Shutting down first means that the log and the files are searched as the application leaves
    // them.
    app->shutDown();

    EXPECT_FALSE(logHolds(password));
    EXPECT_FALSE(logHolds("tok-P"));
    EXPECT_EQ(json::parse(readAll(run.cache() / "settings.json")).at("last_email"), typedEmail);
    // The whole cache folder is walked, subfolders included, so a copy in an unexpected file is
    // found as well.
    for (const auto& entry : fs::recursive_directory_iterator(run.cache())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(readAll(entry.path()).find(password), std::string::npos) << entry.path();
        }
    }
}

TEST_F(SignIn, AReleasedSceneRunsNoCallback) {
    client.answer(routeMainLand, client_support::reply(200, R"({"main_land": [1, 1]})"));
    start(false, std::nullopt);
    ASSERT_FALSE(HasFatalFailure());
    // The file is written only after the fixture's own scene has started, so that scene sends
    // nothing and the single token request belongs to the second one.
    writeAll(run.cache() / "jwt", storedToken);
    auto other = std::make_shared<SceneLogin>(*app, app->getRenderWindow());
    ASSERT_EQ(sent(routeJwt).size(), 1u);
    other.reset();

    // The reply arrives once the scene is gone. Had its callback still run, the file would hold
    // freshToken, the id would be 7 and a main-land request would have been recorded.
    completeFirst(routeJwt, 200, tokenReply);
    runFrames(5);
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());
    EXPECT_TRUE(sent(routeMainLand).empty());
    EXPECT_EQ(tokenFile(), storedToken);
    EXPECT_EQ(GameClient::get()->getId(), 0u);
    EXPECT_EQ(form(), Form::Signing);
}

TEST_F(SignIn, TheStatusLineIsAPlainLabel) {
    start(false, std::nullopt);
    ASSERT_FALSE(HasFatalFailure());
    const auto label = widget<gui::Label>(SceneLogin::statusName);
    ASSERT_TRUE(label);
    // A rich text label would read tags as formatting. With a plain one, an error text from the
    // server appears character by character, as the PasswordErrorIsNotMarkup row expects.
    EXPECT_FALSE(std::dynamic_pointer_cast<gui::RichTextLabel>(label));
}

TEST_F(SignIn, FormsAreLaidOutInACentredPanel) {
    start(false, std::nullopt);
    ASSERT_FALSE(HasFatalFailure());
    const auto email = widget<gui::EditBox>(SceneLogin::emailName);
    const auto password = widget<gui::EditBox>(SceneLogin::passwordName);
    const auto button = widget<ComboButton>(SceneLogin::signInName);
    const auto statusLine = widget<gui::Label>(SceneLogin::statusName);
    const gui::Container* panel = email->getParent();
    ASSERT_TRUE(panel);

    const gui::Vector2f windowSize(app->getRenderWindow().getSize().x, app->getRenderWindow().getSize().y);
    const gui::Vector2f panelTopLeft = panel->getAbsolutePosition();
    // The sizes derive from the window's width: at 1280 the panel is 512 wide and the margin below
    // is 10.24. The half-pixel tolerance allows for rounding.
    EXPECT_NEAR(panel->getSize().x, 0.4f * windowSize.x, 0.5f);
    EXPECT_NEAR(panelTopLeft.x + panel->getSize().x / 2, windowSize.x / 2, 0.5f);
    EXPECT_NEAR(panelTopLeft.y + panel->getSize().y / 2, windowSize.y / 2, 0.5f);

    const float margin = 0.02f * panel->getSize().x;
    const auto top = [](const gui::Widget& w) { return w.getAbsolutePosition().y; };
    // Positions are absolute, so widgets and panel are compared in the same coordinates. Each
    // widget is expected one margin below the bottom of the one before it.
    const auto bottom = [&](const gui::Widget& w) { return top(w) + w.getSize().y; };
    // Children are placed inside the panel's borders.
    const float innerTop = panelTopLeft.y + panel->getChildWidgetsOffset().y;
    EXPECT_NEAR(top(*statusLine) - innerTop, margin, 0.5f);
    EXPECT_NEAR(top(*email), bottom(*statusLine) + margin, 0.5f);
    EXPECT_NEAR(top(*password), bottom(*email) + margin, 0.5f);
    EXPECT_NEAR(top(*button), bottom(*password) + margin, 0.5f);
    EXPECT_NEAR(email->getSize().y, 0.1f * email->getSize().x, 0.5f);
    for (const gui::Widget* w : std::initializer_list<const gui::Widget*>{email.get(), button.get()}) {
        EXPECT_NEAR(w->getAbsolutePosition().x + w->getSize().x / 2, windowSize.x / 2, 0.5f);
    }
    // The panel's height ends one margin below the account text.
    const gui::Widget* account = panel->get(SceneLogin::accountName).get();
    ASSERT_TRUE(account);
    EXPECT_NEAR(bottom(*account) - innerTop + margin, panel->getSize().y, 0.5f);
    // The gap above the account text is twice the usual margin, which sets it apart from the
    // button.
    EXPECT_NEAR(top(*account), bottom(*button) + 2 * margin, 0.5f);
}

// The French account text, longer than the English one, wraps inside the form of a 1024 x 768 window.
TEST_F(SignIn, TheAccountTextStaysInsideTheFormInFrenchAt1024) {
    start(false, std::nullopt);
    ASSERT_FALSE(HasFatalFailure());
    LanguageManager::loadLanguage("Français");
    GuiManager::get().getGui().setSize({1024, 768});
    // The form is built again after the language and the size have changed, because the one made
    // by start() was laid out with the earlier text and size.
    scene()->loadFormSigning();
    const gui::Container* panel = widget<gui::EditBox>(SceneLogin::emailName)->getParent();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->get(SceneLogin::accountName));
    const gui::Widget& account = *panel->get(SceneLogin::accountName);
    const float left = account.getAbsolutePosition().x;
    EXPECT_GE(left, panel->getAbsolutePosition().x);
    EXPECT_LE(left + account.getSize().x, panel->getAbsolutePosition().x + panel->getSize().x);
    // Both settings are reached through shared objects rather than through this scene, so they are
    // put back for whatever runs next.
    LanguageManager::loadLanguage("English");
    GuiManager::get().getGui().setSize({1280, 720});
}

} // namespace
