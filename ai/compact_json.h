// JSON on one line as the headless run prints an inferred profile.
#pragma once

#include <string>

#include "base/json.h"

namespace zpx::ai {

// Members in the object's order; ", " between members and elements, ": " after a name; texts
// with \" \\ \n \r \t \b \f and \u00xx for the other C0 controls, DEL and the C1 controls
// (\u007f to \u009f: valid JSON, and never raw on a terminal), everything else (non-ASCII
// included) unchanged; integers in plain decimal. A finite float is written in the
// shortest form that reads back to the same double, always with a fraction or an exponent
// (0.5, 3.0, 1e+16); the non-finite ones as NaN, Infinity and -Infinity, the bare words that
// the program's reader accepts.
std::string compact_json(const json& value);

}  // namespace zpx::ai
