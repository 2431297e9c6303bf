#include "base/call_chain.h"

#include <sstream>

#if defined(ZPX_STACKTRACE_BACKTRACE)
#define BOOST_STACKTRACE_USE_BACKTRACE
#endif
#include <boost/stacktrace.hpp>

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <cstdio>
#endif

namespace zpx {

#ifdef _WIN32
namespace {

// MinGW's Boost.Stacktrace names no function, only the address and the module's full path, and
// addresses move with each start: each frame as its module's file name and the offset into it
// instead ("zpx-env-qt.dll+0x1a2b"), which stays the same from run to run and which the
// module's map, or an unstripped build of the same sources, turns into a function.
std::string frame_text(const void* address) {
  char text[64];
  MEMORY_BASIC_INFORMATION region{};
  wchar_t path[MAX_PATH];
  if (VirtualQuery(address, &region, sizeof region) != 0 && region.AllocationBase != nullptr) {
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(region.AllocationBase), path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      const wchar_t* name = path + n;
      while (name > path && name[-1] != L'\\' && name[-1] != L'/') --name;
      char utf8[MAX_PATH * 3];
      if (WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr) > 0) {
        const auto offset = static_cast<unsigned long long>(
            static_cast<const char*>(address) - static_cast<const char*>(region.AllocationBase));
        std::snprintf(text, sizeof text, "+0x%llx", offset);
        return utf8 + std::string(text);
      }
    }
  }
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
  return text;
}

}  // namespace
#endif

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
#ifdef _WIN32
    // The layout of Boost's own text: the frame's number right-aligned in two places.
    std::size_t i = 0;
    for (const boost::stacktrace::frame& frame : frames_->trace) {
      out << (i < 10 ? " " : "") << i << "# " << frame_text(frame.address()) << '\n';
      ++i;
    }
#else
    out << frames_->trace;
#endif
    return out.str();
  } catch (...) {
    return {};
  }
}

}  // namespace zpx
