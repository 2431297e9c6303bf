// The default output language ("ko" or "en"), from the operating system's locale.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zpx::app {

// default_lang_from the system's locale name and the process environment.
std::string _default_lang();

// "ko" when the candidate, lower-cased, begins with "ko", else "en". The candidate is the
// locale name when it is non-empty, else LANG when set and non-empty, else LC_ALL likewise.
std::string default_lang_from(const std::optional<std::string>& locale_name,
                              const std::function<std::optional<std::string>(const char*)>& getenv);

// The operating system's name for the user's default locale; nothing when the query fails or
// names no language. Leaves the process's own locale as it was.
std::optional<std::string> system_locale_name();

}  // namespace zpx::app
