#include "app/options.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "base/text.h"
#include "compiler/agents/agent.h"

namespace zpx::app {
namespace {

// Usage and help are laid out as argparse lays them out for an 80-column terminal, which keeps
// two columns free, whatever the real terminal is: the texts stay the same everywhere.
constexpr std::size_t TEXT_WIDTH = 78;
constexpr std::size_t MAX_HELP_POSITION = 24;
constexpr std::size_t INDENT = 2;
constexpr std::string_view USAGE_PREFIX = "usage: ";

struct UsageError {
  std::string message;
};

struct Spelling {
  std::string_view text;
  const OptionRow* row;
};

// What one argument is, decided before any value is taken, as argparse does.
struct Arg {
  enum class Kind { positional, option, separator } kind;
  const OptionRow* row = nullptr;  // nullptr: an option the parser does not know
  std::string_view spelling = {};
  // The text after "=", or glued to a single-dash option.
  std::optional<std::string> attached = std::nullopt;
};

std::vector<Spelling> spellings_of(const std::vector<OptionRow>& rows) {
  std::vector<Spelling> spellings;
  for (const auto& row : rows) {
    if (!row.short_name.empty()) spellings.push_back({row.short_name, &row});
    spellings.push_back({row.name, &row});
  }
  return spellings;
}

std::string metavar_of(const OptionRow& row) {
  if (row.choices.empty()) return std::string(row.metavar);
  std::vector<std::string> choices(row.choices.begin(), row.choices.end());
  return "{" + join(choices, ",") + "}";
}

std::string shown_names(const OptionRow& row) {
  if (row.short_name.empty()) return std::string(row.name);
  return std::string(row.short_name) + "/" + std::string(row.name);
}

std::string hex_escape(unsigned char byte) {
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02x", byte);
  return escape;
}

// Python's repr of a string, which is how argparse quotes a value in its messages; a byte that
// is not part of valid UTF-8 is shown as \xNN, so a message never carries it.
std::string quoted(std::string_view value) {
  const bool double_quotes =
      value.find('\'') != std::string_view::npos && value.find('"') == std::string_view::npos;
  const char quote = double_quotes ? '"' : '\'';
  std::string text(1, quote);
  std::size_t next_invalid = first_invalid_utf8(value).value_or(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    const auto byte = static_cast<unsigned char>(c);
    if (i == next_invalid) {
      text += hex_escape(byte);
      next_invalid = i + 1 + first_invalid_utf8(value.substr(i + 1)).value_or(value.size());
    } else if (control_at(value, i) == 2) {
      // A C1 control is shown as repr shows it, never sent to the terminal.
      text += hex_escape(static_cast<unsigned char>(value[++i]));
    } else if (c == '\\' || c == quote) {
      text += '\\';
      text += c;
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\t') {
      text += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      text += hex_escape(byte);
    } else {
      text += c;
    }
  }
  return text + quote;
}

const Spelling* exact(const std::vector<Spelling>& spellings, std::string_view text) {
  for (const auto& spelling : spellings) {
    if (spelling.text == text) return &spelling;
  }
  return nullptr;
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// argparse's ^-\d+$|^-\d*\.\d+$: such an argument is a value, not an option.
bool looks_like_negative_number(std::string_view arg) {
  const std::string_view body = arg.substr(1);
  const auto dot = body.find('.');
  if (dot == std::string_view::npos) return all_digits(body);
  return (dot == 0 || all_digits(body.substr(0, dot))) && all_digits(body.substr(dot + 1));
}

std::vector<Arg> prefix_matches(std::string_view arg, const std::vector<Spelling>& spellings) {
  std::vector<Arg> found;
  if (arg[1] == '-') {
    const auto equals = arg.find('=');
    const std::string_view prefix = arg.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string_view::npos) attached = std::string(arg.substr(equals + 1));
    for (const auto& spelling : spellings) {
      if (spelling.text.starts_with(prefix)) {
        found.push_back({Arg::Kind::option, spelling.row, spelling.text, attached});
      }
    }
    return found;
  }
  // A single-dash option may carry its value, or further single-dash flags, glued on.
  for (const auto& spelling : spellings) {
    if (spelling.text == arg.substr(0, 2)) {
      found.push_back({Arg::Kind::option, spelling.row, spelling.text, std::string(arg.substr(2))});
    } else if (spelling.text.starts_with(arg)) {
      found.push_back({Arg::Kind::option, spelling.row, spelling.text, std::nullopt});
    }
  }
  return found;
}

Arg classify(const std::string& arg, const std::vector<Spelling>& spellings) {
  const Arg positional{Arg::Kind::positional};
  if (arg.empty() || arg[0] != '-') return positional;
  if (const Spelling* found = exact(spellings, arg)) {
    return {Arg::Kind::option, found->row, found->text};
  }
  if (arg.size() == 1) return positional;
  if (const auto equals = arg.find('='); equals != std::string::npos) {
    if (const Spelling* found = exact(spellings, std::string_view(arg).substr(0, equals))) {
      return {Arg::Kind::option, found->row, found->text, arg.substr(equals + 1)};
    }
  }
  std::vector<Arg> matches = prefix_matches(arg, spellings);
  if (matches.size() > 1) {
    std::vector<std::string> names;
    for (const auto& match : matches) names.emplace_back(match.spelling);
    throw UsageError{"ambiguous option: " + arg + " could match " + join(names, ", ")};
  }
  if (matches.size() == 1) return matches.front();
  if (looks_like_negative_number(arg) || arg.find(' ') != std::string::npos) return positional;
  return {Arg::Kind::option};
}

void apply_defaults(Options& options, const std::vector<OptionRow>& rows) {
  for (const auto& row : rows) {
    if (const auto* flag = std::get_if<bool Options::*>(&row.field)) {
      options.*(*flag) = false;
    } else if (const auto* text = std::get_if<std::string Options::*>(&row.field)) {
      options.*(*text) = row.default_value.value_or("");
    } else if (const auto* maybe = std::get_if<std::optional<std::string> Options::*>(&row.field)) {
      options.*(*maybe) = row.default_value;
    }
  }
}

void store(Options& options, const OptionRow& row, const std::optional<std::string>& value) {
  if (value && !row.choices.empty() &&
      std::find(row.choices.begin(), row.choices.end(), *value) == row.choices.end()) {
    std::vector<std::string> choices;
    for (const auto choice : row.choices) choices.push_back(quoted(choice));
    throw UsageError{"argument " + shown_names(row) + ": invalid choice: " + quoted(*value) +
                     " (choose from " + join(choices, ", ") + ")"};
  }
  if (value && row.utf8_text && first_invalid_utf8(*value)) {
    throw UsageError{"argument " + shown_names(row) + ": not valid UTF-8 text: " + quoted(*value)};
  }
  if (value && row.one_line && holds_controls(*value)) {
    throw UsageError{
        "argument " + shown_names(row) +
        ": control characters (a line break, a tab, an escape) are not allowed: " + quoted(*value)};
  }
  if (const auto* flag = std::get_if<bool Options::*>(&row.field)) {
    options.*(*flag) = true;
  } else if (const auto* text = std::get_if<std::string Options::*>(&row.field)) {
    options.*(*text) = value.value_or("");
  } else if (const auto* maybe = std::get_if<std::optional<std::string> Options::*>(&row.field)) {
    options.*(*maybe) = value;
  }
}

class Parser {
 public:
  Parser(const std::vector<OptionRow>& rows, const std::vector<std::string>& args)
      : spellings_(spellings_of(rows)), args_(args) {
    apply_defaults(options_, rows);
    bool after_separator = false;
    for (const auto& arg : args_) {
      if (after_separator) {
        classified_.push_back({Arg::Kind::positional});
      } else if (arg == "--") {
        // Only what follows is stray: the separator itself is no argument, which argparse
        // 3.11 gets wrong by reporting it among the unrecognized ones.
        classified_.push_back({Arg::Kind::separator});
        after_separator = true;
      } else {
        classified_.push_back(classify(arg, spellings_));
      }
    }
  }

