#include <clocale>
#include <string_view>

#include "app/default_lang.h"

namespace zpx::app {
namespace {

// The C and POSIX locales, with or without a codeset, name no language.
bool names_no_language(std::string_view name) {
  for (const std::string_view bare : {"C", "POSIX"}) {
    if (name == bare || (name.starts_with(bare) && name.substr(bare.size()).starts_with("."))) {
      return true;
    }
  }
  return false;
}

}  // namespace

// On POSIX the user's default locale is what the environment selects (LC_ALL, then LC_CTYPE,
// then LANG), so the system's own resolution is asked for: setlocale with "" answers only for
// a locale that is installed, and nothing otherwise. LC_CTYPE alone is switched, and switched
// back at once; call this before other threads depend on the C locale.
std::optional<std::string> system_locale_name() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  std::optional<std::string> name;
  if (const char* answer = std::setlocale(LC_CTYPE, ""); answer != nullptr) name = answer;
  std::setlocale(LC_CTYPE, previous.c_str());
  if (name && names_no_language(*name)) return std::nullopt;
  return name;
}

}  // namespace zpx::app
