#include <windows.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <exception>

#include "ai/tail_buffer.h"
#include "ai/tool_process.h"

namespace zpx::ai {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Qt's waits take whole milliseconds as int; a run never waits for less than one at a time.
int wait_ms(milliseconds left, milliseconds cap) {
  return static_cast<int>(std::clamp<milliseconds::rep>(std::min(left, cap).count(), 1, 1 << 30));
}

// Only the tool itself: what it started on its own is left to end by itself.
void kill_and_reap(QProcess& process) {
  process.kill();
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
  // Emptied as output arrives, inside the waits below, so QProcess never holds more than a
  // read. Declared first: the process may still report output while it is destroyed.
  TailBuffer out(settings.output_limit);
  TailBuffer err(settings.output_limit);
  // Created here, in the thread that waits on it, and without a parent.
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setCreateProcessArgumentsModifier(
      [](QProcess::CreateProcessArguments* create) { create->flags |= CREATE_NO_WINDOW; });
  QObject::connect(&process, &QProcess::readyReadStandardOutput,
                   [&] { out.append(process.readAllStandardOutput().toStdString()); });
  QObject::connect(&process, &QProcess::readyReadStandardError,
                   [&] { err.append(process.readAllStandardError().toStdString()); });

  ObservedRun observed(settings.observer, tool);
  process.start(QIODevice::ReadWrite);
  if (!process.waitForStarted(wait_ms(left(), settings.time_limit))) {
    if (process.state() != QProcess::NotRunning) kill_and_reap(process);
    return std::nullopt;
  }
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
  out.append(process.readAllStandardOutput().toStdString());
  err.append(process.readAllStandardError().toStdString());
  return ProcessOutput{out.take(), err.take()};
}

}  // namespace

std::optional<ProcessOutput> platform::run_tool(const std::string& program,
                                                const std::vector<std::string>& args,
                                                std::string_view input, std::string_view tool,
                                                const RunSettings& settings) {
  return run(program, args, input, tool, settings);
}

namespace platform {

// Not done on Windows: ending the tool with the program would need a job object around it.
EndsWithProgram::EndsWithProgram(long) : id_(0) {}
EndsWithProgram::~EndsWithProgram() = default;

// The tools' processes are not tracked here; a closing window leaves them to their time limit.
void end_running_tools() {}

std::string input_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace platform
}  // namespace zpx::ai
