#include "compiler/overlay.h"

#include <system_error>

#include "compiler/project_data.h"
#include "compiler/resource_base.h"
#include "compiler/text_file.h"
#include "compiler/value.h"
#include "compiler/yaml_module.h"

namespace zpx::compiler {

const json& EnglishOverlay::rules() const {
  std::call_once(once_, [this] {
    rules_ = json::object();
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    try {
      const json document = load_yaml(read_text_file(file_, OVERLAY_FILE), OVERLAY_FILE);
      const json* rules = member(document, "rules");
      if (rules != nullptr && is_set(*rules)) rules_ = *rules;
    } catch (const std::exception&) {
      // A faulty overlay means English documents fall back to the Korean texts.
    }
  });
  return rules_;
}

const json& _rules_i18n() {
  static const EnglishOverlay overlay(resource_base().dir / OVERLAY_FILE);
  return overlay.rules();
}

}  // namespace zpx::compiler
