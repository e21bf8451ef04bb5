// The difficulty curve of a validated pack, as a table and as a picture for review.
#pragma once
#include <filesystem>
#include <string>

#include "Validator.h"

namespace cs::levels {

// Mean optimal swipes of regular levels first..last (1-based), over valid records only.
double meanOptimal(const ValidationReport& rep, int first, int last);

std::string statsText(const ValidationReport& rep);

// Optimal moves (blue) and vehicle count (orange) per record; boss levels marked red, the
// challenge levels after the gap on the right. Throws when the file cannot be written.
void writePlot(const ValidationReport& rep, const std::filesystem::path& png);

}  // namespace cs::levels
