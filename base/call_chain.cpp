#include "base/call_chain.h"

#include <sstream>

#if defined(ZPX_STACKTRACE_BACKTRACE)
#define BOOST_STACKTRACE_USE_BACKTRACE
#endif
#include <boost/stacktrace.hpp>

namespace zpx {

struct CallChain::Frames {
  boost::stacktrace::stacktrace trace;
};

CallChain CallChain::here() {
  CallChain chain;
  try {
    // Skips this frame; the caller's is the first.
    chain.frames_ = std::make_shared<const Frames>(Frames{boost::stacktrace::stacktrace(1, 128)});
  } catch (...) {
    // A report without its chain is still a report.
  }
  return chain;
}

std::string CallChain::text() const {
  if (!frames_) return {};
  try {
    std::ostringstream out;
    out << frames_->trace;
    return out.str();
  } catch (...) {
    return {};
  }
}

}  // namespace zpx
