#include "ai/tool_process.h"

namespace zpx::ai {

ObservedRun::ObservedRun(WaitObserver* observer, std::string_view tool)
    : observer_(observer), tool_(tool) {
  if (observer_ != nullptr) observer_->begin(tool_);
}

ObservedRun::~ObservedRun() {
  if (observer_ != nullptr) observer_->end(tool_);
}

void ObservedRun::tick(std::chrono::milliseconds elapsed) const {
  if (observer_ != nullptr) observer_->tick(tool_, elapsed);
}

}  // namespace zpx::ai
