// The QCoreApplication that QNetworkAccessManager needs (it spins without one).
#pragma once

#include <memory>
#include <mutex>

class QCoreApplication;

namespace zpx::update {

// Keeps an application for the scope: the caller's when one exists, else one made here on this
// thread and removed when the scope ends. Callers without an application take turns; scopes
// nest on one thread. Without an application, call from the thread that first used Qt (the
// main thread), as Qt wants its application there.
class CoreApplicationScope {
 public:
  CoreApplicationScope();
  ~CoreApplicationScope();
  CoreApplicationScope(const CoreApplicationScope&) = delete;
  CoreApplicationScope& operator=(const CoreApplicationScope&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  std::unique_ptr<QCoreApplication> own_;  // destroyed before the lock is released
};

}  // namespace zpx::update
