// The C boundary of the YAML module: no exception crosses it and every result is malloc'd text.
#include "tolbrin.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "yaml_to_json.h"

namespace {

// Handed out when not even the message fits in memory; tolbrin_free knows not to release it.
char out_of_memory_text[] = "line 1, column 1: out of memory";

char* copy_out(std::string_view text) noexcept {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return out_of_memory_text;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

int convert(std::string_view text, char** out) noexcept {
  try {
    *out = copy_out(zpx::tolbrin::yaml_to_json(text));
    return *out == out_of_memory_text ? 1 : 0;
  } catch (const zpx::tolbrin::YamlError& error) {
    *out = copy_out(error.what());
  } catch (const std::bad_alloc&) {
    *out = out_of_memory_text;
  } catch (...) {
    *out = copy_out("line 1, column 1: internal error in the YAML module");
  }
  return 1;
}

}  // namespace

extern "C" {

TOLBRIN_API int load_yaml(const char* text, size_t length, char** out) {
  if (out == nullptr) return 1;
  if (text == nullptr) {
    if (length != 0) {
      *out = copy_out("line 1, column 1: no text was given");
      return 1;
    }
    text = "";
  }
  return convert(std::string_view(text, length), out);
}

TOLBRIN_API void tolbrin_free(char* text) {
  if (text != out_of_memory_text) std::free(text);
}

}  // extern "C"
