#include "ai/profile_inference.h"

#include <array>

#include "ai/tool_runner.h"
#include "base/text.h"
#include "base/value.h"
#include "compiler/language.h"

namespace zpx::ai {
namespace {

constexpr std::array<std::string_view, 3> kPlatforms = {"game", "web", "app"};

}  // namespace

std::string build_infer_prompt(std::string_view description, std::string_view lang) {
  std::string prompt = replace_all(INFER_PROMPT, "{{desc}}", description);
  if (compiler::is_english(lang)) prompt += EN_INFER;
  return prompt;
}

bool has_valid_platform(const json& inferred) {
  const json* platform = member(inferred, "platform");
  if (platform == nullptr) return false;
  for (std::string_view valid : kPlatforms) {
    if (is_text(*platform, valid)) return true;
  }
  return false;
}

std::optional<json> infer_profile(std::string_view description, std::string_view lang,
                                  const RunSettings& settings) {
  std::optional<json> answer = _run_ai(build_infer_prompt(description, lang), settings);
  if (!answer || !has_valid_platform(*answer)) return std::nullopt;
  return answer;
}

compiler::Profile profile_from(const json& inferred) {
  compiler::Profile profile;
  const json* platform = member(inferred, "platform");
  profile.platform = platform == nullptr ? "web" : display_text(*platform);
  profile.monetized = member_set(inferred, "monetized");
  profile.accounts = member_set(inferred, "accounts");
  profile.backend = member_set(inferred, "backend");
  profile.multiplayer = member_set(inferred, "multiplayer");
  return profile;
}

}  // namespace zpx::ai
