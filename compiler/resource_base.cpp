#include "compiler/resource_base.h"

#include <atomic>
#include <mutex>
#include <system_error>

#include "base/error.h"

namespace zpx::compiler {
namespace {

std::once_flag g_once;
std::atomic<const ResourceBase*> g_base{nullptr};

}  // namespace

ResourceBase locate_resource_base(const std::filesystem::path& executable) {
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(executable, ec);
  if (ec) resolved = std::filesystem::absolute(executable);
  const std::filesystem::path folder = resolved.parent_path();
  if (std::filesystem::is_directory(folder / "scripts", ec)) return {folder, Layout::packaged};
  return {folder.parent_path(), Layout::source_tree};
}

void settle_resource_base(const ResourceBase& base) {
  std::call_once(g_once, [&] { g_base.store(new ResourceBase(base)); });
}

const ResourceBase& resource_base() {
  const ResourceBase* base = g_base.load();
  if (base == nullptr) throw Error("the resource folder has not been settled");
  return *base;
}

}  // namespace zpx::compiler
