// What the analysis thread shares with the event loop: a count of running analyses, and
// posting a task to the window.
#pragma once

#include <functional>

#include <QPointer>

namespace zpx::gui {

class MainWindow;

// Counts the analysis threads that have not ended, so that closing the window knows whether
// it may return or must end the process around them.
class AnalysisRunning {
 public:
  AnalysisRunning();
  ~AnalysisRunning();
  AnalysisRunning(const AnalysisRunning&) = delete;
  AnalysisRunning& operator=(const AnalysisRunning&) = delete;
};

int running_analyses();

// Posts `task` to the event loop; it runs there, in posting order, while the window exists.
void post_to_window(const QPointer<MainWindow>& window, std::function<void(MainWindow&)> task);

}  // namespace zpx::gui
