#include "app/default_lang.h"

#include <cstdlib>

namespace zpx::app {
namespace {

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool non_empty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::string default_lang_from(
    const std::optional<std::string>& locale_name,
    const std::function<std::optional<std::string>(const char*)>& getenv) {
  std::string candidate;
  if (non_empty(locale_name)) {
    candidate = *locale_name;
  } else if (auto lang = getenv("LANG"); non_empty(lang)) {
    candidate = *lang;
  } else if (auto all = getenv("LC_ALL"); non_empty(all)) {
    candidate = *all;
  }
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  const bool korean =
      candidate.size() >= 2 && lower(candidate[0]) == 'k' && lower(candidate[1]) == 'o';
  return korean ? "ko" : "en";
}

std::string _default_lang() { return default_lang_from(system_locale_name(), environment_value); }

}  // namespace zpx::app
