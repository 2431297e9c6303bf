#include "compiler/coverage_facts.h"

#include <algorithm>

#include "base/value.h"

namespace zpx::compiler {

json emphasis_of(const json& answer) {
  return member_set(answer, "emphasis") ? *member(answer, "emphasis") : json::array();
}

std::size_t gap_count(const json& coverage) {
  if (!coverage.is_array()) return 0;
  return static_cast<std::size_t>(
      std::count_if(coverage.begin(), coverage.end(), [](const json& item) {
        return item.is_object() && is_text(item.value("verdict", json()), "gap");
      }));
}

}  // namespace zpx::compiler
