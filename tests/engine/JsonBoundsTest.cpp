// The size and nesting check every outside JSON text goes through, and the mending of single values
// the parser would refuse.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/json/JsonBounds.h"

namespace cs {
namespace {

// Runs the text check and the parse helpers over tables of small JSON texts. BoundsCase rows must
// be refused with a given reason or parsed; RepairCase rows must come back with one bad value
// replaced, or untouched. In both tables an empty string marks the row where nothing is wrong and
// selects the branch the test body takes. Bracket runs of a chosen depth probe the nesting limit,
// up to depths far beyond it.
std::string brackets(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

struct BoundsCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string text;
    const char* error;  // part of the reason; "" when within bounds
};

class JsonBoundsCheck : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(JsonBoundsCheck, RefusesWhatIsTooLargeOrTooDeep) {
    const BoundsCase& c = GetParam();
    // At most 1000 bytes, 8 levels and 100 items in a list.
    const JsonBounds bounds{1000, 8, 100};
    const std::string why = checkJsonText(c.text, bounds);
    if (*c.error == '\0') {
        EXPECT_EQ(why, "");
    } else {
        EXPECT_NE(why.find(c.error), std::string::npos) << why;
    }
    // Never a crash, whatever the parser is then given.
    const auto parsed = parseJsonBounded<nlohmann::json>(c.text, bounds);
    // Rows without an error must therefore also be valid JSON, not merely within the bounds.
    EXPECT_EQ(parsed.has_value(), *c.error == '\0');
}

// The two quotes count towards the size: 998 letters make exactly 1000 bytes and pass, 999 make
// 1001 and fail. The nine open braces are never closed, yet the reason given is depth, since
// nesting is counted as brackets open.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonBoundsCheck,
    ::testing::Values(BoundsCase{"AtTheDepthLimit", brackets(8), ""},
                      BoundsCase{"OneLevelTooDeep", brackets(9), "nested deeper than 8 levels"},
                      BoundsCase{"DeepObjects", std::string(9, '{'), "nested deeper than 8 levels"},
                      BoundsCase{"BracketsInAStringDoNotCount", "\"" + std::string(500, '[') + "\"", ""},
                      BoundsCase{"EscapedQuoteKeepsTheStringOpen", R"(["\"[[[[[[[[[["])", ""},
                      BoundsCase{"AtTheSizeLimit", "\"" + std::string(998, 'a') + "\"", ""},
                      BoundsCase{"OneByteTooLarge", "\"" + std::string(999, 'a') + "\"",
                                 "larger than 1000 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parsed value of a deep text is copied and printed recursively: the limit keeps it off the
// stack, at a depth a default thread stack could not survive.
TEST(JsonBounds, DeepTextIsRefusedBeforeAnythingIsBuilt) {
    // The text is 400,000 bytes long, but the reason must name the nesting, not the size.
    std::string error;
    const auto parsed = parseJsonBounded<nlohmann::ordered_json>(brackets(200000), JsonBounds{}, &error);
    EXPECT_FALSE(parsed);
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
    // This helper reports a refusal as a discarded value, not as an empty optional.
    EXPECT_TRUE(parseJsonOrDiscarded<nlohmann::json>(brackets(200000)).is_discarded());
}

struct RepairCase {
    const char* name;
    std::string text;
    std::string mended;  // the text the parser then gets; "" when nothing is mended
    // Object keys joined by dots, with list positions in square brackets, as in `a.b[1].c`. For a
    // mended key it holds the key after mending.
    const char* path;
    const char* why;
};

class JsonRepairs : public ::testing::TestWithParam<RepairCase> {};

TEST_P(JsonRepairs, MendOnlyTheValueTheParserWouldRefuse) {
    const RepairCase& c = GetParam();
    std::string mended;
    std::vector<JsonRepair> repairs;
    // Mending is not a refusal: the returned reason stays empty and the change shows only in
    // `mended` and `repairs`. The last bound limits lists to 3 items.
    EXPECT_EQ(checkJsonText(c.text, JsonBounds{1u << 20, 16, 3}, &mended, &repairs), "");
    if (c.mended.empty()) {
        EXPECT_TRUE(repairs.empty());
        // The `false` turns exceptions off, so a syntax error yields a discarded value.
        EXPECT_FALSE(nlohmann::json::parse(c.text, nullptr, false).is_discarded());
        return;
    }
    EXPECT_EQ(mended, c.mended);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].path, c.path);
    EXPECT_NE(repairs[0].why.find(c.why), std::string::npos) << repairs[0].why;
    // An overlong list is valid JSON that the parser accepts; it is cut for our own limit, so this
    // check would fail for it.
    if (std::string(c.why).find("list") == std::string::npos) {
        EXPECT_TRUE(nlohmann::json::parse(c.text, nullptr, false).is_discarded())
            << "the parser alone refuses it";
    }
    EXPECT_FALSE(nlohmann::json::parse(mended, nullptr, false).is_discarded());
}

// A bad value becomes null and its neighbours stay, while a bad key gets U+FFFD so that its value
// survives. The overlong list has four items and keeps the first three; the "]" inside a string
// must not end it early, and the nested list is counted on its own. 1e400 overflows a double and
// is mended, but 1e-400 merely underflows and is left alone.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonRepairs,
    ::testing::Values(
        RepairCase{"NumberBeyondDouble", R"({"a": 1, "b": 1e400})", R"({"a": 1, "b": null})", "b",
                   "out of range"},
        RepairCase{"LongIntegerBeyondDouble", "[" + std::string(400, '9') + "]", "[null]", "[0]",
                   "out of range"},
        RepairCase{"LoneHighSurrogate", R"({"n": "\ud800"})", R"({"n": null})", "n", "lone surrogate"},
        RepairCase{"LoneLowSurrogate", R"({"n": "x\udc00"})", R"({"n": null})", "n", "lone surrogate"},
        RepairCase{"InvalidUtf8", "{\"n\": \"\xc3\x28\"}", R"({"n": null})", "n", "invalid UTF-8"},
        RepairCase{"Utf8EncodedSurrogate", "{\"n\": \"\xed\xa0\x80\"}", R"({"n": null})", "n",
                   "invalid UTF-8"},
        RepairCase{"OverlongUtf8", "{\"n\": \"\xc0\xaf\"}", R"({"n": null})", "n", "invalid UTF-8"},
        RepairCase{"RawControlCharacter", "{\"n\": \"a\x01\"}", R"({"n": null})", "n", "control character"},
        RepairCase{"BadEscape", R"({"n": "\x41"})", R"({"n": null})", "n", "bad escape"},
        RepairCase{"DeepPath", R"({"a": {"b": [0, {"c": 1e999}]}})", R"({"a": {"b": [0, {"c": null}]}})",
                   "a.b[1].c", "out of range"},
        RepairCase{"BadKeyBecomesReplacementCharacter", R"({"\ud800": 1})", R"({"\ufffd": 1})",
                   "\xef\xbf\xbd", "lone surrogate"},
        RepairCase{"ArrayPastItsLimit", R"({"l": [1, [2, 3], "]", {"x": [4]}]})",
                   R"({"l": [1, [2, 3], "]"]})", "l", "list longer than 3"},
        // Fine as they are.
        RepairCase{"SurrogatePair", R"({"n": "\ud83d\ude00"})", "", "", ""},
        RepairCase{"TinyNumber", R"({"n": 1e-400})", "", "", ""},
        RepairCase{"FourByteUtf8", "{\"n\": \"\xf0\x9f\x98\x80\"}", "", "", ""},
        RepairCase{"ArrayAtItsLimit", R"([1, 2, 3])", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cs
