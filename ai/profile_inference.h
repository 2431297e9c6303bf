// Inferring a profile from a free-text description.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ai/run_settings.h"
#include "base/json.h"
#include "compiler/types.h"

namespace zpx::ai {

// The inference prompt, 16 lines each ending in LF; "{{desc}}" marks the description.
inline constexpr std::string_view INFER_PROMPT =
    R"PROMPT(너는 1인 개발자의 프로젝트 설명을 읽고 ZPX 환경 프로필을 추론한다.
반드시 JSON 객체 '하나'만 출력(다른 텍스트·코드펜스 금지):
{"platform":"game|web|app",
 "monetized":true/false,"accounts":true/false,"backend":true/false,"multiplayer":true/false,
 "name":"<짧은 프로젝트명>","summary":"<한 줄>","emphasis":["이 프로젝트에서 특히 중요한 직종/영역 2~4개"]}

판단 힌트(엄격히 — 과대추론 금지):
- 게임=game, 웹앱/사이트=web, 모바일앱=app.
- monetized=true는 **인앱결제·구독·가챠·광고 등 지속 수익화가 있을 때만**. 스팀/스토어 *단품(프리미엄) 판매*만이면 monetized=false (그건 그냥 판매지 수익화 설계 아님).
- accounts=로그인/회원/계정 시스템이 *명시*될 때만. 싱글플레이어 오프라인이면 false.
- backend=서버/DB/리더보드/클라우드세이브/온라인 저장이 *명시*될 때만. 순수 싱글플레이어면 false.
- multiplayer=온라인 대전/협동이 *있을 때만*. 싱글플레이어면 false.
의심스러우면 false로. (단계 구분 없음 — 최종 출시까지 필요한 직종을 다 본다.)

=== 프로젝트 설명 ===
{{desc}}
)PROMPT";

// Appended for the output language "en" only.
inline constexpr std::string_view EN_INFER =
    "\n\nWrite the name, summary and emphasis fields in English.";

// INFER_PROMPT with every "{{desc}}" replaced by the description as it is, in one pass, then
// EN_INFER when `lang` is exactly "en".
std::string build_infer_prompt(std::string_view description, std::string_view lang = "ko");

// True when the object's `platform` is exactly the text "game", "web" or "app".
bool has_valid_platform(const json& inferred);

// The first non-empty object that the tools answer to the prompt (codex, then claude), passed
// on unchanged, or nothing: no tool, no object, or an object without a valid platform (the
// other tool is then not asked).
std::optional<json> infer_profile(std::string_view description, std::string_view lang = "ko",
                                  const RunSettings& settings = {});

// The profile of an inferred object: its `platform` as it is ("web" when absent), each flag
// true exactly when the member of that name is set. A platform that is not text is taken in
// its JSON form; callers pass only validated objects.
compiler::Profile profile_from(const json& inferred);

}  // namespace zpx::ai
