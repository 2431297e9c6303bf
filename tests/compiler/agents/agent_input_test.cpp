// How each agent's files read a deny value of the permission settings, and which agents a list
// names.
#include "compiler/agents/agent_input.h"

#include <gtest/gtest.h>

#include "compiler/agents/cursor_rules.h"

namespace zpx::compiler {
namespace {

struct AtomRow {
  std::string name;
  json value;
  DenyAtom::Kind kind;
  std::string text;
  std::optional<std::string> cursor;  // the form in Cursor's permission file, if it has one
};

void PrintTo(const AtomRow& row, std::ostream* out) { *out << row.name; }

class DenyAtomTest : public ::testing::TestWithParam<AtomRow> {};

TEST_P(DenyAtomTest, ReadsWhatTheValueForbids) {
  const AtomRow& row = GetParam();
  const DenyAtom atom = deny_atom(row.value);
  EXPECT_EQ(atom.kind, row.kind);
  EXPECT_EQ(atom.text, row.text);
  EXPECT_EQ(cursor_permission(atom), row.cursor);
}

using K = DenyAtom::Kind;
INSTANTIATE_TEST_SUITE_P(
    Agents, DenyAtomTest,
    ::testing::Values(
        AtomRow{"CommandWithAnyArguments", "Bash(git push --force:*)", K::command,
                "git push --force", std::nullopt},
        AtomRow{"OneWordCommandFitsCursor", "Bash(sudo:*)", K::command, "sudo", "Shell(sudo)"},
        AtomRow{"ColonsInsideTheCommandStay", "Bash(firebase firestore:delete:*)", K::command,
                "firebase firestore:delete", std::nullopt},
        AtomRow{"ExactCommand", "Bash(keytool)", K::command, "keytool", "Shell(keytool)"},
        AtomRow{"ProjectReadLosesItsDotSlash", "Read(./**/*.pem)", K::read, "./**/*.pem",
                "Read(**/*.pem)"},
        AtomRow{"HomeReadHasNoCursorForm", "Read(~/.ssh/**)", K::read, "~/.ssh/**",
                std::nullopt},
        AtomRow{"EditIsCursorsWrite", "Edit(./Library/**)", K::edit, "./Library/**",
                "Write(Library/**)"},
        AtomRow{"AnEmptyCommandIsNone", "Bash( :*)", K::other, "Bash( :*)", std::nullopt},
        AtomRow{"AnotherToolStaysText", "WebFetch(domain:example.com)", K::other,
                "WebFetch(domain:example.com)", std::nullopt},
        AtomRow{"NoClosingParenthesis", "Bash(rm -rf:*", K::other, "Bash(rm -rf:*", std::nullopt},
        AtomRow{"NotText", json{{"tool", "Bash"}}, K::other, R"({"tool":"Bash"})",
                std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(DenyAtomsTest, EachAtomOnceInTheOrderOfTheSettings) {
  const std::vector<DenyAtom> atoms = deny_atoms(json::array(
      {"Bash(supabase db push:*)", "Read(./.env)", "Bash(supabase db push:*)", "Bash(sudo:*)"}));
  ASSERT_EQ(atoms.size(), 3u);
  EXPECT_EQ(atoms[0].text, "supabase db push");
  EXPECT_EQ(atoms[1].text, "./.env");
  EXPECT_EQ(atoms[2].text, "sudo");
}

struct ListRow {
  std::string name;
  std::string list;
  std::vector<Agent> agents;
  std::optional<std::string> unknown;
};

void PrintTo(const ListRow& row, std::ostream* out) { *out << row.name; }

class AgentListTest : public ::testing::TestWithParam<ListRow> {};

TEST_P(AgentListTest, NamesTheAgentsInTheProgramsOrder) {
  const AgentList list = agents_from(GetParam().list);
  EXPECT_EQ(list.unknown, GetParam().unknown);
  if (!GetParam().unknown) {
    EXPECT_EQ(list.agents, GetParam().agents);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Agents, AgentListTest,
    ::testing::Values(
        ListRow{"One", "cursor", {Agent::cursor}, std::nullopt},
        ListRow{"OutOfOrderAndRepeated",
                "copilot,codex,copilot",
                {Agent::codex, Agent::copilot},
                std::nullopt},
        ListRow{"AllFour",
                "gemini,copilot,cursor,codex",
                {Agent::codex, Agent::gemini, Agent::cursor, Agent::copilot},
                std::nullopt},
        ListRow{"UnknownName", "codex,claude", {}, "claude"},
        ListRow{"SpacesAreNotTrimmed", "codex, gemini", {}, " gemini"},
        ListRow{"EmptyList", "", {}, ""},
        ListRow{"TrailingComma", "codex,", {}, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zpx::compiler