  // True when the help option was reached: nothing after it takes effect or is reported.
  bool run() {
    std::vector<std::string> strays;
    for (std::size_t i = 0; i < args_.size(); ++i) {
      const Arg& arg = classified_[i];
      if (arg.kind == Arg::Kind::separator) continue;
      if (arg.kind == Arg::Kind::positional || arg.row == nullptr) {
        strays.push_back(args_[i]);
        continue;
      }
      if (take_option(i)) return true;
    }
    if (!strays.empty()) throw UsageError{"unrecognized arguments: " + join(strays, " ")};
    return false;
  }

  const Options& options() const { return options_; }

 private:
  // Takes the option at args_[i] with its value, moving i past a value taken from the next
  // argument. As in argparse, the whole argument is checked before any of it takes effect.
  bool take_option(std::size_t& i) {
    const OptionRow* row = classified_[i].row;
    std::string_view spelling = classified_[i].spelling;
    std::optional<std::string> attached = classified_[i].attached;
    std::vector<std::pair<const OptionRow*, std::optional<std::string>>> taken;
    while (true) {
      if (row->kind == OptionKind::value) {
        if (!attached && i + 1 < args_.size() && classified_[i + 1].kind == Arg::Kind::positional) {
          attached = args_[++i];
        }
        if (!attached) {
          throw UsageError{"argument " + shown_names(*row) + ": expected one argument"};
        }
        taken.emplace_back(row, attached);
        break;
      }
      if (!attached) {
        taken.emplace_back(row, std::nullopt);
        break;
      }
      // Only single-dash flags combine ("-hh"); any other text attached to a flag is refused.
      const Spelling* next = nullptr;
      if (spelling[1] != '-' && !attached->empty()) {
        next = exact(spellings_, std::string{'-', attached->front()});
      }
      if (next == nullptr) {
        throw UsageError{"argument " + shown_names(*row) + ": ignored explicit argument " +
                         quoted(*attached)};
      }
      taken.emplace_back(row, std::nullopt);
      row = next->row;
      spelling = next->text;
      attached = attached->size() > 1 ? std::optional(attached->substr(1)) : std::nullopt;
    }
    for (const auto& [option, value] : taken) {
      if (option->kind == OptionKind::help) return true;
      store(options_, *option, value);
    }
    return false;
  }

