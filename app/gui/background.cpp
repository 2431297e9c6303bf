#include "app/gui/background.h"

#include <atomic>

#include <QCoreApplication>
#include <QMetaObject>

#include "app/gui/guarded.h"
#include "app/gui/main_window.h"

namespace zpx::gui {
namespace {

std::atomic<int> g_running{0};

}  // namespace

BackgroundWork::BackgroundWork() { ++g_running; }
BackgroundWork::~BackgroundWork() { --g_running; }

int running_background_work() { return g_running.load(); }

void post_to_window(const QPointer<MainWindow>& window, std::function<void(MainWindow&)> task) {
  // The application object outlives every window, so it can take the call; the guard is read
  // only on the event-loop thread.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [window, task = std::move(task)] {
        if (window) run_guarded([&] { task(*window); });
      },
      Qt::QueuedConnection);
}

}  // namespace zpx::gui
