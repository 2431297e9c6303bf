// A stand-in for robocopy in the update tests, since Wine's robocopy is a stub that copies
// nothing: `robocopy SOURCE DEST /E ...` copies the tree of SOURCE over DEST, replacing files
// that exist, and appends its whole command line to the file named by ZPX_COPY_LOG. Ends with 1,
// robocopy's status for "files were copied", or 16 when the copy fails.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int wmain(int argc, wchar_t** argv) {
  namespace fs = std::filesystem;
  if (const wchar_t* log = _wgetenv(L"ZPX_COPY_LOG")) {
    std::ofstream out{fs::path(log), std::ios::binary | std::ios::app};
    const std::wstring line = GetCommandLineW();
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, text.data(), size, nullptr, nullptr);
    out << text << "\n";
  }
  if (argc < 3) return 16;
  std::error_code error;
  fs::copy(fs::path(argv[1]), fs::path(argv[2]),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  if (error) {
    std::fprintf(stderr, "robocopy stand-in: %s\n", error.message().c_str());
    return 16;
  }
  return 1;
}
