// Prints why the folder given cannot be replaced whole, or "ok": the check of the update run as
// whichever user starts this program.
#include <cstdio>

#include "base/text_file.h"
#include "update/replace_check.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto why = zpx::update::replace_blocker(zpx::utf8_path(argv[1]));
  std::printf("%s\n", why ? why->c_str() : "ok");
  return 0;
}
