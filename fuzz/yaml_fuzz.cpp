// The YAML module on arbitrary bytes: an answer or a message, never a crash or a leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scripts/tolbrin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char* out = nullptr;
  const int status = load_yaml(reinterpret_cast<const char*>(data), size, &out);
  if (out == nullptr) std::abort();
  if (status != 0 && std::strncmp(out, "line ", 5) != 0) std::abort();
  tolbrin_free(out);
  return 0;
}
