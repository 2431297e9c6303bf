// UTF-8 text of the core as Qt text.
#pragma once

#include <string_view>

#include <QString>

namespace zpx::gui {

inline QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace zpx::gui
