// Compiling the small data folders under fixtures/ and reading the hand-written expected files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/compile_env.h"

namespace zpx::testing {

// One document case: a data folder made of fixtures/base with the named layers copied over it
// in order (a layer may add coverage.json, the coverage list passed to compile_env), compiled
// for the profile, name and language, against the files in expected/<expected>/.
struct DocumentCase {
  std::string name;
  std::vector<std::string> layers;
  compiler::Profile profile;
  std::string project;
  std::string lang;
  std::string expected;
};

inline void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const ::testing::TestParamInfo<DocumentCase>& info);

// The fixture layer "traits" (rules and deny atoms that list traits) for profiles with none,
// some and all of them; each expected folder holds both CLAUDE.md and settings.json.
std::vector<DocumentCase> trait_cases();

// compile_env on the case's data folder, with the folder's own overlay file.
compiler::CompileResult compile_case(const DocumentCase& c);

// The text of `relative` in the result's files; fails the test when it is not there.
std::string document(const compiler::CompileResult& result, const std::string& relative);

// The bytes of expected/<expected>/<file>.
std::string expected_file(const std::string& expected, const std::string& file);

std::filesystem::path fixtures_dir();

}  // namespace zpx::testing
