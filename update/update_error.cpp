#include "update/update_error.h"

#include <cerrno>

namespace zpx::update {

Failure write_failure(int error_number) {
#ifdef EDQUOT
  if (error_number == EDQUOT) return Failure::no_space;
#endif
  return error_number == ENOSPC ? Failure::no_space : Failure::not_writable;
}

}  // namespace zpx::update
