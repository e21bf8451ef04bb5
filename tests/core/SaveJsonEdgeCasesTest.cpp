// The save file as any JSON text, valid or not, the way parser conformance suites probe parsers:
// the game always starts with a usable record, keeps every unreadable or repaired file aside byte
// for byte, and leaves a save file that matches its own hash. Under the sanitizer build no case may report.
#include <gtest/gtest.h>

#include <string>

#include "core/SaveTestSupport.h"

namespace cs::savetest {
namespace {

struct EdgeCase {
    const char* name;
    std::string text;
    // A copy of the original bytes is kept: moved aside when the text is no JSON object (a fresh
    // record is written), copied when a member had to be repaired.
    bool keptAside;
};

std::string nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

class SaveJsonEdgeCases : public SaveLoadTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SaveJsonEdgeCases, StartsWithAUsableRecordAndAConsistentFile) {
    const EdgeCase& c = GetParam();
    writeFile(savePath(), c.text);
    GSF_SaveLoad::LoadProgress();

    const auto aside = keptAside();
    ASSERT_EQ(aside.size(), c.keptAside ? 1u : 0u);
    if (c.keptAside) {
        EXPECT_EQ(readFile(aside[0]), c.text) << "the kept file is not the original bytes";
    }
    ASSERT_TRUE(SaveData::Instance);
    expectConsistentFile(saveText());

    // The next start accepts that file untouched.
    restart();
    log_.clear();
    GSF_SaveLoad::LoadProgress();
    EXPECT_EQ(log_.count(LogType::Warning) + log_.count(LogType::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SaveJsonEdgeCases,
    ::testing::Values(
        // Valid JSON objects, odd but fine: read member by member; one that cannot be used costs
        // only itself.
        EdgeCase{"EmptyObject", "{}", false},
        EdgeCase{"WhitespaceEverywhere", " \t\r\n{ \"Coins\" \n:\t7 } \n", false},
        EdgeCase{"DuplicateMembers", R"({"Coins": 1, "Coins": 2})", false},
        EdgeCase{"EmptyKey", R"({"": 1, "Coins": 3})", false},
        EdgeCase{"UnicodeEscapesInName", R"({"playerName": "\u00e9\u4e2d\ud83d\ude00\u0000x"})", false},
        EdgeCase{"EscapedSlashAndControls", R"({"playerName": "a\/b\"c\\d\b\f\n\r\t"})", false},
        EdgeCase{"ExponentsAndFractions", R"({"Coins": 1E2, "Score": -0.0e-5, "Cash": 123.456e1})", true},
        EdgeCase{"IntegerBeyondInt32", R"({"Coins": 4294967296, "Score": -2147483649})", true},
        EdgeCase{"IntegerBeyondInt64", R"({"Coins": 123456789012345678901234567890})", true},
        EdgeCase{"WrongTypes",
                 R"({"Coins": "12", "usevibration": 0, "vehiclesPack": {}, "rewardedInfo": []})", true},
        EdgeCase{"ListsOfJunk",
                 R"({"vehiclesPack": [1, "x", null, {"Price": 1.5, "Locked": "no"}], "trailsPack": [[[]]]})",
                 true},
        EdgeCase{"DeepButFineNesting", "{\"extra\": " + nested(400) + "}", false},
        EdgeCase{"NullMembers", R"({"playerName": null, "ParkingLevel": null, "hashOfSaveData": null})",
                 true},
        // Not JSON, or not an object: kept aside. A value only the parser would refuse (1e999, a
        // lone surrogate, a bad escape) costs its member instead, and a copy is kept all the same.
        EdgeCase{"TrailingComma", R"({"Coins": 1,})", true},
        EdgeCase{"SingleQuotes", R"({'Coins': 1})", true}, EdgeCase{"UnquotedKey", R"({Coins: 1})", true},
        EdgeCase{"Unclosed", R"({"Coins": 1)", true},
        EdgeCase{"UnclosedString", R"({"playerName": "abc})", true},
        EdgeCase{"LeadingZero", R"({"Coins": 012})", true},
        EdgeCase{"NaNAndInfinity", R"({"Coins": NaN, "Score": Infinity})", true},
        EdgeCase{"HugeExponent", R"({"Coins": 1e999})", true}, EdgeCase{"LoneMinus", R"({"Coins": -})", true},
        EdgeCase{"RawControlCharacterInString", std::string("{\"playerName\": \"a\x01b\"}"), true},
        EdgeCase{"InvalidUtf8InString", std::string("{\"playerName\": \"\xc3\x28\xff\"}"), true},
        EdgeCase{"LoneSurrogateEscape", R"({"playerName": "\ud800"})", true},
        EdgeCase{"BadEscape", R"({"playerName": "\x41"})", true},
        EdgeCase{"CommentInside", "{\"Coins\": 1 /* more */}", true},
        EdgeCase{"Utf8ByteOrderMarkThenObject", "\xef\xbb\xbf{\"Coins\": 4}", false},
        EdgeCase{"Utf16ByteOrderMark", std::string("\xff\xfe{\0\"\0}\0", 8), true},
        EdgeCase{"TwoObjects", R"({"Coins": 1}{"Coins": 2})", true},
        EdgeCase{"TopLevelString", R"("SavedGame")", true}, EdgeCase{"TopLevelNumber", "42", true},
        EdgeCase{"TopLevelNull", "null", true}, EdgeCase{"OnlyWhitespace", " \n\t ", true},
        EdgeCase{"NulBytes", std::string("\0\0\0\0", 4), true},
        EdgeCase{"VeryDeepArray", nested(100000), true},
        EdgeCase{"VeryDeepObjectNesting", std::string(50000, '{'), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cs::savetest
