// Telling, without building a value, whether a text is one JSON object that the program's
// reader (compiler/json_reader.h) accepts.
#pragma once

#include <string_view>

namespace zpx::ai {

// True exactly when parse_json(text) gives an object: the same grammar (standard JSON, the bare
// words NaN, Infinity and -Infinity, no raw control characters in strings, no white space but
// space, tab, LF and CR) and the same depth limit, kMaxJsonDepth. It allocates nothing and
// throws nothing, so that _last_json can pass over the many spans of a long answer that are no
// JSON at the cost of one look at their bytes; only the span that wins is read.
bool reads_as_json_object(std::string_view text);

}  // namespace zpx::ai
