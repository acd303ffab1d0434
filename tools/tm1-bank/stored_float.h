// A stored float written as text so that reading it back gives the same 32 bits: a finite value
// in the fewest significant digits that give it ("0.5", "-0", "1.5e-07"), "inf" and "-inf", and
// a not-a-number as "nan" (the usual quiet one) or "nan(0xBITS)" with its eight hex digits. A
// host may hand the plug-in any of these, so a bank may hold them.
#pragma once

#include <string>

namespace banktext {

std::string storedFloatText(float value);
// Reads what storedFloatText writes (a finite number may be written in any decimal form,
// e.g. "1", "+0.25", "2e-3"). False for any other text.
bool parseStoredFloat(const std::string& text, float& value);

}  // namespace banktext
