#include "compiler/write_env.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <map>
#include <memory>
#include <system_error>

#include "base/error.h"
#include "base/file_facts.h"
#include "base/folder_handle.h"
#include "base/folder_lock.h"
#include "base/template_text.h"
#include "base/text.h"
#include "base/text_file.h"
#include "base/transient_refusal.h"
#include "compiler/kept_edits.h"

namespace zpx::compiler {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view BACKUP_SUFFIX = ".bak";

// Far above any document the program writes; a larger file at a document's place is no
// document of ours and is not read into memory.
constexpr std::uintmax_t MAX_DOCUMENT_BYTES = std::uintmax_t{16} << 20;

// The relative name's forward slashes separate folders on every platform.
fs::path join_relative(const fs::path& target, std::string_view relative) {
  fs::path path = target;
  std::size_t start = 0;
  for (std::size_t end; (end = relative.find('/', start)) != std::string_view::npos;
       start = end + 1) {
    path /= utf8_path(relative.substr(start, end - start));
  }
  path /= utf8_path(relative.substr(start));
  return path;
}

// A name beside `name` that no other writer picks at the same moment.
fs::path temporary_beside(const fs::path& name) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = temporary_name_seed();
  fs::path temporary = name;
  temporary += ".zpx-" + std::to_string(seed) + "-" + std::to_string(counter++) + ".tmp";
  return temporary;
}

constexpr std::string_view LINK_REFUSED =
    ": is a link; the documents are written only inside the target folder, so nothing was "
    "written";

// The target's folders, each opened once through the one above it and never through a link,
// and kept open from the plan to the last rename: a folder swapped for a link after it was
// checked changes nothing of where the files go.
class Folders {
 public:
  explicit Folders(const fs::path& target) : target_(target) { open_root(); }

  // The folder of the document `relative`: nothing when it does not exist yet and `make` is
  // false; with `make`, the missing folders are made (`made` gets each, outermost first).
  const FolderHandle* of(std::string_view relative, bool make) {
    if (!root_) {
      if (!make) return nullptr;
      if (!open_root()) throw Error(path_text(target_) + ": cannot be opened as a folder");
    }
    const FolderHandle* folder = root_.get();
    for (std::size_t slash = relative.find('/'); slash != std::string_view::npos;
         slash = relative.find('/', slash + 1)) {
      const std::string key(relative.substr(0, slash));
      auto held = held_.find(key);
      if (held == held_.end()) {
        const std::size_t start = key.rfind('/') == std::string::npos ? 0 : key.rfind('/') + 1;
        bool made = false, link = false;
        std::optional<FolderHandle> sub =
            folder->sub(utf8_path(std::string_view(key).substr(start)), make, made, link);
        if (link) throw Error(path_text(join_relative(target_, key)) + std::string(LINK_REFUSED));
        if (!sub) {
          if (!make) return nullptr;
          throw Error(path_text(join_relative(target_, relative)) + ": cannot create its folder " +
                      path_text(join_relative(target_, key)));
        }
        if (made) this->made.emplace_back(folder, utf8_path(key.substr(start)));
        held = held_.emplace(key, std::make_unique<FolderHandle>(std::move(*sub))).first;
      }
      folder = held->second.get();
    }
    return folder;
  }

  std::vector<std::pair<const FolderHandle*, fs::path>> made;

 private:
  bool open_root() {
    if (std::optional<FolderHandle> root = FolderHandle::open(target_)) {
      root_ = std::make_unique<FolderHandle>(std::move(*root));
    }
    return root_ != nullptr;
  }

  fs::path target_;
  std::unique_ptr<FolderHandle> root_;
  std::map<std::string, std::unique_ptr<FolderHandle>> held_;
};

