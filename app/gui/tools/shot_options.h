// The options of zpx-gui-shot, read with the program's own command-line parser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zpx::gui {

struct ShotOptions {
  std::string what = "window";
  int width = 0;
  int height = 0;
  double scale = 0;
  std::string lang = "ko";
  std::string glyph;
  std::string grab = "widget";
  std::string out;
  std::string state = "start";
  std::string manifest;
  std::string update_fails;
  std::string dialog_shot;
  std::string describe = "스팀에 낼 2D 로그라이크, 온라인 리더보드";
  bool fonts = false;

  friend bool operator==(const ShotOptions&, const ShotOptions&) = default;
};

struct ShotParse {
  enum class Kind { run, help, usage_error } kind;
  ShotOptions options;  // meaningful only for run
  // help: for standard output (exit 0); usage_error: for standard error (exit 2).
  std::string text;
};

// Parses the arguments (without the program name); `default_glyph` is the default of --glyph.
// Sizes and the scale are numbers, and --out is required unless --fonts is given.
ShotParse parse_shot_options(const std::vector<std::string>& args, std::string_view default_glyph);

}  // namespace zpx::gui
