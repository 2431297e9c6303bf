#include "app/gui/guarded.h"

#include <exception>
#include <iostream>

namespace zpx::gui {

void run_guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    std::cerr << "zpx-env: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "zpx-env: an unknown error ended an action" << std::endl;
  }
}

std::function<void()> guarded(std::function<void()> action) {
  return [action = std::move(action)] { run_guarded(action); };
}

}  // namespace zpx::gui