// The last part of a relative name.
fs::path leaf_of(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  return utf8_path(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
}

// Readers see the old file or the new one, never a part: the bytes go to a temporary file
// beside `name` in `folder`, with the permissions and owner of `like` when given, that later
// takes the file's place. Returns the temporary file's name; `shown` names the file in errors.
fs::path stage_file(const FolderHandle& folder, const fs::path& name, const fs::path& shown,
                    std::string_view bytes, const std::optional<FileOwnership>& like) {
  const fs::path temporary = temporary_beside(name);
  const std::string failure = folder.write_new(temporary, bytes, like);
  if (failure.empty()) return temporary;
  folder.remove(temporary);
  throw Error(path_text(shown) + ": cannot be written (" + failure + ")");
}

// The backup of the document `name`, staged beside `backup`: where the document is a file of
// one name, read through its folder, a second name of it (the same bytes, owner and
// permissions, nothing copied), which the document's replacement leaves as the backup's only
// name; else, or where the folder takes no link, a copy of the bytes read.
fs::path stage_backup(const FolderHandle& folder, const fs::path& name, const fs::path& backup,
                      const fs::path& shown, const std::string& bytes,
                      const std::optional<FileOwnership>& like,
                      const std::optional<FileIdentity>& identity) {
  if (identity && identity->names == 1) {
    const fs::path temporary = temporary_beside(backup);
    if (!folder.link(name, temporary)) {
      // The name may lead to another file since it was read: then its bytes are not the backup.
      const std::optional<FileIdentity> linked = folder.identity(temporary);
      if (linked && linked->volume == identity->volume && linked->index == identity->index) {
        return temporary;
      }
      folder.remove(temporary);
    }
  }
  return stage_file(folder, backup, shown, bytes, like);
}

// The bytes of an existing document, read through its folder (a document that is a link inside
// the target is read by its path, as refuse_links_out allowed it). Bytes that are `compiled`,
// the text this run makes of the document, need no UTF-8 check: the program builds its texts
// from checked ones.
// `identity` gets the file's identity when it was read through its folder.
std::string read_document(const FolderHandle* folder, const fs::path& path,
                          std::uintmax_t max_bytes, std::string_view compiled,
                          std::optional<FileIdentity>& identity) {
  if (folder == nullptr) return read_text_bytes(path, path_text(path), max_bytes);
  FolderHandle::Read read = folder->read(path.filename(), max_bytes);
  if (read.link) return read_text_bytes(path, path_text(path), max_bytes);
  identity = read.identity;
  if (read.too_large) throw Error(path_text(path) + ": is " + read.failure);
  if (!read.bytes) throw Error(path_text(path) + ": cannot be read (" + read.failure + ")");
  if (*read.bytes == compiled) return std::move(*read.bytes);
  if (const auto bad = first_invalid_utf8(*read.bytes)) {
    const TextPosition at = position_of(*read.bytes, *bad);
    throw Error(path_text(path) + ": not valid UTF-8 text (line " + std::to_string(at.line) +
                ", column " + std::to_string(at.column) + ")");
  }
  return std::move(*read.bytes);
}

// What is at `path`, links followed; a missing file is no failure.
fs::file_status status_at(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    throw Error(path_text(path) + ": cannot be examined (" + ec.message() + ")");
  }
  return status;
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

// The target folder as the links in its path lead to it, or nothing when it is no folder (then
// nothing is written there, and the plan says why).
std::optional<fs::path> folder_inside(const fs::path& target) {
  std::error_code ec;
  if (!fs::is_directory(target, ec)) return std::nullopt;
  fs::path inside = fs::canonical(target, ec);
  if (ec) return std::nullopt;
  return inside;
}

// The program writes inside the target folder only: a document's folder that is a link, or a
// document that is a link leading out of the target, would have it replace a file elsewhere
// (a cloned repository can hold ".claude" -> "~/.claude"). `inside` is folder_inside(target).
void refuse_links_out(const fs::path& target, const std::optional<fs::path>& inside,
                      std::string_view relative) {
  if (!inside) return;
  std::error_code ec;
  for (std::size_t slash = relative.find('/'); slash != std::string_view::npos;
       slash = relative.find('/', slash + 1)) {
    const fs::path folder = join_relative(target, relative.substr(0, slash));
    if (fs::is_symlink(fs::symlink_status(folder, ec))) {
      throw Error(path_text(folder) +
                  ": is a link; the documents are written only inside the target folder, so "
                  "nothing was written");
    }
  }
  const fs::path path = join_relative(target, relative);
  if (!fs::is_symlink(fs::symlink_status(path, ec))) return;
  const fs::path end = link_end(path);
  if (!lies_inside(end, *inside)) {
    throw Error(path_text(path) + ": is a link to " + path_text(end) +
                ", outside the target folder; nothing was written");
  }
}

// Only a regular file is backed up and replaced; anything else could block the run (a named
// pipe) or never end (a device).
// `status` is what is there, links followed.
void refuse_special(const fs::path& path, const fs::file_status& status) {
  std::error_code ec;
  if (fs::is_directory(status)) throw Error(path_text(path) + ": is a folder, not a file");
  if (!fs::is_regular_file(status)) {
    const bool link = fs::is_symlink(fs::symlink_status(path, ec));
    throw Error(path_text(path) + ": is " + (link ? "a link to " : "") +
                std::string(file_kind(status.type())) +
                ", not a regular file; it is neither backed up nor replaced");
  }
}

fs::path backup_of(const fs::path& path) {
  fs::path backup = path;
  backup += BACKUP_SUFFIX;
  return backup;
}

// The folders a document needs must be folders or not exist yet. (A folder that takes no new
// files shows when the new texts are staged, before anything is replaced.)
void refuse_blocked_folder(const fs::path& path) {
  std::error_code ec;
  fs::path folder = path.parent_path();
  fs::file_status status;
  while (!folder.empty()) {
    status = fs::status(folder, ec);
    if (fs::exists(status)) break;
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  if (folder.empty()) {
    folder = ".";
    status = fs::status(folder, ec);
  }
  if (!fs::is_directory(status)) {
    throw Error(path_text(path) + ": cannot create its folder " + path_text(path.parent_path()) +
                " (" + path_text(folder) + " is no folder)");
  }
}

// A plan must not call a target out of date that no run can write: a link there that leads
// nowhere, or a missing folder whose nearest existing folder takes no new entries.
void refuse_unwritable_target(const fs::path& target) {
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(target, ec);
  if (fs::is_symlink(own) && !fs::exists(fs::status(target, ec))) {
    throw Error(path_text(target) + ": is a link to " + path_text(fs::read_symlink(target, ec)) +
                ", which does not exist; nothing can be written there");
  }
  if (fs::exists(own)) return;
  fs::path folder = target.parent_path();
  while (!folder.empty() && !fs::exists(fs::symlink_status(folder, ec)) &&
         folder != folder.parent_path()) {
    folder = folder.parent_path();
  }
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(fs::status(folder, ec))) return;  // refuse_blocked_folder names it
  if (const std::optional<std::string> refusal = write_refusal(folder)) {
    throw Error(path_text(target) + ": cannot be created (" + path_text(folder) + ": " + *refusal +
                ")");
  }
}

// A backup takes the place of whatever file holds its name; a folder there would refuse it.
// `entry` is the backup's as its folder shows it, when the folder is held.
void refuse_blocked_backup(const fs::path& path, const FolderHandle* folder,
                           const std::optional<FolderHandle::Entry>& entry) {
  std::error_code ec;
  const fs::path backup = backup_of(path);
  if (folder ? entry && entry->folder : fs::is_directory(fs::symlink_status(backup, ec))) {
    throw Error(path_text(backup) + ": is a folder, so " + path_text(path.filename()) +
                " cannot be backed up");
  }
}

// A rename refused after the first replacement would leave a mixed set, so the plan asks first
// what the folder lets this process replace.
// `entry` is the file's as its folder shows it, when the folder is held.
void refuse_unreplaceable(const FolderHandle* folder, const fs::path& path,
                          const std::optional<FolderHandle::Entry>& entry) {
  std::optional<std::string> refusal;
  if (!folder) {
    refusal = replace_refusal(path);
  } else if (entry) {
    refusal = folder->replace_refusal(path.filename(), *entry);
  }
  if (refusal) {
    throw Error(path_text(path) + ": cannot be replaced (" + *refusal + "); nothing was written");
  }
}

// The lines in which a file of the program has its header: a front matter may come first.
constexpr std::size_t HEADER_LINES = 12;

// True for a file with text but none of `headers` at the start of its first lines: the agent's
// file someone wrote before the program was first used.
bool written_by_hand(std::string_view current, OwnHeaders headers) {
  if (headers.empty() || trim(current).empty()) return false;
  std::size_t start = 0;
  for (std::size_t line = 0; line < HEADER_LINES && start < current.size(); ++line) {
    const std::size_t end = std::min(current.find('\n', start), current.size());
    const std::string_view text = current.substr(start, end - start);
    for (const std::string_view header : headers) {
      if (text.starts_with(header)) return false;
    }
    start = end + 1;
  }
  return true;
}

// The new text with the whole hand-written file in one keep block after it, as the next run
// keeps it again.
KeptText adopted(std::string_view current, const std::string& text) {
  constexpr std::string_view BOM = "\xEF\xBB\xBF";
  if (current.starts_with(BOM)) current.remove_prefix(BOM.size());
  std::string block = std::string(KEEP_OPEN) + "\n" + std::string(current);
  if (!block.ends_with('\n')) block += '\n';
  block += std::string(KEEP_CLOSE) + "\n";
  KeptText kept = kept_notes(block, text);
  kept.notes.insert(kept.notes.begin(),
                    {"has no header of ZPX env, so its whole text is kept in a keep block at the "
                     "end of the new file",
                     "ZPX env의 머리말이 없어, 전체 내용을 새 파일 끝의 keep 블록에 남겼다"});
  return kept;
}

// Keeps the user's edits for one call of writing or planning: the text each document takes
// with what its keeping keeps of its current one, and the notes on them. The catalogue of
// permission atoms is read only when an existing settings file holds deny entries the new one
// lacks, and then once, so that a target holding only what the program wrote costs no more than
// before.
class EditKeeper {
 public:
  explicit EditKeeper(const KeptEditsSource& source) : source_(source) {}

  std::string text_of(const fs::path& path, const Document& document,
                      const std::optional<std::string>& current, bool writing,
                      std::vector<EditNote>& notes) {
    KeptText kept{document.text, {}};
    if (!current) {
      over_limit(document, kept);
      return tell_notes(path, std::move(kept), writing, notes);
    }
    switch (document.keeping) {
      case Keeping::none:
        break;
      case Keeping::notes:
        kept = written_by_hand(*current, document.own_headers)
                   ? adopted(*current, document.text)
                   : kept_notes(*current, document.text);
        break;
      case Keeping::settings:
        kept = kept_settings(*current, document.text, [this, &document](const json& entry) {
          return shipped(document.deny_form, entry);
        });
        break;
    }
    over_limit(document, kept);
    return tell_notes(path, std::move(kept), writing, notes);
  }

 private:
  // Every write of a text over its agent's limit says so, with the size written.
  static void over_limit(const Document& document, KeptText& kept) {
    if (!document.limit || document.limit->size_of(kept.text) <= document.limit->bytes) return;
    const SizeLimit& limit = *document.limit;
    const std::string size = std::to_string(limit.size_of(kept.text));
    const Bilingual& note = kept.text == document.text ? limit.over : limit.over_with_kept;
    kept.notes.push_back(
        {fill_template(note.en, {{"bytes", size}}), fill_template(note.ko, {{"bytes", size}})});
  }

  static std::string tell_notes(const fs::path& path, KeptText kept, bool writing,
                                std::vector<EditNote>& notes) {
    const std::string at = path_text(path) + ": ";
    const std::string backup = path_text(backup_of(path).filename());
    for (const EditNote& note : kept.notes) {
      EditNote told{at + note.en, at + note.ko};
      if (writing) {
        told.en += " (its old text is in " + backup + ")";
        told.ko += " (예전 내용은 " + backup + "에 있음)";
      }
      notes.push_back(std::move(told));
    }
    return std::move(kept.text);
  }

  // True when `entry` is a shipped deny value in the form `form` gives it.
  bool shipped(DenyForm form, const json& entry) {
    auto found = std::find_if(forms_.begin(), forms_.end(),
                              [form](const auto& known) { return known.first == form; });
    if (found == forms_.end()) {
      if (!denies_) denies_ = shipped_denies(source_.base, source_.yaml);
      std::vector<json> values;
      for (const json& value : *denies_) {
        if (!form) {
          values.push_back(value);
        } else if (std::optional<json> formed = form(value)) {
          values.push_back(std::move(*formed));
        }
      }
      found = forms_.emplace(forms_.end(), form, std::move(values));
    }
    return std::find(found->second.begin(), found->second.end(), entry) != found->second.end();
  }

  const KeptEditsSource& source_;
  std::optional<std::vector<json>> denies_;
  std::vector<std::pair<DenyForm, std::vector<json>>> forms_;
};

// The three documents, then the other agents' files.
std::vector<const Document*> documents_of(const CompileResult& result) {
  std::vector<const Document*> documents;
  for (const Document& document : result.files) documents.push_back(&document);
  for (const Document& document : result.agent_files) documents.push_back(&document);
  return documents;
}

// One document on its way from the plan to its place.
struct PendingDocument {
  fs::path path;
  PlannedDocument document;
  std::optional<std::string> bytes;  // the file there now, exactly: its backup
  std::optional<FileOwnership> previous;
  std::optional<FileIdentity> identity;  // of the file there now, read through its folder
  bool had_backup = false;               // a backup of an earlier run is there
  std::string new_bytes;
  std::size_t rendered = 0;  // the document's text before keeping
  std::optional<SizeLimit> limit;
  bool states_sizes = false;
};

// The guide says what a limited document's size is as written, kept blocks included.
void restate_sizes(std::vector<PendingDocument>& steps) {
  for (const PendingDocument& limited : steps) {
    if (!limited.limit || !limited.limit->restated) continue;
    const std::size_t written = limited.document.text.size();
    if (written == limited.rendered) continue;
    for (PendingDocument& guide : steps) {
      if (!guide.states_sizes) continue;
      guide.document.text =
          limited.limit->restated(std::move(guide.document.text), limited.rendered, written);
    }
  }
}

struct WritePlan {
  std::vector<PendingDocument> steps;
  std::vector<EditNote> notes;
  std::unique_ptr<Folders> folders;  // held from the plan to the last rename
};

// Every check on the documents, their folders and their backups, and the new texts; nothing is
// written. `writing` adds what only writing needs: that each file there may be replaced and
// backed up, and its bytes for the backup.
WritePlan plan_writing(const fs::path& target, const CompileResult& result,
                       const KeptEditsSource& source, bool writing) {
  const auto documents = documents_of(result);
  if (!writing) refuse_unwritable_target(target);
  const std::optional<fs::path> inside = folder_inside(target);
  for (const Document* document : documents) refuse_links_out(target, inside, document->name);
  // A target that cannot be made is told by its own reason, not by the folder it leaves unopened.
  if (writing) refuse_unwritable_target(target);
  EditKeeper keeper(source);
  WritePlan plan;
  plan.folders = std::make_unique<Folders>(target);
  for (const Document* document : documents) {
    const std::string& relative = document->name;
    PendingDocument step;
    step.path = join_relative(target, relative);
    const fs::path& path = step.path;
    refuse_blocked_folder(path);
    std::optional<std::string> current;
    if (const fs::file_status status = status_at(path); fs::exists(status)) {
      refuse_special(path, status);
      // The checks that decide the writing look through the folder that will be written.
      const FolderHandle* folder = plan.folders->of(relative, false);
      if (writing) {
        // Replacing needs only the folder's permission, so a file the user made read-only
        // would come back writable; it is refused as writing it in place would be.
        if (const std::optional<std::string> refusal = write_refusal(path)) {
          throw Error(path_text(path) + ": cannot be written (" + *refusal + ")");
        }
        // One look at the file and one at its backup serve every check below.
        std::optional<FolderHandle::Entry> file, backup;
        if (folder) {
          file = folder->entry(path.filename());
          backup = folder->entry(backup_of(path).filename());
        }
        refuse_blocked_backup(path, folder, backup);
        refuse_unreplaceable(folder, path, file);
        refuse_unreplaceable(folder, backup_of(path), backup);
        if (folder) {
          if (file) step.previous = file->ownership;
        } else {
          step.previous = ownership_of(path);
        }
        std::error_code ec;
        step.had_backup = folder ? backup && backup->file
                                 : fs::is_regular_file(fs::symlink_status(backup_of(path), ec));
      }
      step.bytes = read_document(folder, path, MAX_DOCUMENT_BYTES, document->text, step.identity);
      current = normalize_line_ends(*step.bytes);
      // Only a backup needs the bytes themselves.
      if (!writing) step.bytes.reset();
    }
    std::string new_text = keeper.text_of(path, *document, current, writing, plan.notes);
    // Where a line ends in one byte the text is its own size, and counting its lines costs a
    // pass over every byte.
    const std::size_t extra_per_line = platform_line_end().size() - 1;
    const std::size_t line_ends =
        extra_per_line == 0
            ? 0
            : static_cast<std::size_t>(std::count(new_text.begin(), new_text.end(), '\n'));
    const std::size_t new_size = new_text.size() + line_ends * extra_per_line;
    // What the program writes it must read again on the next run.
    if (new_size > MAX_DOCUMENT_BYTES) {
      throw Error(path_text(path) + ": would be " + std::to_string(new_size) +
                  " bytes, larger than the " + std::to_string(MAX_DOCUMENT_BYTES >> 20) +
                  " MiB the program reads back as a document; nothing was written");
    }
    step.rendered = document->text.size();
    step.limit = document->limit;
    step.states_sizes = document->states_sizes;
    step.document = {relative, std::move(current), std::move(new_text)};
    plan.steps.push_back(std::move(step));
  }
  restate_sizes(plan.steps);
  for (PendingDocument& step : plan.steps) {
    if (writing) step.new_bytes = to_platform_line_ends(step.document.text);
  }
  return plan;
}

// A file staged beside its destination, in the destination's folder.
struct Staged {
  const FolderHandle* folder;
  fs::path temporary;
  fs::path destination;  // its name in the folder
  fs::path shown;        // its path, for messages
  std::size_t step;
  bool backup;
  fs::path aside;  // an old backup there, kept by a hard link while a failure may need it
};

// What a failure after the first replacement does: each destination already renamed gets its
// old file back (a document its bytes, staged afresh; a backup the link kept aside) or goes,
// last first. Returns the documents that could not be put back, in order.
std::vector<std::string> put_back(WriteSystem& system, const std::vector<PendingDocument>& steps,
                                  const std::vector<Staged>& staged, std::size_t renamed) {
  std::vector<std::string> left;
  for (std::size_t i = renamed; i-- > 0;) {
    const Staged& entry = staged[i];
    const PendingDocument& step = steps[entry.step];
    std::error_code ec;
    if (!entry.backup && step.bytes) {
      try {
        const fs::path again =
            stage_file(*entry.folder, entry.destination, entry.shown, *step.bytes, step.previous);
        ec = system.rename(*entry.folder, again, entry.destination);
        if (ec) entry.folder->remove(again);
      } catch (const Error&) {
        ec = std::make_error_code(std::errc::io_error);
      }
    } else if (!entry.backup || !step.had_backup) {
      ec = system.remove(*entry.folder, entry.destination);
    } else if (!entry.aside.empty()) {
      ec = system.rename(*entry.folder, entry.aside, entry.destination);
    }
    if (ec && !entry.backup) left.push_back(step.document.name);
  }
  std::reverse(left.begin(), left.end());
  return left;
}

// All new texts and backups go to disk first, so that a full disk leaves every file as it was;
// then each takes its place, the backup before its document, all through the folders the plan
// opened. A refused rename puts back what was already replaced.
std::vector<std::string> stage_and_replace(WritePlan& plan, WriteSystem& system) {
  const std::vector<PendingDocument>& steps = plan.steps;
  Folders& folders = *plan.folders;
  std::vector<Staged> staged;
  const auto undo = [&staged, &folders](std::size_t from) {
    for (std::size_t i = from; i < staged.size(); ++i) {
      staged[i].folder->remove(staged[i].temporary);
    }
    for (const Staged& entry : staged) {
      if (!entry.aside.empty()) entry.folder->remove(entry.aside);
    }
    for (auto made = folders.made.rbegin(); made != folders.made.rend(); ++made) {
      made->first->remove_folder(made->second);
    }
  };
  try {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const PendingDocument& step = steps[i];
      const FolderHandle* folder = folders.of(step.document.name, true);
      const fs::path name = leaf_of(step.document.name);
      if (step.bytes) {
        fs::path backup = name;
        backup += BACKUP_SUFFIX;
        staged.push_back({folder,
                          stage_backup(*folder, name, backup, backup_of(step.path), *step.bytes,
                                       step.previous, step.identity),
                          backup,
                          backup_of(step.path),
                          i,
                          true,
                          {}});
      }
      staged.push_back({folder,
                        stage_file(*folder, name, step.path, step.new_bytes, step.previous),
                        name,
                        step.path,
                        i,
                        false,
                        {}});
    }
  } catch (const Error& e) {
    undo(0);
    throw Error(std::string(e.what()) + "; nothing was replaced");
  }
  // The documents' old bytes are in memory; an old backup is kept by a link while it may be
  // needed. Where no link can be made, a failure leaves the newer backup in its place.
  for (Staged& entry : staged) {
    if (!entry.backup || !steps[entry.step].had_backup) continue;
    const fs::path aside = temporary_beside(entry.destination);
    if (!entry.folder->link(entry.destination, aside)) entry.aside = aside;
  }
  std::vector<std::string> written;
  for (std::size_t i = 0; i < staged.size(); ++i) {
    const std::error_code ec =
        system.rename(*staged[i].folder, staged[i].temporary, staged[i].destination);
    if (!ec) {
      if (!staged[i].backup) written.push_back(steps[staged[i].step].document.name);
      continue;
    }
    const std::vector<std::string> left = put_back(system, steps, staged, i);
    undo(i);
    std::string outcome = "; no document was replaced";
    if (!left.empty()) {
      std::vector<std::string> rest;
      for (const PendingDocument& step : steps) {
        if (std::find(left.begin(), left.end(), step.document.name) == left.end()) {
          rest.push_back(step.document.name);
        }
      }
      outcome = "; replaced: " + join(left, ", ") + "; not replaced: " + join(rest, ", ");
    } else if (i > 0) {
      outcome = "; the files already replaced were put back, so no document was replaced";
    }
    throw Error(path_text(staged[i].shown) + ": cannot be written (" + ec.message() + ")" +
                outcome);
  }
  for (const Staged& entry : staged) {
    if (!entry.aside.empty()) entry.folder->remove(entry.aside);
  }
  return written;
}

