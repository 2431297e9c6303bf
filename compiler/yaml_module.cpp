/*
 * Loads a C-interface YAML library once per process, then turns YAML text into JSON by calling it
 * and parsing its answer. The finished module is published through an atomic pointer that
 * load_yaml checks first, so a load must have succeeded before any parse.
 */
#include "compiler/yaml_module.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "base/dynamic_library.h"
#include "base/error.h"
#include "base/json_reader.h"

#ifndef ZPX_MODULE_SUFFIX
#define ZPX_MODULE_SUFFIX ".so"
#endif

namespace zpx::compiler {
namespace {

using LoadYamlFn = int (*)(const char*, std::size_t, char**);
using FreeFn = void (*)(char*);

struct Module {
  DynamicLibrary library;
  LoadYamlFn load;
  FreeFn release;
};

std::once_flag g_once;
std::atomic<const Module*> g_module{nullptr};

}  // namespace

std::string yaml_module_file_name() { return std::string("_tolbrin") + ZPX_MODULE_SUFFIX; }

void load_yaml_module(const std::filesystem::path& path) {
  // An exception leaving the lambda does not set g_once, so a later call tries again.
  std::call_once(g_once, [&] {
    DynamicLibrary library(path);
    auto load = reinterpret_cast<LoadYamlFn>(library.symbol("load_yaml"));
    auto release = reinterpret_cast<FreeFn>(library.symbol("tolbrin_free"));
    // Kept until the process ends: parsed values never point into it, but unloading buys nothing.
    g_module.store(new Module{std::move(library), load, release});
  });
}

bool yaml_module_loaded() { return g_module.load() != nullptr; }

json load_yaml(std::string_view text, const std::string& shown_as) {
  const Module* module = g_module.load();
  if (module == nullptr) throw Error(shown_as + ": the YAML module is not loaded");
  char* raw = nullptr;
  const int status = module->load(text.data(), text.size(), &raw);
  // Hands the text back to the module's own release function on every exit, the throws below
  // included; a null result skips the call and reads as empty.
  std::unique_ptr<char, FreeFn> out(raw, module->release);
  const std::string answer = out ? std::string(out.get()) : std::string();
  if (status != 0) throw Error(shown_as + ": " + answer);
  return parse_json_or_throw(answer, shown_as + " (YAML module output)");
}

}  // namespace zpx::compiler
