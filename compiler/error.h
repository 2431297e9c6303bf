// The one error type of the program: a message a user can act on, with its context.
#pragma once

#include <stdexcept>
#include <string>

namespace zpx {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zpx
