#include <algorithm>
#include <atomic>
#include <iostream>
#include <iterator>
#include <random>
#include <system_error>

#include "compiler/documents.h"
#include "compiler/file_facts.h"
#include "compiler/kept_edits.h"
#include "compiler/resource_base.h"
#include "compiler/text_file.h"

namespace zpx::compiler {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view BACKUP_SUFFIX = ".bak";

// Far above any document the program writes; a larger file at a document's place is no
// document of ours and is not read into memory.
constexpr std::uintmax_t MAX_DOCUMENT_BYTES = std::uintmax_t{16} << 20;

// Paths in messages as UTF-8 on every platform.
std::string shown(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The relative name's forward slashes separate folders on every platform.
fs::path join_relative(const fs::path& target, std::string_view relative) {
  fs::path path = target;
  std::size_t start = 0;
  for (std::size_t end; (end = relative.find('/', start)) != std::string_view::npos;
       start = end + 1) {
    path /= fs::path(std::u8string(relative.begin() + start, relative.begin() + end));
  }
  path /= fs::path(std::u8string(relative.begin() + start, relative.end()));
  return path;
}

void create_parent(const fs::path& path) {
  const fs::path parent = path.parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (!ec && !fs::is_directory(parent, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    throw Error(shown(path) + ": cannot create its folder " + shown(parent) + " (" + ec.message() +
                ")");
  }
}

// A name beside `path` that no other writer picks at the same moment.
fs::path temporary_beside(const fs::path& path) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  fs::path name = path.filename();
  name += ".zpx-" + std::to_string(seed) + "-" + std::to_string(counter++) + ".tmp";
  return path.parent_path() / name;
}

// Readers see the old file or the new one, never a part: the text goes to a temporary file
// that then takes the file's place, with the permissions and owner of `like` when given.
void replace_file(const fs::path& path, std::string_view text,
                  const std::optional<FileOwnership>& like) {
  const fs::path temporary = temporary_beside(path);
  std::string failure = write_new_file(temporary, to_platform_line_ends(text), like);
  if (failure.empty()) {
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) failure = ec.message();
  }
  if (failure.empty()) return;
  std::error_code ignored;
  fs::remove(temporary, ignored);
  throw Error(shown(path) + ": cannot be written (" + failure + ")");
}

bool exists_at(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    throw Error(shown(path) + ": cannot be examined (" + ec.message() + ")");
  }
  return fs::exists(status);
}

// The path a chain of links at `path` ends at, resolved as far as it exists.
fs::path link_end(fs::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) break;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return fs::weakly_canonical(path, ec);
}

bool lies_inside(const fs::path& path, const fs::path& folder) {
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  // A trailing separator of the folder reads as an empty last part.
  if (f != folder.end() && f->empty() && std::next(f) == folder.end()) f = folder.end();
  return f == folder.end() && p != path.end();
}

// The program writes inside the target folder only: a document's folder that is a link, or a
// document that is a link leading out of the target, would have it replace a file elsewhere
// (a cloned repository can hold ".claude" -> "~/.claude").
void refuse_links_out(const fs::path& target, std::string_view relative) {
  std::error_code ec;
  if (!fs::is_directory(target, ec)) return;
  const fs::path inside = fs::canonical(target, ec);
  if (ec) return;
  for (std::size_t slash = relative.find('/'); slash != std::string_view::npos;
       slash = relative.find('/', slash + 1)) {
    const fs::path folder = join_relative(target, relative.substr(0, slash));
    if (fs::is_symlink(fs::symlink_status(folder, ec))) {
      throw Error(shown(folder) +
                  ": is a link; the documents are written only inside the target folder, so "
                  "nothing was written");
    }
  }
  const fs::path path = join_relative(target, relative);
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return;
  const fs::path end = link_end(path);
  if (!lies_inside(end, inside)) {
    throw Error(shown(path) + ": is a link to " + shown(end) +
                ", outside the target folder; nothing was written");
  }
}

// Only a regular file is backed up and replaced; anything else could block the run (a named
// pipe) or never end (a device).
void refuse_special(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) throw Error(shown(path) + ": is a folder, not a file");
  if (!fs::is_regular_file(status)) {
    const bool link = fs::is_symlink(fs::symlink_status(path, ec));
    throw Error(shown(path) + ": is " + (link ? "a link to " : "") +
                std::string(file_kind(status.type())) +
                ", not a regular file; it is neither backed up nor replaced");
  }
}

