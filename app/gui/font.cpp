#include "app/gui/font.h"

#include <QFontDatabase>
#include <QHash>
#include <QRawFont>

#include "app/gui/palette.h"

namespace zpx::gui {
namespace {

// Korean text fonts by preference, for systems without FONT.
const QStringList KOREAN_TEXT_FONTS = {"Noto Sans CJK KR", "Malgun Gothic", "Apple SD Gothic Neo",
                                       "NanumGothic",      "Noto Sans KR",  "Source Han Sans K"};

const QStringList COLOUR_EMOJI_FONTS = {"Noto Color Emoji", "Segoe UI Emoji", "Apple Color Emoji"};

// Fonts known to hold the symbols that Korean text fonts lack (✕ in Noto Sans CJK).
const QStringList SYMBOL_FONTS = {"DejaVu Sans", "Segoe UI Symbol", "Noto Sans Symbols2"};

// Hangul, digits and the non-emoji symbols and punctuation of the window's texts.
const char32_t TEXT_CHARS[] = {U'가', U'힣', U'0', U'9', U'●', U'○', U'◐', U'◑', U'✕',
                               U'⬇',  U'→',  U'·', U'—', U'–', U'…', U'①', U'②'};

// A character only emoji fonts have, to tell a colour emoji font that is really installed.
constexpr char32_t EMOJI_PROBE = U'🚀';

// One raw font per family: opening a font's file is the cost of every probe.
const QRawFont& raw_font(const QString& family) {
  static QHash<QString, QRawFont> opened;
  auto it = opened.find(family);
  if (it == opened.end()) it = opened.insert(family, QRawFont::fromFont(QFont(family)));
  return *it;
}

bool covers(const QString& family, char32_t c) {
  return raw_font(family).supportsCharacter(static_cast<uint>(c));
}

int coverage(const QString& family) {
  const QRawFont& raw = raw_font(family);
  int n = 0;
  for (char32_t c : TEXT_CHARS) n += raw.supportsCharacter(static_cast<uint>(c)) ? 1 : 0;
  return n;
}

QString pick_text_family(const QStringList& installed) {
  if (installed.contains(QString::fromUtf8(FONT.data(), FONT.size()))) {
    return QString::fromUtf8(FONT.data(), FONT.size());
  }
  // The known Korean text fonts first; only without any of them are all installed fonts
  // probed, since opening every CJK family costs more than the rest of the start.
  QStringList candidates;
  for (const QString& f : KOREAN_TEXT_FONTS) {
    if (installed.contains(f)) candidates.append(f);
  }
  for (const QString& f : candidates.isEmpty() ? installed : QStringList()) {
    if (!COLOUR_EMOJI_FONTS.contains(f) && !QFontDatabase::isFixedPitch(f) &&
        QFontDatabase::writingSystems(f).contains(QFontDatabase::Korean)) {
      candidates.append(f);
    }
  }
  QString best;
  int best_score = -1;
  for (const QString& f : candidates) {
    const int score = coverage(f);
    if (score > best_score) {
      best = f;
      best_score = score;
    }
  }
  return best.isEmpty() ? QFont().defaultFamily() : best;
}

QStringList pick_families() {
  const QStringList installed = QFontDatabase::families();
  QStringList families{pick_text_family(installed)};
  if (!emoji_family().isEmpty()) families.append(emoji_family());
  const auto covered = [&](char32_t c) {
    for (const QString& f : families) {
      if (covers(f, c)) return true;
    }
    return false;
  };
  QStringList helpers = SYMBOL_FONTS + KOREAN_TEXT_FONTS;
  for (const QString& f : installed) {
    if (!helpers.contains(f)) helpers.append(f);
  }
  for (char32_t c : TEXT_CHARS) {
    if (covered(c)) continue;
    for (const QString& f : helpers) {
      if (installed.contains(f) && covers(f, c)) {
        families.append(f);
        break;
      }
    }
  }
  return families;
}

}  // namespace

const QString& emoji_family() {
  static const QString family = [] {
    const QStringList installed = QFontDatabase::families();
    for (const QString& f : COLOUR_EMOJI_FONTS) {
      if (installed.contains(f) && covers(f, EMOJI_PROBE)) return f;
    }
    return QString();
  }();
  return family;
}

const QStringList& font_families() {
  static const QStringList families = pick_families();
  return families;
}

QFont ui_font(double pt, bool bold) {
  QFont f;
  f.setFamilies(font_families());
  f.setPointSizeF(pt);
  f.setBold(bold);
  return f;
}

QString qss_families() {
  QStringList quoted;
  for (const QString& f : font_families()) quoted.append('"' + f + '"');
  return quoted.join(", ");
}

}  // namespace zpx::gui
