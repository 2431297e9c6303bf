#include "app/gui/window_size.h"

#include <algorithm>

namespace zpx::gui {

int default_height(int base, int needed, int room) {
  return std::max(base, std::min(needed, room));
}

int grown_height(int current, int extra, int room) {
  return std::max(current, std::min(current + std::max(extra, 0), room));
}

}  // namespace zpx::gui
