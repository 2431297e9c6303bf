#include <io.h>

#include "ai/wait_line.h"

namespace zpx::ai {

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

}  // namespace zpx::ai
