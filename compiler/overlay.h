// The English overlay of the rule texts, read at most once and then kept.
#pragma once

#include <filesystem>
#include <mutex>

#include "compiler/json.h"

namespace zpx::compiler {

class EnglishOverlay {
 public:
  explicit EnglishOverlay(std::filesystem::path file) : file_(std::move(file)) {}

  // The overlay's `rules` value: made at the first call, the same ever after, even when the
  // file changes or disappears. Absent or faulty means an empty mapping; never fails. Safe to
  // call from several threads at once.
  const json& rules() const;

 private:
  std::filesystem::path file_;
  mutable std::once_flag once_;
  mutable json rules_;
};

// The program's own overlay, under the resource base.
const json& _rules_i18n();

}  // namespace zpx::compiler
