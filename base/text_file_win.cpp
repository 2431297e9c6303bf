#include "base/text_file.h"

namespace zpx {

std::string_view platform_line_end() { return "\r\n"; }

}  // namespace zpx
