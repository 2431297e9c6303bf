// The colours of the banner's band, from the accent to the second accent: little red, much
// green and blue. What the window tests and benchmarks look for to tell that the window drew.
#pragma once

#include <cstdint>

namespace zpx::testing {

// `rgb` as 0xRRGGBB.
inline bool is_band_colour(std::uint32_t rgb) {
  return ((rgb >> 16) & 0xff) < 0x70 && ((rgb >> 8) & 0xff) > 0xa0 && (rgb & 0xff) > 0xa0;
}

}  // namespace zpx::testing
