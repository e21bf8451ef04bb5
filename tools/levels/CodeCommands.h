// The level tool's board-code and daily-board commands: a record's code, a code's record with its
// optimum, and the record of a date's daily board.
#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>

namespace cs::levels {

// Record 1..320 of the pack (301..320 the challenge levels), or the board in `file`: one level
// record, a one-record pack, or an editor board file. Prints the code; 0, or 1 with the reason.
int codeEncodeCommand(const std::filesystem::path& pack, int record, const std::filesystem::path& file,
                      std::ostream& out, std::ostream& err);
// Prints the board as a one-record pack and its optimum; `outFile` also gets the record. A refused
// code prints which refusal it is and exits 2.
int codeDecodeCommand(const std::filesystem::path& templates, const std::string& code,
                      const std::filesystem::path& outFile, std::ostream& out, std::ostream& err);
// The record, optimum and code of a date's board; 2 for a date that is not a real day.
int dailyCommand(const std::filesystem::path& templates, const std::string& date, std::ostream& out,
                 std::ostream& err);

}  // namespace cs::levels