fs::path backup_of(const fs::path& path) {
  fs::path backup = path;
  backup += BACKUP_SUFFIX;
  return backup;
}

std::string read_document(const fs::path& path) {
  return read_text_file(path, shown(path), MAX_DOCUMENT_BYTES);
}

// The text each document takes with the user's edits in its current one kept, for one call of
// writing or planning. The catalogue of permission atoms is read only when an existing settings
// file holds deny entries the new one lacks, and then once, so that a target holding only what
// the program wrote costs no more than before.
class KeptEdits {
 public:
  explicit KeptEdits(const KeptEditsSource& source) : source_(source) {}

  std::string text_of(const fs::path& path, std::string_view relative, const std::string& text,
                      const std::optional<std::string>& current, bool writing) {
    if (!current) return text;
    KeptText kept{text, std::nullopt};
    if (relative == SETTINGS_JSON) {
      kept = kept_settings(*current, text, [this](const json& entry) { return shipped(entry); });
    } else if (relative == CLAUDE_MD) {
      kept = kept_notes(*current, text);
    }
    if (kept.note && source_.note) {
      std::string note = shown(path) + ": " + *kept.note;
      if (writing) note += " (its old text is in " + shown(backup_of(path).filename()) + ")";
      source_.note(note);
    }
    return std::move(kept.text);
  }

 private:
  bool shipped(const json& entry) {
    if (!denies_) {
      denies_ = shipped_denies(source_.base.empty() ? resource_base().dir : source_.base);
    }
    return std::find(denies_->begin(), denies_->end(), entry) != denies_->end();
  }

  const KeptEditsSource& source_;
  std::optional<std::vector<json>> denies_;
};

// The three documents, then the other agents' files.
std::vector<const std::pair<std::string, std::string>*> documents_of(const CompileResult& result) {
  std::vector<const std::pair<std::string, std::string>*> documents;
  for (const auto& entry : result.files) documents.push_back(&entry);
  for (const auto& entry : result.agent_files) documents.push_back(&entry);
  return documents;
}

}  // namespace

std::vector<PlannedDocument> planned_env(const fs::path& target, const CompileResult& result,
                                         const KeptEditsSource& source) {
  const auto documents = documents_of(result);
  for (const auto* entry : documents) refuse_links_out(target, entry->first);
  KeptEdits kept(source);
  std::vector<PlannedDocument> planned;
  for (const auto* entry : documents) {
    const auto& [relative, text] = *entry;
    const fs::path path = join_relative(target, relative);
    std::optional<std::string> current;
    if (exists_at(path)) {
      refuse_special(path);
      current = read_document(path);
    }
    std::string new_text = kept.text_of(path, relative, text, current, false);
    planned.push_back({relative, std::move(current), std::move(new_text)});
  }
  return planned;
}

std::vector<std::string> write_env(const fs::path& target, const CompileResult& result,
                                   const KeptEditsSource& source) {
  const auto documents = documents_of(result);
  for (const auto* entry : documents) refuse_links_out(target, entry->first);
  KeptEdits kept(source);
  std::vector<std::string> written;
  for (const auto* entry : documents) {
    const auto& [relative, text] = *entry;
    const fs::path path = join_relative(target, relative);
    create_parent(path);
    std::optional<FileOwnership> previous;
    std::optional<std::string> current;
    if (exists_at(path)) {
      refuse_special(path);
      // Replacing needs only the folder's permission, so a file the user made read-only would
      // come back writable; it is refused as writing it in place would be.
      if (const std::optional<std::string> refusal = write_refusal(path)) {
        throw Error(shown(path) + ": cannot be written (" + *refusal + ")");
      }
      previous = ownership_of(path);
      current = read_document(path);
    }
    const std::string new_text = kept.text_of(path, relative, text, current, true);
    if (current) replace_file(backup_of(path), *current, previous);
    replace_file(path, new_text, previous);
    written.push_back(relative);
  }
  return written;
}

std::vector<std::string> write_env(const fs::path& target, const CompileResult& result) {
  // The window shows what it wrote, not these; they go where its other reports go.
  const KeptEditsSource source{
      {}, [](const std::string& note) { std::cerr << "zpx-env: " << note << "\n"; }};
  return write_env(target, result, source);
}

}  // namespace zpx::compiler
