// One YAML document to JSON text, on libyaml's event parser.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zpx::tolbrin {

// Malformed or unsupported YAML; what() begins "line N, column M: ".
class YamlError : public std::runtime_error {
 public:
  explicit YamlError(const std::string& message) : std::runtime_error(message) {}
};

// Returns the document in `text` (UTF-8, a leading byte-order mark allowed) as JSON text, or "null"
// when the text holds no document. Throws YamlError for text that libyaml rejects, an alias, a tag
// other than !!str, !!map, !!seq and !, a key that is not a scalar, nesting deeper than 512
// levels or a second document; throws std::bad_alloc when memory runs out.
std::string yaml_to_json(std::string_view text);

}  // namespace zpx::tolbrin
