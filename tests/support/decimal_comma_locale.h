// A locale whose decimal point is a comma, for tests of text that must not depend on the
// process's locale: the system's German one where it is installed, else one that localedef
// builds once into the temporary folder (named to the C library by LOCPATH).
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace zpx::testing {

inline constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";

namespace detail {

inline bool decimal_comma_usable() {
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  const bool usable = std::setlocale(LC_NUMERIC, kDecimalCommaLocale) != nullptr &&
                      std::string(std::localeconv()->decimal_point) == ",";
  std::setlocale(LC_NUMERIC, previous.c_str());
  return usable;
}

inline bool build_decimal_comma_locale() {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "zpx-test-locales";
  const fs::path built = folder / kDecimalCommaLocale;
  std::error_code ec;
  if (!fs::exists(built / "LC_NUMERIC", ec)) {
    // Built beside and renamed into place, so tests that run at once never see half of it.
    const fs::path partial =
        folder / (std::string(kDecimalCommaLocale) + ".partial-" + std::to_string(::getpid()));
    fs::create_directories(folder, ec);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + partial.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !fs::exists(partial / "LC_NUMERIC", ec)) {
      return false;
    }
    fs::rename(partial, built, ec);
    fs::remove_all(partial, ec);
  }
  ::setenv("LOCPATH", folder.c_str(), 1);
  return true;
}

}  // namespace detail

// The name of a decimal-comma locale that setlocale accepts from now on, or nothing when none
// could be had (localedef or its German source missing: Debian's "locales" package).
inline std::optional<std::string> decimal_comma_locale() {
  static const bool ready =
      detail::decimal_comma_usable() ||
      (detail::build_decimal_comma_locale() && detail::decimal_comma_usable());
  if (!ready) return std::nullopt;
  return std::string(kDecimalCommaLocale);
}

}  // namespace zpx::testing