  std::vector<Spelling> spellings_;
  const std::vector<std::string>& args_;
  std::vector<Arg> classified_;
  Options options_;
};

std::string usage_part(const OptionRow& row) {
  std::string part = "[" + std::string(row.short_name.empty() ? row.name : row.short_name);
  if (row.kind == OptionKind::value) part += " " + metavar_of(row);
  return part + "]";
}

// Wrapped as argparse wraps it at TEXT_WIDTH, continuation lines aligned after the program name.
std::string usage_text(const std::vector<OptionRow>& rows) {
  const std::string indent(USAGE_PREFIX.size() + PROGRAM_NAME.size() + 1, ' ');
  std::string text = std::string(USAGE_PREFIX) + std::string(PROGRAM_NAME);
  std::size_t line_length = text.size();
  for (const auto& row : rows) {
    const std::string part = usage_part(row);
    if (line_length + 1 + part.size() > TEXT_WIDTH) {
      text += "\n" + indent + part;
      line_length = indent.size() + part.size();
    } else {
      text += " " + part;
      line_length += 1 + part.size();
    }
  }
  return text + "\n";
}

std::string invocation(const OptionRow& row) {
  std::string value;
  if (row.kind == OptionKind::value) value = " " + metavar_of(row);
  std::string text;
  if (!row.short_name.empty()) text = std::string(row.short_name) + value + ", ";
  return text + std::string(row.name) + value;
}

// The help texts are short enough never to need argparse's wrapping of them.
std::string help_text(const std::vector<OptionRow>& rows) {
  std::size_t longest = 0;
  for (const auto& row : rows) longest = std::max(longest, invocation(row).size());
  const std::size_t help_position = std::min(longest + 2 * INDENT, MAX_HELP_POSITION);
  const std::size_t left_width = help_position - 2 * INDENT;
  std::string text = usage_text(rows) + "\n" + std::string(DESCRIPTION) + "\n\noptions:\n";
  for (const auto& row : rows) {
    const std::string left = invocation(row);
    text += std::string(INDENT, ' ') + left;
    if (row.help.empty()) {
      text += "\n";
    } else if (left.size() <= left_width) {
      text += std::string(left_width - left.size() + INDENT, ' ') + std::string(row.help) + "\n";
    } else {
      text += "\n" + std::string(help_position, ' ') + std::string(row.help) + "\n";
    }
  }
  return text;
}

// A comparison needs the folder to compare with; the window and the version report take no
// options, so only a headless run is refused.
void refuse_comparison_without_target(const Options& options) {
  if (!options.headless || options.check_update) return;
  if (options.target && !options.target->empty()) return;
  if (options.show_diff || options.verify) {
    throw UsageError{"argument " + std::string(options.show_diff ? "--show-diff" : "--verify") +
                     ": needs --target, the folder to compare with"};
  }
}

// Every name of --for is one of the known agents, so a typo fails before anything is written.
void refuse_unknown_agents(const Options& options) {
  if (!options.for_agents) return;
  const compiler::AgentList list = compiler::agents_from(*options.for_agents);
  if (!list.unknown) return;
  std::vector<std::string> known;
  for (const auto& row : compiler::AGENTS) known.push_back(quoted(row.id));
  throw UsageError{"argument --for: invalid agent: " + quoted(*list.unknown) + " (choose from " +
                   join(known, ", ") + ")"};
}

}  // namespace

std::vector<OptionRow> option_table(const std::string& default_lang) {
  using K = OptionKind;
  // clang-format off
  return {
      {"-h", "--help", K::help, {}, {}, "", "show this help message and exit", {}},
      {"", "--headless", K::flag, {}, {}, "", "", &Options::headless},
      {"", "--platform", K::value, {"game", "web", "app"}, std::string(DEFAULT_PLATFORM), "", "",
       &Options::platform},
      {"", "--monetized", K::flag, {}, {}, "", "", &Options::monetized},
      {"", "--accounts", K::flag, {}, {}, "", "", &Options::accounts},
      {"", "--backend", K::flag, {}, {}, "", "", &Options::backend},
      {"", "--multiplayer", K::flag, {}, {}, "", "", &Options::multiplayer},
      {"", "--name", K::value, {}, std::string(DEFAULT_NAME), "NAME", "", &Options::name, true,
       true},
      {"", "--describe", K::value, {}, {}, "DESCRIBE",
       "자유서술 → codex가 프로필 추론(headless 테스트)", &Options::describe, true},
      {"", "--no-coverage", K::flag, {}, {}, "",
       "커버리지 점검 AI 호출 생략", &Options::no_coverage},
      {"", "--lang", K::value, {"ko", "en"}, default_lang, "",
       "생성물 언어(CLAUDE.md). 기본=OS 로케일", &Options::lang},
      {"", "--target", K::value, {}, {}, "TARGET", "", &Options::target},
      {"", "--show-diff", K::flag, {}, {}, "",
       "쓰지 않고 --target의 문서와 비교(unified diff)", &Options::show_diff},
      {"", "--verify", K::flag, {}, {}, "",
       "쓰지 않고 최신인지 점검: 바뀔 문서 이름과 종료 상태 1, 점검 불가 2", &Options::verify},
      {"", "--check-update", K::flag, {}, {}, "", "R2 version.json 체크", &Options::check_update},
      {"", "--for", K::value, {}, {}, "LIST",
       "함께 생성할 에이전트 파일, 쉼표로: codex,gemini,cursor,copilot", &Options::for_agents},
  };
  // clang-format on
}

ParseOutcome parse_options(const std::vector<std::string>& args, const std::string& default_lang) {
  const std::vector<OptionRow> rows = option_table(default_lang);
  try {
    Parser parser(rows, args);
    if (parser.run()) return {ParseOutcome::Kind::help, parser.options(), help_text(rows)};
    refuse_comparison_without_target(parser.options());
    refuse_unknown_agents(parser.options());
    return {ParseOutcome::Kind::run, parser.options(), ""};
  } catch (const UsageError& error) {
    return {ParseOutcome::Kind::usage_error, Options{},
            usage_text(rows) + std::string(PROGRAM_NAME) + ": error: " + error.message + "\n"};
  }
}

}  // namespace zpx::app
