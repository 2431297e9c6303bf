// The one error type of the program: a message a user can act on, with its context.
#pragma once

#include <stdexcept>
#include <string>

#include "base/call_chain.h"

namespace zpx {

class Error : public std::runtime_error {
 public:
  // Takes the call chain of the place that raises it, for the window's crash report.
  explicit Error(const std::string& message)
      : std::runtime_error(message), chain_(CallChain::here()) {}

  const CallChain& call_chain() const { return chain_; }

 private:
  CallChain chain_;
};

}  // namespace zpx
