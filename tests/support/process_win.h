// The pieces of a Windows process start that tests share: wide text, a command line that the
// C runtime reads back as given, and an environment block.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace zpx::testing {

// UTF-8 to UTF-16.
std::wstring wide(const std::string& utf8);

// One argument as the C runtime's parser reads it back: quotes around, a quote escaped, and
// the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& arg);

// The test's own environment with `env` on top (a value set, nothing removed), as the block
// that CreateProcessW takes with CREATE_UNICODE_ENVIRONMENT.
std::wstring environment_block(const std::map<std::string, std::optional<std::string>>& env);

}  // namespace zpx::testing