// Long enough for another run to finish its renames, short enough that a hook never hangs.
constexpr std::chrono::milliseconds LOCK_PATIENCE{3000};

void remove_empty(const std::vector<fs::path>& made) {
  std::error_code ignored;
  for (auto folder = made.rbegin(); folder != made.rend(); ++folder) fs::remove(*folder, ignored);
}

// The target's lock, held from the plan to the last rename. A missing target is made first, so
// that two first runs lock the same folder; `made` gets the folders made. No lock where the
// target cannot be made or opened: the plan then names what is wrong there.
std::optional<FolderLock> lock_target(const fs::path& target, std::vector<fs::path>& made) {
  std::error_code ec;
  for (fs::path folder = target; !folder.empty() && !fs::exists(fs::symlink_status(folder, ec));
       folder = folder.parent_path()) {
    made.insert(made.begin(), folder);
    if (folder == folder.parent_path()) break;
  }
  if (!made.empty() && (fs::create_directories(target, ec), ec)) {
    remove_empty(made);
    made.clear();
    return std::nullopt;
  }
  bool busy = false;
  std::optional<FolderLock> lock = FolderLock::take(target, LOCK_PATIENCE, busy);
  if (busy) {
    remove_empty(made);
    throw Error(path_text(target) +
                ": is busy: another run of zpx-env is writing there; nothing was written, try "
                "again in a moment");
  }
  return lock;
}

