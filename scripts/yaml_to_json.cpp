#include "yaml_to_json.h"

#include <yaml.h>

#include <cstdio>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "json_text.h"
#include "plain_scalar.h"
#include "text_position.h"

namespace zpx::tolbrin {

namespace {

constexpr std::size_t kMaxDepth = 512;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCoreTagPrefix = "tag:yaml.org,2002:";
constexpr std::string_view kBareTag = "!";

std::string at_position(std::size_t line, std::size_t column, std::string_view what) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
         std::string(what);
}

std::string at_mark(const yaml_mark_t& mark, std::string_view what) {
  return at_position(mark.line + 1, mark.column + 1, what);
}

[[noreturn]] void fail(const yaml_mark_t& mark, std::string_view what) {
  throw YamlError(at_mark(mark, what));
}

// The tag the way the text most likely spelled it.
std::string shown_tag(std::string_view tag) {
  if (tag.starts_with(kCoreTagPrefix)) return "!!" + std::string(tag.substr(kCoreTagPrefix.size()));
  return std::string(tag);
}

// Lets through no tag, the bare `!`, and the core tag named `allowed`.
void check_tag(const yaml_char_t* tag, std::string_view allowed, const yaml_mark_t& mark) {
  if (tag == nullptr) return;
  std::string_view name(reinterpret_cast<const char*>(tag));
  if (name == kBareTag) return;
  if (name.starts_with(kCoreTagPrefix) && name.substr(kCoreTagPrefix.size()) == allowed) return;
  fail(mark, "the tag " + shown_tag(name) + " is not supported");
}

bool same_place(const yaml_mark_t& a, const yaml_mark_t& b) {
  return a.line == b.line && a.column == b.column;
}

// The reader only knows a byte offset; its value is the offending byte or code point.
std::string reader_problem(const yaml_parser_t& parser) {
  std::string what = parser.problem != nullptr ? parser.problem : "the text cannot be read";
  if (parser.problem_value == -1) return what;
  char detail[32];
  if (what.find("octet") != std::string::npos) {
    std::snprintf(detail, sizeof detail, " (byte 0x%02X)",
                  static_cast<unsigned>(parser.problem_value));
  } else {
    std::snprintf(detail, sizeof detail, " (U+%04X)", static_cast<unsigned>(parser.problem_value));
  }
  return what + detail;
}

std::string grammar_problem(const yaml_parser_t& parser) {
  std::string what = parser.problem != nullptr ? parser.problem : "malformed YAML";
  if (parser.context == nullptr) return what;
  what += " (";
  what += parser.context;
  if (!same_place(parser.context_mark, parser.problem_mark)) {
    what += " that starts at line " + std::to_string(parser.context_mark.line + 1) + ", column " +
            std::to_string(parser.context_mark.column + 1);
  }
  return what + ")";
}

class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() { yaml_event_delete(&raw_); }

  yaml_event_t* get() { return &raw_; }
  const yaml_event_t& operator*() const { return raw_; }

 private:
  yaml_event_t raw_{};
};

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {
    if (yaml_parser_initialize(&parser_) == 0) throw std::bad_alloc();
    // Bytes that look like a UTF-16 byte-order mark are bad UTF-8, not a switch of encoding.
    yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
    // libyaml asserts on a null input, even an empty one.
    const char* bytes = text.empty() ? "" : text.data();
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(bytes),
                                 text.size());
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser() { yaml_parser_delete(&parser_); }

  // Fills `event` with the next event; throws YamlError where libyaml finds the text malformed.
  void next(Event& event) {
    if (yaml_parser_parse(&parser_, event.get()) == 0) throw_error();
  }

 private:
  [[noreturn]] void throw_error() const {
    switch (parser_.error) {
      case YAML_READER_ERROR: {
        TextPosition position = position_of_offset(text_, parser_.problem_offset);
        throw YamlError(at_position(position.line, position.column, reader_problem(parser_)));
      }
      case YAML_SCANNER_ERROR:
      case YAML_PARSER_ERROR:
        fail(parser_.problem_mark, grammar_problem(parser_));
      default:
        throw std::bad_alloc();
    }
  }

  yaml_parser_t parser_;
  std::string_view text_;
};

// Builds the document from the event stream without recursion, so deep text cannot exhaust
// the stack; nodes live in one vector and refer to their children by index.
class DocumentBuilder {
 public:
  // Takes the next event; returns true once the stream has ended.
  bool take(const yaml_event_t& event) {
    switch (event.type) {
      case YAML_DOCUMENT_START_EVENT:
        if (seen_document_) fail(event.start_mark, "a second document is not supported");
        seen_document_ = true;
        break;
      case YAML_ALIAS_EVENT:
        fail(event.start_mark, "aliases are not supported");
      case YAML_SCALAR_EVENT:
        scalar(event);
        break;
      case YAML_SEQUENCE_START_EVENT:
        open(Kind::sequence, event.data.sequence_start.tag, event.start_mark);
        break;
      case YAML_MAPPING_START_EVENT:
        open(Kind::mapping, event.data.mapping_start.tag, event.start_mark);
        break;
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        close();
        break;
      case YAML_STREAM_END_EVENT:
        return true;
      default:
        break;
    }
    return false;
  }

