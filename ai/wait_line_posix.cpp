#include <unistd.h>

#include "ai/wait_line.h"

namespace zpx::ai {

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace zpx::ai
