#include "app/gui/agent_choice.h"

#include <QSettings>
#include <QString>

namespace zpx::gui {
namespace {

// The same ids as --for takes, comma-separated.
constexpr const char* KEY = "also_write_for";

QSettings user_settings() { return QSettings(QStringLiteral("ZPX"), QStringLiteral("zpx-env")); }

}  // namespace

std::vector<compiler::Agent> remembered_agents() {
  const std::string ids = user_settings().value(KEY).toString().toStdString();
  if (ids.empty()) return {};
  const compiler::AgentList list = compiler::agents_from(ids);
  return list.unknown ? std::vector<compiler::Agent>{} : list.agents;
}

void remember_agents(const std::vector<compiler::Agent>& agents) {
  QSettings settings = user_settings();
  settings.setValue(KEY, QString::fromStdString(compiler::agent_ids(agents)));
  settings.sync();
}

}  // namespace zpx::gui