void pass_on_notes(const KeptEditsSource& source, const std::vector<EditNote>& notes) {
  if (!source.note) return;
  for (const EditNote& note : notes) source.note(note);
}

}  // namespace

std::vector<PlannedDocument> planned_env(const fs::path& target, const CompileResult& result,
                                         const KeptEditsSource& source) {
  WritePlan plan = plan_writing(target, result, source, false);
  pass_on_notes(source, plan.notes);
  std::vector<PlannedDocument> planned;
  for (PendingDocument& step : plan.steps) planned.push_back(std::move(step.document));
  return planned;
}

// Tried again while another process holds the file for a moment (Windows).
std::error_code WriteSystem::rename(const FolderHandle& folder, const fs::path& from,
                                    const fs::path& to) {
  return retry_transient([&] { return folder.rename(from, to); });
}

std::error_code WriteSystem::remove(const FolderHandle& folder, const fs::path& name) {
  return retry_transient([&] { return folder.remove(name); });
}

WriteSystem& WriteSystem::real() {
  static WriteSystem system;
  return system;
}

std::vector<std::string> write_env(const fs::path& target, const CompileResult& result,
                                   const KeptEditsSource& source, WriteSystem& system) {
  std::vector<fs::path> made;
  const std::optional<FolderLock> lock = lock_target(target, made);
  std::vector<std::string> written;
  WritePlan plan;
  try {
    plan = plan_writing(target, result, source, true);
    written = stage_and_replace(plan, system);
  } catch (...) {
    remove_empty(made);
    throw;
  }
  pass_on_notes(source, plan.notes);
  return written;
}

}  // namespace zpx::compiler
