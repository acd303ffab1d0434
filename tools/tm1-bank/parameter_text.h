// The eight parameters of a program written by what they mean to a musician (a pattern letter,
// dry and wet shares, a swing percentage, a unit, a snap mode, levels in dB, the transport
// switch), as the plug-in displays them, and turned back into the stored values 0..1.
#pragma once

#include <string>

namespace banktext {

// The parameter's name as the plug-in shows it ("Pattern", "SwingAmt", ...); "Dry/Wet" for 1.
const char* parameterName(int index);
// The index of a parameter name, compared without regard to case ("Dry/Wet 1" is also taken);
// -1 for an unknown name.
int parameterIndex(const std::string& name);

// Parses the text of parameter index into its stored value. "raw V" gives any stored value V as
// it is (stored_float.h: also beyond 0..1, infinite or not a number, as hosts may hand them).
// False with error set to a one-line reason.
bool parseParameter(int index, const std::string& text, float& value, std::string& error);
// The text that parseParameter turns back into exactly value: the meaning, written with the
// fewest decimals that give the same float, or "raw V" for a value no meaning gives.
std::string formatParameter(int index, float value);

}  // namespace banktext
