#include <windows.h>

#include "app/default_lang.h"

namespace zpx::app {

// The user's locale as a BCP 47 name such as "ko-KR"; it changes no state of the process.
std::optional<std::string> system_locale_name() {
  wchar_t wide[LOCALE_NAME_MAX_LENGTH];
  const int wide_length = GetUserDefaultLocaleName(wide, LOCALE_NAME_MAX_LENGTH);
  // The length counts the terminating null: 1 is an empty name, 0 a failure.
  if (wide_length <= 1) return std::nullopt;
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide, wide_length - 1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string name(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, wide_length - 1, name.data(), length, nullptr, nullptr);
  return name;
}

}  // namespace zpx::app
