// The chain of calls that led to a point of the program, for crash reports.
#pragma once

#include <memory>
#include <string>

namespace zpx {

// The frames of a call chain, taken cheaply; names and lines are looked up only when written.
class CallChain {
 public:
  // The chain of the caller, without this function's own frame.
  static CallChain here();

  // One frame per line, innermost first; empty when nothing was taken.
  std::string text() const;

 private:
  struct Frames;
  std::shared_ptr<const Frames> frames_;
};

}  // namespace zpx
