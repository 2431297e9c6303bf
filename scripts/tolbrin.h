// The YAML module: a loadable library with a C interface, YAML text in, JSON text out.
#ifndef ZPX_TOLBRIN_H
#define ZPX_TOLBRIN_H

#include <stddef.h>

#if defined(_WIN32)
#define TOLBRIN_API __declspec(dllexport)
#else
#define TOLBRIN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Parses one YAML document of `length` bytes of UTF-8 and returns 0 with `*out` holding the
// document as JSON text (UTF-8, mapping order kept, a repeated key at its first place with its
// last value; plain scalars typed by the YAML 1.2 core schema, where .inf and .nan come out as
// Infinity and NaN). On malformed input returns non-zero with `*out` holding a message that
// begins "line N, column M: ". `*out` is always set and must be released with tolbrin_free.
TOLBRIN_API int load_yaml(const char* text, size_t length, char** out);

// Releases a text returned by load_yaml.
TOLBRIN_API void tolbrin_free(char* text);

#ifdef __cplusplus
}
#endif

#endif
