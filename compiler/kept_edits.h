// What a user wrote into the documents and a regeneration keeps: their own members of the
// permission settings, and their notes in the rules document between keep markers.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/json.h"

namespace zpx::compiler {

// A line that is one of these (white space around it aside) opens or closes a kept block.
inline constexpr std::string_view KEEP_OPEN = "<!-- zpx:keep -->";
inline constexpr std::string_view KEEP_CLOSE = "<!-- /zpx:keep -->";

// True when the shipped catalogue of permission atoms holds the deny entry, for any platform.
using ShippedDeny = std::function<bool(const json& entry)>;

// A document's new text and, when something of the old could not be kept, why.
struct KeptText {
  std::string text;
  std::optional<std::string> note;
};

// The permission settings that replace `current`: the members of `generated` in, every other
// member of `current` kept in its place, and permissions.deny holding the generated entries in
// their order, then those of `current` that `shipped` does not know, in theirs (a deny list left
// empty goes, and a permissions object that held nothing else with it). `generated` itself,
// byte for byte, when that is the outcome. When `current` is not JSON or no object, `generated`
// with a note; `shipped` is asked only about entries that `generated` lacks.
KeptText kept_settings(std::string_view current, std::string_view generated,
                       const ShippedDeny& shipped);

// The rules document `generated` followed by every block of `current` from a line KEEP_OPEN to
// the next line KEEP_CLOSE, markers included, in order, each after an empty line. An opening
// marker without a closing one keeps nothing after it, with a note naming its line.
KeptText kept_notes(std::string_view current, std::string_view generated);

// The value of every deny atom in the catalogue under `base`, whatever its scope and traits.
// Fails with zpx::Error naming the file when it cannot be read.
std::vector<json> shipped_denies(const std::filesystem::path& base);

}  // namespace zpx::compiler
