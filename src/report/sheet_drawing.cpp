#include "sheet_drawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace hm {

QColor partColour(const std::string& name) {
  // Light tints, so that black labels read on all of them and the diagram prints on any printer.
  static const QColor tints[] = {QColor(0xF6, 0xD8, 0xAE), QColor(0xC8, 0xE6, 0xC9),
                                 QColor(0xBB, 0xDE, 0xFB), QColor(0xF8, 0xBB, 0xD0),
                                 QColor(0xE1, 0xD5, 0xF0), QColor(0xFF, 0xF5, 0x9D)};
  const char* kinds[] = {"Side", "Front", "Back", "Base", "Divider"};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    if (name == kinds[i]) return tints[i];
  }
  return tints[std::hash<std::string>{}(name) % std::size(tints)];
}

void drawSheet(QPainter& painter, const MaterialSheets& sheets, std::size_t index,
               const SheetStock& stock, const QRectF& target) {
  if (index >= sheets.plan.sheets.size() || stock.length <= 0 || stock.width <= 0) return;
  const double scale = std::min(target.width() / static_cast<double>(stock.length),
                                target.height() / static_cast<double>(stock.width));
  if (!(scale > 0)) return;
  const QRectF sheet(target.topLeft(), QSizeF(static_cast<double>(stock.length) * scale,
                                              static_cast<double>(stock.width) * scale));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 0));
  // The trim, shaded: it is cut off before anything else.
  painter.setBrush(QColor(0xDD, 0xDD, 0xDD));
  painter.drawRect(sheet);
  const double trim = static_cast<double>(stock.trim) * scale;
  painter.setBrush(Qt::white);
  painter.drawRect(sheet.adjusted(trim, trim, -trim, -trim));

  QFont font = painter.font();
  for (const PlacedPart& p : sheets.plan.sheets[index].parts) {
    const SheetPart& part = sheets.parts[p.part];
    const QRectF r(sheet.left() + static_cast<double>(p.x) * scale,
                   sheet.top() + static_cast<double>(p.y) * scale,
                   static_cast<double>(p.length) * scale, static_cast<double>(p.width) * scale);
    painter.setBrush(partColour(part.name));
    painter.drawRect(r);
    // Name over sizes (first size first, as the cut list writes them), in the largest font up to
    // the usual size that fits; a part too small for any text stays unlabelled.
    const QString label = QString::fromStdString(part.name) + QLatin1Char('\n') +
                          QString::fromStdString(tapeText(part.length)) + QStringLiteral(" x ") +
                          QString::fromStdString(tapeText(part.width));
    const QRectF room = r.adjusted(1, 1, -1, -1);
    for (double size = 9; size >= 4; size -= 1) {
      font.setPointSizeF(size);
      const QRectF need = QFontMetricsF(font).boundingRect(room, Qt::AlignCenter, label);
      if (need.width() <= room.width() && need.height() <= room.height()) {
        painter.setFont(font);
        painter.drawText(room, Qt::AlignCenter, label);
        break;
      }
    }
  }
  painter.restore();
}

}  // namespace hm
