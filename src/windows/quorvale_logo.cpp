/*
 * Draws the program's logo into a transparent pixmap at run time, sized in logical pixels and
 * sharpened by the device pixel ratio. The pixmap holds three layers: a rounded board with a
 * vertical gradient, three rows of outlined bins on battens at the left, and the name set in bold
 * serif to their right.
 */
#include "quorvale_logo.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace hm {

QPixmap quorvaleLogo(const QSize& size, qreal devicePixelRatio) {
  // Ratios below 1 are raised to 1. For example, a 200x55 logo at ratio 2 gets a 400x110 pixel
  // buffer, while all drawing below stays in logical coordinates.
  const qreal ratio = std::max<qreal>(devicePixelRatio, 1.0);
  QPixmap pixmap(size * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);

  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // The half-pixel inset puts the 1-pixel border on pixel centres so that antialiasing keeps it
  // crisp.
  const QRectF area(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);

  // A walnut board.
  QLinearGradient wood(area.topLeft(), area.bottomLeft());
  wood.setColorAt(0.0, QColor(0x8a, 0x5a, 0x32));
  wood.setColorAt(1.0, QColor(0x5c, 0x37, 0x1c));
  p.setPen(QPen(QColor(0x3b, 0x22, 0x10), 1.0));
  p.setBrush(wood);
  p.drawRoundedRect(area, 6, 6);

  // Three rows of bins hanging on their batten, like the walls the program plans.
  const QColor cream(0xf4, 0xe6, 0xc8);
  const qreal left = 9, top = 9, binW = 11, binH = 10, gap = 2.5;
  // 3 × 11 + 2 × 2.5 = 38 logical pixels: the width that every row spans.
  const qreal wallW = 3 * binW + 2 * gap;
  p.setPen(QPen(cream, 1.2));
  p.setBrush(QColor(0xf4, 0xe6, 0xc8, 50));
  for (int row = 0; row < 3; ++row) {
    // Rows are 13.5 apart, so the battens lie at y = 9, 22.5 and 36.
    const qreal y = top + row * (binH + gap + 1);
    p.drawLine(QPointF(left - 2, y), QPointF(left + wallW + 2, y));
    const int bins = row == 1 ? 2 : 3;
    // The middle row has two bins of (38 − 2.5) / 2 = 17.75 each, so it spans the same width as
    // the three-bin rows.
    const qreal w = bins == 2 ? (wallW - gap) / 2 : binW;
    for (int b = 0; b < bins; ++b) {
      p.drawRect(QRectF(left + b * (w + gap), y + 1, w, binH - 1));
    }
  }

  // The name.
  const QRectF textArea(left + wallW + 10, 0, size.width() - (left + wallW + 10) - 6,
                        size.height());
  QFont font(QStringLiteral("DejaVu Serif"));
  font.setStyleHint(QFont::Serif);
  font.setBold(true);
  // Two fifths of the height, but never under 10 pixels: a 55-pixel logo gets 22-pixel text.
  font.setPixelSize(std::max(10, size.height() * 2 / 5));
  p.setFont(font);
  p.setPen(cream);
  p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Quorvale"));
  return pixmap;
}

}  // namespace hm
