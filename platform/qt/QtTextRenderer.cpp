/*
 * Measures and draws multi-line text in Windows-1252 bytes with Qt's fonts, straight into a
 * Bitmap32. Both paths turn a FontSpec into a QFont through the cached face lookup, split the text
 * into lines and convert each line to UTF-16. The font database needs a running QGuiApplication,
 * so the constructor sees to that before anything is measured or drawn.
 */
#include "platform/qt/QtTextRenderer.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>

#include "base/TextLines.h"
#include "platform/qt/QtRuntime.h"

namespace show {

namespace {

// Windows-1252 in 0x80..0x9F; the rest of the code page is Latin-1. 0 marks the five
// unassigned codes, which show as the replacement character.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One byte becomes one UTF-16 unit: 0x80 goes through the table to 0x20AC, 0x81 has no entry and
// becomes 0xFFFD, and 0xE9 keeps its value.
QString fromAnsi(std::string_view s) {
  QString out;
  out.reserve(qsizetype(s.size()));
  for (unsigned char c : s) {
    if (c >= 0x80 && c < 0xA0)
      out.append(QChar(kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : char16_t(0xFFFD)));
    else
      out.append(QChar(char16_t(c)));
  }
  return out;
}

// Face names are resolved once per name; the font database lookup is not cheap.
const QString& familyFor(const std::string& face) {
  // Shared by all callers without a lock. Entries are never removed and map nodes do not move, so
  // the returned references stay valid as the cache grows. A fallback is cached as well, under the
  // name that was asked for.
  static std::map<std::string, QString> cache;
  auto it = cache.find(face);
  if (it != cache.end()) return it->second;
  const QString wanted = fromAnsi(face);
  QString family;
  if (!wanted.isEmpty() && QFontDatabase::hasFamily(wanted)) {
    family = wanted;
  } else {
    // Verdana, the captions' default, is rarely installed on Linux; a humanist sans of
    // similar width keeps the layout close.
    for (const char* f : {"Verdana", "DejaVu Sans", "Liberation Sans", "Noto Sans"}) {
      if (QFontDatabase::hasFamily(QString::fromLatin1(f))) {
        family = QString::fromLatin1(f);
        break;
      }
    }
    // Last resort when none of the listed families is installed.
    if (family.isEmpty()) family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }
  return cache.emplace(face, family).first->second;
}

// The size is rounded to whole pixels: 10 pt is 13.33 and becomes 13. The lower bound of 1 is
// there because Qt rejects a pixel size of zero or less.
QFont makeFont(const FontSpec& fontSpec, bool antialias) {
  QFont f(familyFor(fontSpec.face));
  // Points at 96 pixels per inch, the desktop's resolution, whatever the platform says.
  f.setPixelSize(std::max(1, int(std::lround(fontSpec.sizePt * 96.0 / 72.0))));
  f.setUnderline(fontSpec.style & kFontUnderline);
  f.setBold(fontSpec.style & kFontBold);
  f.setItalic(fontSpec.style & kFontItalic);
  f.setStrikeOut(fontSpec.style & kFontStrikeOut);
  f.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

}  // namespace

QtTextRenderer::QtTextRenderer() {
  ensureQtGui();
}

std::string QtTextRenderer::resolvedFamily(const std::string& face) {
  ensureQtGui();
  return familyFor(face).toStdString();
}

// The width is that of the widest line, the height the font's line height times the number of
// lines: three lines of 15 pixels give 45. The font is built without antialiasing here.
TextExtent QtTextRenderer::measure(const FontSpec& font, std::string_view text) {
  const QFontMetrics fm(makeFont(font, false));
  const auto lines = splitLines(text);
  int width = 0;
  for (std::string_view line : lines) width = std::max(width, fm.horizontalAdvance(fromAnsi(line)));
  return {width, fm.height() * int(lines.size())};
}

// x and y give the top left corner of the text, not its baseline. With y = 20, an ascent of 12 and
// a line height of 15, the baselines fall at 32, 47 and so on. Text beyond the bitmap's edges is
// clipped by the painter.
void QtTextRenderer::draw(Bitmap32& target, const FontSpec& font, int x, int y, std::string_view text,
                          Pixel color, bool antialias) {
  if (target.empty() || text.empty()) return;
  // Wraps the target's own memory, so the painter writes directly into the bitmap and nothing is
  // copied back.
  QImage image(reinterpret_cast<uchar*>(target.data()), target.width(), target.height(),
               qsizetype(target.width()) * 4, QImage::Format_ARGB32);
  QPainter p(&image);
  const QFont f = makeFont(font, antialias);
  p.setFont(f);
  p.setRenderHint(QPainter::TextAntialiasing, antialias);
  // The text colour is opaque whatever the top byte of color holds.
  p.setPen(QColor::fromRgb(color | 0xFF000000u));
  const QFontMetrics fm(f);
  int baseline = y + fm.ascent();
  for (std::string_view line : splitLines(text)) {
    p.drawText(QPoint(x, baseline), fromAnsi(line));
    baseline += fm.height();
  }
}

}  // namespace show
