// What the window's background threads (the analysis, the update check and download) share
// with the event loop: a count of those running, and posting a task to the window.
#pragma once

#include <functional>

#include <QPointer>

namespace zpx::gui {

class MainWindow;

// Counts the background threads that have not ended, so that closing the window knows whether
// it may return or must end the process around them.
class BackgroundWork {
 public:
  BackgroundWork();
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;
};

int running_background_work();

// Posts `task` to the event loop; it runs there, in posting order, while the window exists.
void post_to_window(const QPointer<MainWindow>& window, std::function<void(MainWindow&)> task);

}  // namespace zpx::gui
