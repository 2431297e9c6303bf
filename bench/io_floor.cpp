// The I/O floor of a headless run: read the data files, write files of given sizes, nothing else.
// usage: io_floor <out-folder> <size>... -- <data-file>...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::filesystem::path out = argv[1];
  std::vector<std::size_t> sizes;
  int i = 2;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  std::size_t total = 0;
  for (++i; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    total += text.size();
  }
  std::filesystem::create_directories(out / ".claude");
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const std::filesystem::path file =
        k % 3 == 1 ? out / ".claude" / ("f" + std::to_string(k)) : out / ("f" + std::to_string(k));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(sizes[k], 'x');
  }
  return total == 0 ? 1 : 0;
}
