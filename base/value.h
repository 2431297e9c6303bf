// Tests and lookups on JSON values shared by every subsystem.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"

namespace zpx {

// True when the value is none of: null, false, zero, empty text, empty list, empty mapping.
bool is_set(const json& value);

// The member `key` of `object`, or nullptr when `object` is no mapping or lacks it.
const json* member(const json& object, std::string_view key);

// True when `object` has the member `key` and it is set.
bool member_set(const json& object, std::string_view key);

// The member as text, or `fallback` when it is absent. A present value that is not text is
// shown as JSON, null as empty text: the data is expected to hold text there.
std::string member_text(const json& object, std::string_view key, std::string_view fallback = "");

// A value shown as text: text as itself, null as empty text, anything else as compact JSON.
std::string display_text(const json& value);

// True when the value is the text `text`.
bool is_text(const json& value, std::string_view text);

}  // namespace zpx