  // The document as JSON text; "null" when the stream held none.
  std::string json() const {
    if (!root_) return "null";
    struct Step {
      std::size_t node;
      std::size_t next;
    };
    std::string out;
    std::vector<Step> path;
    auto begin = [&](std::size_t index) {
      const Node& node = nodes_[index];
      if (node.kind == Kind::scalar) {
        out += node.scalar_json;
        return;
      }
      out += node.kind == Kind::mapping ? '{' : '[';
      path.push_back({index, 0});
    };
    begin(*root_);
    while (!path.empty()) {
      Step& step = path.back();
      const Node& node = nodes_[step.node];
      if (step.next == node.items.size()) {
        out += node.kind == Kind::mapping ? '}' : ']';
        path.pop_back();
        continue;
      }
      if (step.next > 0) out += ',';
      if (node.kind == Kind::mapping) {
        append_json_string(out, node.keys[step.next]);
        out += ':';
      }
      begin(node.items[step.next++]);  // may grow `path`, so `step` is done with first
    }
    return out;
  }

 private:
  enum class Kind { scalar, sequence, mapping };

  struct Node {
    Kind kind;
    std::string scalar_json;
    std::vector<std::string> keys;   // a mapping's, each once, in the order first seen
    std::vector<std::size_t> items;  // children; for a mapping, parallel to keys
  };

  struct OpenNode {
    std::size_t node;
    std::optional<std::string> key;  // a mapping's key still waiting for its value
    std::unordered_map<std::string, std::size_t> slot_of_key;
  };

  bool expects_key() const {
    return !open_.empty() && nodes_[open_.back().node].kind == Kind::mapping &&
           !open_.back().key.has_value();
  }

  void scalar(const yaml_event_t& event) {
    const auto& scalar = event.data.scalar;
    std::string_view value(reinterpret_cast<const char*>(scalar.value), scalar.length);
    check_tag(scalar.tag, "str", event.start_mark);
    // Keys are text whatever they look like: `1:` and `null:` name members, not values.
    if (expects_key()) {
      open_.back().key.emplace(value);
      return;
    }
    Node node{Kind::scalar, {}, {}, {}};
    if (scalar.tag == nullptr && scalar.style == YAML_PLAIN_SCALAR_STYLE) {
      node.scalar_json = plain_scalar_json(value);
    } else {
      append_json_string(node.scalar_json, value);
    }
    attach(add(std::move(node)));
  }

  void open(Kind kind, const yaml_char_t* tag, const yaml_mark_t& mark) {
    if (expects_key()) {
      fail(mark, kind == Kind::mapping ? "a mapping cannot be a key; keys must be text"
                                       : "a sequence cannot be a key; keys must be text");
    }
    check_tag(tag, kind == Kind::mapping ? "map" : "seq", mark);
    if (open_.size() == kMaxDepth) fail(mark, "nesting is deeper than 512 levels");
    open_.push_back({add(Node{kind, {}, {}, {}}), std::nullopt, {}});
  }

  void close() {
    std::size_t node = open_.back().node;
    open_.pop_back();
    attach(node);
  }

  void attach(std::size_t node) {
    if (open_.empty()) {
      root_ = node;
      return;
    }
    OpenNode& parent = open_.back();
    Node& container = nodes_[parent.node];
    if (container.kind == Kind::sequence) {
      container.items.push_back(node);
      return;
    }
    auto [slot, is_new] = parent.slot_of_key.try_emplace(*parent.key, container.keys.size());
    if (is_new) {
      container.keys.push_back(std::move(*parent.key));
      container.items.push_back(node);
    } else {
      // A repeated key keeps its first place and takes the last value.
      container.items[slot->second] = node;
    }
    parent.key.reset();
  }

  std::size_t add(Node node) {
    nodes_.push_back(std::move(node));
    return nodes_.size() - 1;
  }

  std::vector<Node> nodes_;
  std::vector<OpenNode> open_;
  std::optional<std::size_t> root_;
  bool seen_document_ = false;
};

}  // namespace

std::string yaml_to_json(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  Parser parser(text);
  DocumentBuilder builder;
  for (bool done = false; !done;) {
    Event event;
    parser.next(event);
    done = builder.take(*event);
  }
  return builder.json();
}

}  // namespace zpx::tolbrin
