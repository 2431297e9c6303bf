#include "compiler/overlay.h"


#include "base/text_file.h"
#include "base/value.h"
#include "compiler/json_twin.h"
#include "compiler/project_data.h"

namespace zpx::compiler {
namespace {

// Moved out of the document: a copy would build every text of the overlay a second time.
json set_member_or_empty(json& document, std::string_view key) {
  if (!document.is_object()) return json::object();
  const auto it = document.find(key);
  return it != document.end() && is_set(*it) ? std::move(*it) : json::object();
}

}  // namespace

const EnglishOverlay::Mappings& EnglishOverlay::mappings() const {
  std::call_once(once_, [this] {
    if (yaml_ == nullptr) return;
    // A missing file fails its read, and counts as no overlay as a faulty one does.
    try {
      json document =
          read_yaml_data(*yaml_, read_file_bytes(file_, OVERLAY_FILE), base_, OVERLAY_FILE);
      // All or nothing: a file that fails half-way read counts as no overlay at all.
      Mappings read{set_member_or_empty(document, "rules"), set_member_or_empty(document, "roles"),
                    set_member_or_empty(document, "skills")};
      mappings_ = std::move(read);
    } catch (const std::exception&) {
      // A faulty overlay means English documents fall back to the Korean texts.
    }
  });
  return mappings_;
}

const json& EnglishOverlay::rules() const { return mappings().rules; }
const json& EnglishOverlay::roles() const { return mappings().roles; }
const json& EnglishOverlay::skills() const { return mappings().skills; }

}  // namespace zpx::compiler
