#include "ai/tool_lookup.h"

#include <QStandardPaths>
#include <QString>

namespace zpx::ai {

const ToolRow* tool_row(std::string_view tool) {
  for (const ToolRow& row : AI_ARGS) {
    if (row.tool == tool) return &row;
  }
  return nullptr;
}

std::optional<std::string> find_tool(std::string_view tool) {
  const QString found = QStandardPaths::findExecutable(
      QString::fromUtf8(tool.data(), static_cast<qsizetype>(tool.size())));
  if (found.isEmpty()) return std::nullopt;
  return found.toStdString();
}

std::string ai_available() {
  for (const ToolRow& row : AI_ARGS) {
    if (find_tool(row.tool)) return std::string(row.tool);
  }
  return {};
}

bool codex_available() { return !ai_available().empty(); }

}  // namespace zpx::ai
