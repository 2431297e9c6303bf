// The window's fonts: FONT, or where it is missing a fallback chosen from the installed fonts.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace zpx::gui {

// The family list of every window font: FONT when installed, otherwise the installed text font
// with Korean glyphs that covers most of the window's symbols; then the colour emoji font; then,
// for any symbol or Hangul that neither covers, a font that has it. Text font first, so spaces
// and digits never come from the emoji font. Computed once; needs a QGuiApplication.
const QStringList& font_families();

// The installed colour emoji family, or empty.
const QString& emoji_family();

// FONT (with its fallback) at `pt` points.
QFont ui_font(double pt, bool bold = false);

// font_families() quoted for a style sheet's font-family.
QString qss_families();

}  // namespace zpx::gui
