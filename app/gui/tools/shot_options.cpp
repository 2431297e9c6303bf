#include "app/gui/tools/shot_options.h"

#include <charconv>
#include <optional>
#include <system_error>
#include <type_traits>

#include "app/option_parser.h"

namespace zpx::gui {
namespace {

using app::OptionKind;

// The rows in the order of the table below.
enum Row {
  HELP,
  WHAT,
  WIDTH,
  HEIGHT,
  SCALE,
  LANG,
  GLYPH,
  GRAB,
  STATE,
  DESCRIBE,
  UPDATE,
  UPDATE_FAILS,
  DIALOG_SHOT,
  OUT,
  FONTS
};

app::CommandLine command_line(std::string_view default_glyph) {
  using K = OptionKind;
  const ShotOptions defaults;
  return {"zpx-gui-shot",
          "Renders the hero banner, a sample of the widgets or the main window to a PNG.",
          {
              {"-h", "--help", K::help, {}, {}, "", "show this help message and exit"},
              {"", "--what", K::value, {"hero", "widgets", "window", "list"}, defaults.what},
              {"", "--width", K::value, {}, "0", "N"},
              {"", "--height", K::value, {}, "0", "N"},
              {"", "--scale", K::value, {}, "0", "S"},
              {"", "--lang", K::value, {}, defaults.lang, "LANG"},
              {"", "--glyph", K::value, {}, std::string(default_glyph), "PNG"},
              {"", "--grab", K::value, {"widget", "screen"}, defaults.grab},
              {"", "--state", K::value, {"start", "analyzed", "generated"}, defaults.state},
              {"", "--describe", K::value, {}, defaults.describe, "TEXT"},
              {"", "--update", K::value, {}, "", "MANIFEST"},
              {"", "--update-fails", K::value, {}, "", "TEXT"},
              {"", "--dialog-shot", K::value, {}, "", "FILE"},
              {"", "--out", K::value, {}, "", "FILE"},
              {"", "--fonts", K::flag},
          }};
}

// The whole text as a number, as argparse's int and float types take it.
template <typename T>
std::optional<T> number(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

}  // namespace

ShotParse parse_shot_options(const std::vector<std::string>& args, std::string_view default_glyph) {
  const app::CommandLine line = command_line(default_glyph);
  const app::ParsedLine parsed = app::parse_command_line(line, args);
  if (parsed.kind == app::ParsedLine::Kind::usage_error) {
    return {ShotParse::Kind::usage_error, {}, parsed.text};
  }
  if (parsed.kind == app::ParsedLine::Kind::help) return {ShotParse::Kind::help, {}, parsed.text};
  const auto text = [&parsed](Row row) { return parsed.values[row].value_or(""); };
  std::string why;
  const auto read = [&]<typename T>(Row row, T& into) {
    if (const auto n = number<T>(text(row))) {
      into = *n;
    } else if (why.empty()) {
      why = "argument " + std::string(line.options[row].name) + ": invalid " +
            (std::is_integral_v<T> ? "int" : "float") + " value: " + app::quoted(text(row));
    }
  };
  ShotOptions o;
  o.what = text(WHAT);
  read(WIDTH, o.width);
  read(HEIGHT, o.height);
  read(SCALE, o.scale);
  o.lang = text(LANG);
  o.glyph = text(GLYPH);
  o.grab = text(GRAB);
  o.state = text(STATE);
  o.describe = text(DESCRIBE);
  o.manifest = text(UPDATE);
  o.update_fails = text(UPDATE_FAILS);
  o.dialog_shot = text(DIALOG_SHOT);
  o.out = text(OUT);
  o.fonts = parsed.values[FONTS].has_value();
  if (why.empty() && !o.fonts && o.out.empty()) why = "the following arguments are required: --out";
  if (!why.empty()) return {ShotParse::Kind::usage_error, {}, app::usage_error_text(line, why)};
  return {ShotParse::Kind::run, o, ""};
}

}  // namespace zpx::gui
