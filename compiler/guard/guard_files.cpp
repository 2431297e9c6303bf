#include "compiler/guard/guard_files.h"

#include <algorithm>

#include "base/json_reader.h"
#include "base/text_file.h"
#include "base/value.h"
#include "compiler/agents/instructions.h"
#include "compiler/guard/guard_hook.h"
#include "compiler/language.h"

namespace zpx::compiler {
namespace {

constexpr std::string_view GUARD_MARK = "zpx-guard.mjs";

// Claude Code starts hook commands with the shell (Git Bash on Windows) in the project's
// folder, and names that folder in CLAUDE_PROJECT_DIR; the other agents start them in the
// project's folder too (Cursor: a project's hooks run from the project root, a user's from
// ~/.cursor), so the script is named from there.
constexpr std::string_view CLAUDE_COMMAND =
    "node \"$CLAUDE_PROJECT_DIR/.claude/hooks/zpx-guard.mjs\" claude";
constexpr std::string_view CLAUDE_TOOLS =
    "Bash|Read|Grep|Glob|LS|Edit|MultiEdit|Write|NotebookEdit|NotebookRead";

std::string command_for(std::string_view agent) {
  return "node " + std::string(GUARD_HOOK) + " " + std::string(agent);
}

std::string dumped(const json& document) {
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

json claude_hooks() {
  json hook = json::object();
  hook["type"] = "command";
  hook["command"] = CLAUDE_COMMAND;
  json group = json::object();
  group["matcher"] = CLAUDE_TOOLS;
  group["hooks"] = json::array({hook});
  json hooks = json::object();
  hooks["PreToolUse"] = json::array({group});
  return hooks;
}

std::string codex_hooks() {
  json hook = json::object();
  hook["type"] = "command";
  hook["command"] = command_for("codex");
  hook["timeout"] = 30;
  json group = json::object();
  group["hooks"] = json::array({hook});
  json document = json::object();
  document["hooks"]["PreToolUse"] = json::array({group});
  return dumped(document);
}

// Gemini CLI's tools that run a command or read, search or write a file; it starts hook
// commands in the project's folder and blocks the tool on exit status 2.
constexpr std::string_view GEMINI_TOOLS =
    "run_shell_command|read_file|read_many_files|glob|grep_search|search_file_content|"
    "list_directory|write_file|replace";

std::string cursor_hooks() {
  json entry = json::object();
  entry["command"] = command_for("cursor");
  json document = json::object();
  document["version"] = 1;
  for (const char* event : {"beforeShellExecution", "beforeReadFile", "beforeMCPExecution"}) {
    document["hooks"][event] = json::array({entry});
  }
  return dumped(document);
}

std::string copilot_hooks() {
  json hook = json::object();
  hook["type"] = "command";
  hook["bash"] = command_for("copilot");
  hook["powershell"] = command_for("copilot");
  hook["cwd"] = ".";
  hook["timeoutSec"] = 30;
  json document = json::object();
  document["version"] = 1;
  document["hooks"]["preToolUse"] = json::array({hook});
  return dumped(document);
}

// Claude Code and Codex nest the command in a group's `hooks`; Cursor's entry is the command
// itself, so the mark is looked for in the whole entry.
bool is_guard_group(const json& group) {
  return group.is_object() && group.dump().find(GUARD_MARK) != std::string::npos;
}

using Lines = std::vector<std::string>;

constexpr Bilingual HEADING = {"## 가드 (`--guard`)", "## Guard (`--guard`)"};
constexpr Bilingual ABOUT = {
    "- `.claude/hooks/zpx-guard.mjs`: 에이전트가 셸 명령이나 파일 도구를 쓰기 전에 실행하는 "
    "훅(Node.js). 금지 사항 {count}개(카탈로그와 `.claude/settings.json`에 직접 넣은 것)를 "
    "담고 있다. 명령을 셸 단어와 하위 명령으로 나누고(`;` `&&` `|` `$(…)` `sh -c` `env` "
    "`xargs` `find -exec` 전체 경로 …), 옵션의 위치와 철자가 달라도(`rm -r -f`, `git push "
    "origin +main`, `git -C dir reset --hard`) 막으며, 금지된 파일을 이름으로 부르거나 그런 "
    "파일이 든 폴더를 통째로 읽는 명령(`cat`, `python3 -c`, `grep -r` …)도 막는다. 읽지 못하거나 "
    "이해하지 못하는 요청은 막는다(fail closed). Node.js가 필요하다.",
    "- `.claude/hooks/zpx-guard.mjs`: a hook (Node.js) that the agents run before a shell "
    "command or a file tool. It holds {count} denials (the catalogue's and those you added to "
    "`.claude/settings.json`). It splits a command into shell words and sub-commands (`;` `&&` "
    "`|` `$(…)` `sh -c` `env` `xargs` `find -exec`, full paths …), blocks options in any place "
    "and spelling (`rm -r -f`, `git push origin +main`, `git -C dir reset --hard`), and blocks "
    "any command that names a denied file or reads a whole folder holding one (`cat`, "
    "`python3 -c`, `grep -r` …). A request it cannot read or understand is blocked (fails "
    "closed). It needs Node.js."};
constexpr Bilingual LIMITS = {
    "- 가드가 볼 수 없는 것: 스크립트 파일 안의 내용(`bash deploy.sh`, `python3 tool.py`), "
    "인터프리터 코드 속에서 조립되는 경로(`'.e' + 'nv'`), 저장소 설정의 git 별칭. 금지된 파일 "
    "이름을 적기만 하는 명령(`echo .env >> .gitignore`)도 막히니, 그럴 때는 파일 편집 도구를 쓴다.",
    "- What the guard cannot see: the text inside a script file (`bash deploy.sh`, "
    "`python3 tool.py`), a path put together inside interpreter code (`'.e' + 'nv'`), git "
    "aliases of the repository's configuration. A command that only writes a denied file's "
    "name (`echo .env >> .gitignore`) is blocked too; use the file-editing tool for that."};
constexpr Bilingual CLAUDE_LINE = {
    "- Claude Code: `.claude/settings.json`의 `PreToolUse` 훅(Bash, Read, Grep, Glob, Edit, "
    "Write …). 종료 상태 2가 도구 호출을 막고, 이유는 Claude에게 보인다. "
    "`--dangerously-skip-permissions`로도 훅은 실행된다. Claude Code의 샌드박스는 켜지 "
    "않는다(Linux에서 "
    "bubblewrap과 socat이 필요하고, 새 네트워크 도메인마다 묻고, Windows에서는 돌지 않는다). "
    "`/sandbox`로 켤 수 있다.",
    "- Claude Code: the `PreToolUse` hook in `.claude/settings.json` (Bash, Read, Grep, Glob, "
    "Edit, Write …). Exit status 2 blocks the tool call and Claude is shown the reason. Hooks run "
    "under `--dangerously-skip-permissions` as well. Claude Code's sandbox is not switched on (on "
    "Linux it needs bubblewrap and socat, it asks before each new network domain, and it does not "
    "run on Windows); `/sandbox` switches it on."};
constexpr Bilingual CODEX_LINE = {
    "- Codex: `.codex/hooks.json`의 `PreToolUse` 훅과 `.codex/rules/zpx-env.rules`. 프로젝트를 "
    "신뢰하고, Codex의 `/hooks`에서 이 훅을 한 번 검토해 신뢰해야 실행된다. 그 전까지는 규칙 "
    "파일(철자가 정확히 같은 명령만)과 AGENTS.md의 글만 남는다.",
    "- Codex: the `PreToolUse` hook in `.codex/hooks.json` and `.codex/rules/zpx-env.rules`. The "
    "hook runs once the project is trusted and you have reviewed and trusted it in Codex's "
    "`/hooks`; until then only the rules file (commands spelled exactly so) and the words in "
    "AGENTS.md remain."};
constexpr Bilingual CURSOR_LINE = {
    "- Cursor: `.cursor/hooks.json`의 `beforeShellExecution`, `beforeReadFile`, "
    "`beforeMCPExecution` 훅. Cursor는 이 훅을 프로젝트 루트 폴더에서 실행한다. 탭 자동완성과 "
    "에디터 안의 편집은 훅을 거치지 않는다. 이 등록은 "
    "Cursor "
    "자체로는 시험하지 못했다: 한 번 금지된 명령(`git push --force`)을 시켜 막히는지 본다.",
    "- Cursor: the `beforeShellExecution`, `beforeReadFile` and `beforeMCPExecution` hooks in "
    "`.cursor/hooks.json`, which Cursor runs from the project's root folder. Tab completions and "
    "edits inside the editor do not pass a hook. ZPX env could not try this registration with "
    "Cursor itself: ask Cursor once for a denied command (`git push --force`) and see that it "
    "is blocked."};
constexpr Bilingual COPILOT_LINE = {
    "- Copilot: `.github/hooks/zpx-guard.json`의 `preToolUse` 훅(Copilot CLI와 GitHub의 코딩 "
    "에이전트). Copilot CLI는 신뢰한 폴더에서만 저장소의 훅을 읽는다. 에디터 안의 Copilot Chat은 "
    "이 "
    "훅을 읽지 않으므로 거기서는 금지 사항이 글로만 남는다.",
    "- Copilot: the `preToolUse` hook in `.github/hooks/zpx-guard.json` (Copilot CLI and the "
    "coding agent on GitHub). Copilot CLI reads a repository's hooks only in a folder you "
    "trusted. Copilot Chat inside an editor reads no such hook, so there the denials stay "
    "words."};
constexpr Bilingual UNGUARDED_LINE = {
    "- {title}: 가드를 등록하지 않는다. 이 에이전트에게 금지 사항은 그 파일의 글로만 남는다.",
    "- {title}: the guard is not registered; for this agent the denials stay words in its files."};
constexpr Bilingual GEMINI_LINE = {
    "- Gemini CLI: `.gemini/settings.json`의 `BeforeTool` 훅(셸, 파일, 검색 도구). 종료 상태 2가 "
    "도구를 막고, 이유는 Gemini에게 보인다. `--yolo`로도 훅은 실행된다. 신뢰하지 않은 폴더에서는 "
    "Gemini CLI가 프로젝트 설정을 읽지 않으므로 훅도 돌지 않는다. "
    "`.gemini/policies/zpx-env.toml`은 철자가 정확히 같은 명령만 막는다.",
    "- Gemini CLI: the `BeforeTool` hook in `.gemini/settings.json` (its shell, file and search "
    "tools). Exit status 2 blocks the tool and Gemini is shown the reason; the hook runs under "
    "`--yolo` as well. In a folder it does not trust Gemini CLI reads no project settings, so "
    "the hook does not run there. `.gemini/policies/zpx-env.toml` blocks commands spelled "
    "exactly so."};

bool has(const AgentInput& input, Agent agent) {
  return std::find(input.agents.begin(), input.agents.end(), agent) != input.agents.end();
}

}  // namespace

json merged_denied(const json& generated, const json& own) {
  json merged = generated.is_array() ? generated : json::array();
  if (!own.is_array()) return merged;
  for (const json& value : own) {
    if (std::find(merged.begin(), merged.end(), value) == merged.end()) merged.push_back(value);
  }
  return merged;
}

json own_denied_at(const std::filesystem::path& target) {
  const std::filesystem::path path = target / ".claude" / "settings.json";
  std::string text;
  // No file, or no regular one, fails the read.
  try {
    text = read_text_file(path, path.string(), std::uintmax_t{16} << 20);
  } catch (const std::exception&) {
    return json::array();
  }
  const std::optional<json> document = parse_json(text);
  if (!document || !document->is_object()) return json::array();
  const json* permissions = member(*document, "permissions");
  const json* deny =
      permissions && permissions->is_object() ? member(*permissions, "deny") : nullptr;
  return deny && deny->is_array() ? *deny : json::array();
}

Document guard_hook_document(const AgentInput& input) {
  return {std::string(GUARD_HOOK), guard_hook(input.denied, comment_header(input, "//"))};
}

void render_codex_hooks(const AgentInput& input, AgentFiles& files) {
  if (input.guard)
    files.documents.push_back({std::string(CODEX_HOOKS), codex_hooks(), Keeping::settings});
}

void render_cursor_hooks(const AgentInput& input, AgentFiles& files) {
  if (input.guard)
    files.documents.push_back({std::string(CURSOR_HOOKS), cursor_hooks(), Keeping::settings});
}

void render_copilot_hooks(const AgentInput& input, AgentFiles& files) {
  if (input.guard) files.documents.push_back({std::string(COPILOT_HOOKS), copilot_hooks()});
}

json gemini_hooks() {
  json hook = json::object();
  hook["name"] = "zpx-guard";
  hook["type"] = "command";
  hook["command"] = command_for("gemini");
  hook["timeout"] = 30000;
  json group = json::object();
  group["matcher"] = GEMINI_TOOLS;
  group["hooks"] = json::array({hook});
  json hooks = json::object();
  hooks["BeforeTool"] = json::array({group});
  return hooks;
}

std::string settings_with_guard(const std::string& settings) {
  json document = parse_json_or_throw(settings, "the generated settings");
  document["hooks"] = claude_hooks();
  return dumped(document);
}

json merged_hooks(const json& current, const json& generated) {
  if (!current.is_object() || !generated.is_object()) return generated;
  json hooks = current;
  for (const auto& [event, groups] : generated.items()) {
    json merged = json::array();
    if (const json* old = member(hooks, event); old && old->is_array()) {
      for (const json& group : *old) {
        if (!is_guard_group(group)) merged.push_back(group);
      }
    }
    for (const json& group : groups) merged.push_back(group);
    hooks[event] = std::move(merged);
  }
  return hooks;
}

std::string guard_setup_section(const AgentInput& input) {
  const std::string count = std::to_string(input.denied.is_array() ? input.denied.size() : 0);
  Lines lines = {std::string(HEADING.in(input.lang)), ""};
  std::string about(ABOUT.in(input.lang));
  about.replace(about.find("{count}"), 7, count);
  lines.push_back(about);
  lines.emplace_back(CLAUDE_LINE.in(input.lang));
  if (has(input, Agent::codex)) lines.emplace_back(CODEX_LINE.in(input.lang));
  if (has(input, Agent::gemini)) lines.emplace_back(GEMINI_LINE.in(input.lang));
  if (has(input, Agent::cursor)) lines.emplace_back(CURSOR_LINE.in(input.lang));
  if (has(input, Agent::copilot)) lines.emplace_back(COPILOT_LINE.in(input.lang));
  for (const Agent agent : input.agents) {
    if (agent == Agent::codex || agent == Agent::gemini || agent == Agent::cursor ||
        agent == Agent::copilot) {
      continue;
    }
    std::string line(UNGUARDED_LINE.in(input.lang));
    line.replace(line.find("{title}"), 7, agent_record(agent).title);
    lines.push_back(std::move(line));
  }
  lines.emplace_back(LIMITS.in(input.lang));
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text + "\n";
}

}  // namespace zpx::compiler
