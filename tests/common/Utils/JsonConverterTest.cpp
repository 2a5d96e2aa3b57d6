/*
 * Fixes the JSON form of SFML vectors, colours and times and of std::optional, in both directions,
 * along with the errors for input that doesn't fit. Writing goes through the json constructor and
 * reading through get<T>(), so both use the converters the library looks up for the type. Tables
 * cover accepted and refused shapes. The last test sends a whole document through Python's json
 * module and compares the text, which checks the format against an independent parser and writer.
 */
#include "Utils/jsonConverter.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using nlohmann::json;

namespace {
struct Vector2iCase {
    const char* text;
    sf::Vector2i expected;
};

void PrintTo(const Vector2iCase& c, std::ostream* os) {
    *os << c.text;
}

class JsonVector2iRead : public testing::TestWithParam<Vector2iCase> {};

TEST_P(JsonVector2iRead, ConvertsEachNumberLikeANumericCast) {
    EXPECT_EQ(json::parse(GetParam().text).get<sf::Vector2i>(), GetParam().expected);
}

// Fractions are cut toward zero (1.9 gives 1, -2.5 gives -2), booleans count as 1 and 0, and
// elements after the second are ignored.
INSTANTIATE_TEST_SUITE_P(Forms, JsonVector2iRead,
                         testing::Values(Vector2iCase{"[3,-7]", {3, -7}}, Vector2iCase{"[1.9,-2.5]", {1, -2}},
                                         Vector2iCase{"[true,false]", {1, 0}}, Vector2iCase{"[4,5,6]", {4, 5}}));

// PrintTo() below uses these values as indexes into its names array, so both lists must keep the
// same order.
enum class Target { Vector2i, Vector2f, Vector2u, Color, Time };
enum class Error { Type, OutOfRange };

struct RefusalCase {
    const char* text;
    Target target;
    Error error;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    static const char* const names[] = {"Vector2i", "Vector2f", "Vector2u", "Color", "Time"};
    *os << c.text << " as " << names[static_cast<int>(c.target)];
}

// get<T>() needs its type at compile time, so this switch turns the target of a table row into the
// matching call. The results are dropped because the callers only look at the exception.
void readAs(const json& j, Target target) {
    switch (target) {
        case Target::Vector2i:
            (void)j.get<sf::Vector2i>();
            break;
        case Target::Vector2f:
            (void)j.get<sf::Vector2f>();
            break;
        case Target::Vector2u:
            (void)j.get<sf::Vector2u>();
            break;
        case Target::Color:
            (void)j.get<sf::Color>();
            break;
        case Target::Time:
            (void)j.get<sf::Time>();
            break;
    }
}

class JsonRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(JsonRefusal, RaisesTheLibrarysOwnError) {
    // Parsing stays outside the expectations: the rows are valid JSON, and it is the conversion
    // that has to throw.
    const json j = json::parse(GetParam().text);
    if (GetParam().error == Error::Type)
        EXPECT_THROW(readAs(j, GetParam().target), json::type_error);
    else
        EXPECT_THROW(readAs(j, GetParam().target), json::out_of_range);
}

// A value of the wrong kind gives type_error: text or null for a number, an object for a vector,
// an array for a time. A missing element or key gives out_of_range, and so does a number the field
// can't hold: 3e9 is above the int limit of 2147483647, and -1.5 is below zero for an unsigned
// field.
INSTANTIATE_TEST_SUITE_P(Shapes, JsonRefusal,
                         testing::Values(RefusalCase{R"(["a","b"])", Target::Vector2i, Error::Type},
                                         RefusalCase{"[4]", Target::Vector2i, Error::OutOfRange},
                                         RefusalCase{R"({"x":4,"y":5})", Target::Vector2i, Error::Type},
                                         RefusalCase{"[null,1]", Target::Vector2f, Error::Type},
                                         RefusalCase{"[]", Target::Vector2u, Error::OutOfRange},
                                         RefusalCase{"[10,20]", Target::Color, Error::OutOfRange},
                                         RefusalCase{"7", Target::Color, Error::Type},
                                         RefusalCase{"{}", Target::Time, Error::OutOfRange},
                                         RefusalCase{R"({"ms":3})", Target::Time, Error::OutOfRange},
                                         RefusalCase{"[20000]", Target::Time, Error::Type},
                                         RefusalCase{R"({"us":"20"})", Target::Time, Error::Type},
                                         // Floats beyond the field: the library's cast would be undefined.
                                         RefusalCase{R"({"us":1.8e30})", Target::Time, Error::OutOfRange},
                                         RefusalCase{"[3e9,0]", Target::Vector2i, Error::OutOfRange},
                                         RefusalCase{"[0,-2.2e9]", Target::Vector2i, Error::OutOfRange},
                                         RefusalCase{"[5e9,1]", Target::Vector2u, Error::OutOfRange},
                                         RefusalCase{"[-1.5,1]", Target::Vector2u, Error::OutOfRange},
                                         RefusalCase{"[1e10,0,0]", Target::Color, Error::OutOfRange}));

TEST(JsonVector, WritesArraysOfTheFieldKind) {
    EXPECT_EQ(json(sf::Vector2i(3, -7)).dump(), "[3,-7]");
    // 0.1f is widened to double before printing, hence the long digits. Narrowing them again gives
    // exactly the same float, so the round trip loses nothing.
    const json f = sf::Vector2f(0.5f, 0.1f);
    EXPECT_EQ(f.dump(), "[0.5,0.10000000149011612]");
    EXPECT_EQ(json::parse(f.dump()).get<sf::Vector2f>(), sf::Vector2f(0.5f, 0.1f));
}

TEST(JsonVector, ReadsUnsignedVectorAndListsOfVectors) {
    EXPECT_EQ(json::parse("[40,7.8]").get<sf::Vector2u>(), sf::Vector2u(40, 7));
    const auto list = json::parse("[[1,2],[-3,4]]").get<std::vector<sf::Vector2i>>();
    EXPECT_EQ(list, (std::vector<sf::Vector2i>{{1, 2}, {-3, 4}}));
}

TEST(JsonColor, KeepsLowEightBitsAndLeavesAlphaOpaque) {
    // Red is 300 - 256 = 44. The fourth element is not read, so alpha stays 255 whatever the text
    // says.
    const sf::Color c = json::parse("[300,20,40,7]").get<sf::Color>();
    EXPECT_EQ(c, sf::Color(44, 20, 40, 255));
}

TEST(JsonTime, WritesAndReadsMicroseconds) {
    EXPECT_EQ(json(sf::milliseconds(20)).dump(), R"({"us":20000})");
    EXPECT_EQ(json(sf::microseconds(-5)).dump(), R"({"us":-5})");
    EXPECT_EQ(json::parse(R"({"us":1500000})").get<sf::Time>(), sf::seconds(1.5f));
    // Keys other than "us" are ignored, so the 9 has no effect.
    EXPECT_EQ(json::parse(R"({"s":9,"us":1500000})").get<sf::Time>(), sf::seconds(1.5f));
    // Needs more than 32 bits and more digits than a float holds, so it survives only if the count
    // stays a wide integer all the way.
    const sf::Time big = sf::microseconds(9'000'000'000'123LL);
    EXPECT_EQ(json::parse(json(big).dump()).get<sf::Time>(), big);
}

TEST(JsonOptional, NullMeansEmptyElseTheValuesForm) {
    EXPECT_EQ(json(std::optional<sf::Vector2i>{}).dump(), "null");
    EXPECT_EQ(json(std::optional<sf::Vector2i>{sf::Vector2i(1, 2)}).dump(), "[1,2]");
    EXPECT_EQ(json::parse("null").get<std::optional<std::uint64_t>>(), std::nullopt);
    EXPECT_EQ(json::parse("42").get<std::optional<std::uint64_t>>(), std::optional<std::uint64_t>(42));
    EXPECT_EQ(json::parse(R"("Bob")").get<std::optional<std::string>>(), std::optional<std::string>("Bob"));
    // Only null means empty; a value of the wrong kind still throws instead of giving an empty
    // optional.
    EXPECT_THROW((void)json::parse("[1]").get<std::optional<std::string>>(), json::type_error);
}

// Runs the script through the shell and returns what it prints. The script stands between double
// quotes, so it must hold no double quote, dollar sign or backtick, and the path must hold no
// single quote. If the pipe can't be opened the result is empty; a non-zero exit status fails the
// running test, but the output read so far is still returned.
std::string runPython(const std::string& script, const std::filesystem::path& input) {
    const std::string cmd = "python3 -c \"" + script + "\" '" + input.string() + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string out;
    char buffer[4096];
    std::size_t n;
    // Reads to the end of the output before pclose(), so the child can't get stuck on a full pipe
    // while we wait for it.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    return out;
}

TEST(JsonDocument, CompactDumpReadsBackIdenticallyInPython) {
    json doc;
    doc["coo"] = sf::Vector2i(-12, 40);
    doc["pos"] = sf::Vector2f(0.1f, 3.75f);
    doc["post_time"] = sf::microseconds(-1'700'000'000'000'001LL);
    doc["owner"] = std::optional<std::uint64_t>{};
    // The largest 64-bit unsigned value: it comes back intact only if neither side turns it into a
    // floating-point number.
    doc["lowest_price"] = std::optional<std::uint64_t>{18'446'744'073'709'551'615ULL};
    doc["owner_pseudo"] = "Fran\xc3\xa7ois \xe2\x82\xac \"quoted\"";
    // The capital Z sorts before the lower-case keys in both writers, and the floats cover a
    // negative zero and a value printed with an exponent.
    doc["Zeta"] = json::array({sf::Vector2f(-0.0f, 1e-7f), sf::Vector2f(123456.789f, -2.5f)});
    const std::string text = doc.dump();
    ASSERT_EQ(text.find('\n'), std::string::npos);

    const auto file = build_paths::binaryDir() / "json_python_round_trip.json";
    std::ofstream(file, std::ios::binary) << text;
    // The options make Python write like dump(): no blanks, sorted keys, and UTF-8 left unescaped.
    // Writing bytes to stdout.buffer keeps the locale's encoding out of it and adds no line break.
    const std::string script = "import json,sys;"
                               "d=json.load(open(sys.argv[1],encoding='utf-8'));"
                               "sys.stdout.buffer.write(json.dumps(d,ensure_ascii=False,separators=(',',':'),"
                               "sort_keys=True).encode('utf-8'))";
    const std::string fromPython = runPython(script, file);
    // Removed before the checks, because json::parse() throws on the empty text of a failed run
    // and would leave the file behind.
    std::filesystem::remove(file);

    EXPECT_EQ(fromPython, text);
    const json back = json::parse(fromPython);
    EXPECT_EQ(back, doc);
    EXPECT_EQ(back.at("coo").get<sf::Vector2i>(), sf::Vector2i(-12, 40));
    EXPECT_EQ(back.at("pos").get<sf::Vector2f>(), sf::Vector2f(0.1f, 3.75f));
    EXPECT_EQ(back.at("post_time").get<sf::Time>(), sf::microseconds(-1'700'000'000'000'001LL));
    EXPECT_EQ(back.at("owner").get<std::optional<std::uint64_t>>(), std::nullopt);
    EXPECT_EQ(back.at("lowest_price").get<std::optional<std::uint64_t>>(), 18'446'744'073'709'551'615ULL);
    EXPECT_EQ(back.at("Zeta").at(1).get<sf::Vector2f>(), sf::Vector2f(123456.789f, -2.5f));
}
} // namespace
