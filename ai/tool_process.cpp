#include "ai/tool_process.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <exception>

namespace zpx::ai {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// begin and end around one started run, end also when an error escapes.
class ObservedRun {
 public:
  ObservedRun(WaitObserver* observer, std::string_view tool) : observer_(observer), tool_(tool) {
    if (observer_ != nullptr) observer_->begin(tool_);
  }
  ~ObservedRun() {
    if (observer_ != nullptr) observer_->end(tool_);
  }
  ObservedRun(const ObservedRun&) = delete;
  ObservedRun& operator=(const ObservedRun&) = delete;

  void tick(milliseconds elapsed) const {
    if (observer_ != nullptr) observer_->tick(tool_, elapsed);
  }

 private:
  WaitObserver* observer_;
  std::string_view tool_;
};

// Qt's waits take whole milliseconds as int; a run never waits for less than one at a time.
int wait_ms(milliseconds left, milliseconds cap) {
  return static_cast<int>(std::clamp<milliseconds::rep>(std::min(left, cap).count(), 1, 1 << 30));
}

void kill_and_reap(QProcess& process) {
  platform::kill_tree(process);
  process.waitForFinished(10000);
}

std::optional<ProcessOutput> run(const std::string& program, const std::vector<std::string>& args,
                                 std::string_view input, std::string_view tool,
                                 const RunSettings& settings) {
  const Clock::time_point started = Clock::now();
  const Clock::time_point deadline = started + settings.time_limit;
  auto left = [&] { return std::chrono::duration_cast<milliseconds>(deadline - Clock::now()); };

  QStringList arguments;
  for (const std::string& arg : args) arguments << QString::fromStdString(arg);
  // Created here, in the thread that waits on it, and without a parent.
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  platform::prepare_child(process);

  ObservedRun observed(settings.observer, tool);
  process.start(QIODevice::ReadWrite);
  if (!process.waitForStarted(wait_ms(left(), settings.time_limit))) {
    if (process.state() != QProcess::NotRunning) kill_and_reap(process);
    return std::nullopt;
  }
  const platform::EndsWithProgram ends_with_program(process);
  // Buffered by QProcess and fed to the pipe while we wait, as the child reads it. A child that
  // never reads only makes the write fail: Qt writes with SIGPIPE ignored (and the child gets
  // the default back, see prepare_child).
  const std::string bytes = platform::input_bytes(input);
  process.write(bytes.data(), static_cast<qint64>(bytes.size()));
  process.closeWriteChannel();

  const milliseconds tick = std::max(settings.tick, milliseconds(1));
  while (process.state() != QProcess::NotRunning) {
    if (left() <= milliseconds(0)) {
      kill_and_reap(process);
      return std::nullopt;
    }
    if (process.waitForFinished(wait_ms(left(), tick))) break;
    observed.tick(std::chrono::duration_cast<milliseconds>(Clock::now() - started));
  }
  return ProcessOutput{process.readAllStandardOutput().toStdString(),
                       process.readAllStandardError().toStdString()};
}

}  // namespace

std::optional<ProcessOutput> run_process(const std::string& program,
                                         const std::vector<std::string>& args,
                                         std::string_view input, std::string_view tool,
                                         const RunSettings& settings) {
  try {
    return run(program, args, input, tool, settings);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace zpx::ai
