// The manifest reader and the version values on any body a server could send: a manifest or
// nothing, and a version value for whatever it holds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/value.h"
#include "update/manifest_fetch.h"
#include "update/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::optional<zpx::json> manifest = zpx::update::manifest_from_body(body);
  if (!manifest) return 0;
  if (!manifest->is_object()) std::abort();
  const zpx::json* version = zpx::member(*manifest, "version");
  const zpx::json value = version == nullptr ? zpx::json() : *version;
  zpx::update::to_string(zpx::update::_ver_tuple(value));
  zpx::update::is_newer(value);
  return 0;
}
