#include "update/core_application.h"

#include <QCoreApplication>

namespace zpx::update {
namespace {

std::recursive_mutex& application_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

CoreApplicationScope::CoreApplicationScope() : lock_(application_mutex()) {
  if (QCoreApplication::instance() != nullptr) {
    lock_.unlock();
    return;
  }
  // QCoreApplication keeps references to these for its whole life.
  static int argc = 1;
  static char name[] = "zpx-env";
  static char* argv[] = {name, nullptr};
  own_ = std::make_unique<QCoreApplication>(argc, argv);
}

CoreApplicationScope::~CoreApplicationScope() = default;

}  // namespace zpx::update
