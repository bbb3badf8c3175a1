#include "sheet_drawing.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hm {
namespace {

constexpr const char* kKinds[] = {"Side", "Front", "Back", "Base", "Divider"};

std::size_t kindIndex(const std::string& name) {
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (name == kKinds[i]) return i;
  }
  return std::size(kKinds) + std::hash<std::string>{}(name) % 2;
}

// A printer without colour still tells the kinds apart by their hatch: none, across, along,
// rising, falling, crossed.
enum class Hatch { None, Across, Along, Rising, Falling, Crossed };

Hatch partHatch(const std::string& name) {
  static const Hatch hatches[] = {Hatch::None,    Hatch::Along,   Hatch::Across, Hatch::Rising,
                                  Hatch::Falling, Hatch::Crossed, Hatch::Crossed};
  return hatches[kindIndex(name) % std::size(hatches)];
}

// Lines drawn in the painter's own units, so that the hatch is as open on paper as on screen
// (the toolkit's pattern brushes are a few device pixels apart, a grey blur at 1200 dpi).
void drawHatch(QPainter& painter, const QRectF& box, Hatch hatch) {
  if (hatch == Hatch::None || box.width() <= 0 || box.height() <= 0) return;
  constexpr double kStep = 5;
  painter.save();
  painter.setClipRect(box, Qt::IntersectClip);
  painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.5));
  // Collected and drawn at once: one drawing call per part, not one per line.
  std::vector<QLineF> drawn;
  const auto lines = [&](double dx, double dy) {
    if (dx == 0) {  // across the sheet's length
      for (double x = box.left() + kStep / 2; x < box.right(); x += kStep) {
        drawn.emplace_back(QPointF(x, box.top()), QPointF(x, box.bottom()));
      }
    } else if (dy == 0) {  // along it
      for (double y = box.top() + kStep / 2; y < box.bottom(); y += kStep) {
        drawn.emplace_back(QPointF(box.left(), y), QPointF(box.right(), y));
      }
    } else {  // at 45 degrees, from every point kStep apart along the top or bottom edge
      const double h = box.height();
      for (double x = box.left() - h + kStep / 2; x < box.right(); x += kStep) {
        const QPointF from(x, dy > 0 ? box.top() : box.bottom());
        drawn.emplace_back(from, from + QPointF(h, dy > 0 ? h : -h));
      }
    }
  };
  switch (hatch) {
    case Hatch::Across:
      lines(0, 1);
      break;
    case Hatch::Along:
      lines(1, 0);
      break;
    case Hatch::Rising:
      lines(1, -1);
      break;
    case Hatch::Falling:
      lines(1, 1);
      break;
    case Hatch::Crossed:
      lines(1, -1);
      lines(1, 1);
      break;
    case Hatch::None:
      break;
  }
  painter.drawLines(drawn.data(), static_cast<int>(drawn.size()));
  painter.restore();
}

QFont labelFont(const QFont& base, int pixels, bool bold = false) {
  QFont f = base;
  f.setPixelSize(std::max(1, pixels));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// Where the identifier of one part goes.
struct PartLabel {
  QRectF part;      // the part as drawn
  QString id;       // "A12"
  QString details;  // name and size, drawn under the identifier when there is room
  QFont font;
  bool inside = true;
  bool withDetails = false;
  QRectF callout;  // beside the sheet, for a part too small for its identifier
};

struct Diagram {
  QRectF sheet;
  double scale = 0;
  std::vector<PartLabel> labels;
  double height = 0;
};

constexpr double kCalloutGap = 8;  // between the sheet and the first row of callouts
constexpr double kCalloutPad = 2;

Diagram layOutDiagram(const QFont& base, const MaterialSheets& sheets, std::size_t index,
                      const SheetStock& given, const QPointF& topLeft, double width,
                      const DiagramStyle& style) {
  Diagram d;
  const SheetStock stock = sheetStockOf(sheets, index, given);
  if (index >= sheets.plan.sheets.size() || stock.length <= 0 || stock.width <= 0 || width <= 0) {
    return d;
  }
  // The material's sheets share one scale, the longest across the whole width, so that a smaller
  // size bought looks smaller.
  std::int64_t longest = stock.length;
  for (std::size_t s = 0; s < sheets.plan.sheets.size(); ++s) {
    longest = std::max(longest, sheetStockOf(sheets, s, given).length);
  }
  d.scale = width / static_cast<double>(longest);
  d.sheet = QRectF(topLeft, QSizeF(static_cast<double>(stock.length) * d.scale,
                                   static_cast<double>(stock.width) * d.scale));
  const SheetLayout& layout = sheets.plan.sheets[index];
  const std::vector<std::string> ids = sheetLabels(sheets, index);
  std::vector<std::size_t> outside;
  for (std::size_t i = 0; i < layout.parts.size(); ++i) {
    const PlacedPart& p = layout.parts[i];
    const SheetPart& part = sheets.parts[p.part];
    PartLabel label;
    label.part =
        QRectF(d.sheet.left() + static_cast<double>(p.x) * d.scale,
               d.sheet.top() + static_cast<double>(p.y) * d.scale,
               static_cast<double>(p.length) * d.scale, static_cast<double>(p.width) * d.scale);
    label.id = QString::fromStdString(ids[i]);
    label.details = QString::fromStdString(part.name) + QLatin1Char('\n') +
                    QString::fromStdString(stockText(part.length, sheets.unit)) +
                    QStringLiteral(" x ") +
                    QString::fromStdString(stockText(part.width, sheets.unit));
    const QRectF room = label.part.adjusted(1, 1, -1, -1);
    const auto fits = [&room](const QFont& f, const QString& text) {
      const QRectF need = QFontMetricsF(f).boundingRect(room, Qt::AlignCenter, text);
      return need.width() <= room.width() && need.height() <= room.height();
    };
    label.inside = false;
    // The identifier with name and size where all fit, else the identifier alone, as large as
    // fits down to the least size that is still read easily. Text grows with its size, so the
    // size to try first follows from one measurement at the largest; it is then checked.
    const auto fitting = [&](const QString& text) {
      const QFont largest = labelFont(base, style.largestText, true);
      const QRectF need = QFontMetricsF(largest).boundingRect(room, Qt::AlignCenter, text);
      if (need.width() <= 0 || need.height() <= 0) return 0;
      const double ratio = std::min(room.width() / need.width(), room.height() / need.height());
      for (int size =
               std::min(style.largestText, static_cast<int>(std::floor(style.largestText * ratio)));
           size >= style.smallestText; --size) {
        if (fits(labelFont(base, size, true), text)) return size;
      }
      return 0;
    };
    if (const int size = fitting(label.id + QLatin1Char('\n') + label.details); size > 0) {
      label.font = labelFont(base, size, true);
      label.inside = label.withDetails = true;
    } else if (const int idSize = fitting(label.id); idSize > 0) {
      label.font = labelFont(base, idSize, true);
      label.inside = true;
    }
    if (!label.inside) outside.push_back(d.labels.size());
    d.labels.push_back(std::move(label));
  }

  // The identifiers that do not fit go in rows under the sheet, each as near below its part as
  // the others leave room for.
  std::sort(outside.begin(), outside.end(), [&](std::size_t a, std::size_t b) {
    return d.labels[a].part.center().x() < d.labels[b].part.center().x();
  });
  const QFont callout = labelFont(base, style.smallestText + 1, true);
  const QFontMetricsF metrics(callout);
  const double rowHeight = metrics.height() + 2 * kCalloutPad + 2;
  std::vector<double> rowEnds;
  for (const std::size_t i : outside) {
    PartLabel& label = d.labels[i];
    label.font = callout;
    const double w = metrics.horizontalAdvance(label.id) + 2 * kCalloutPad + 1;
    double left = std::clamp(label.part.center().x() - w / 2, d.sheet.left(),
                             std::max(d.sheet.left(), d.sheet.right() - w));
    std::size_t row = 0;
    while (row < rowEnds.size() && left < rowEnds[row]) {
      // This row is taken up to rowEnds[row]; further along it may still do, within the sheet.
      if (rowEnds[row] + w <= d.sheet.right() + 0.01 &&
          rowEnds[row] - label.part.center().x() < 4 * w) {
        left = rowEnds[row];
        break;
      }
      ++row;
    }
    if (row == rowEnds.size()) rowEnds.push_back(d.sheet.left());
    rowEnds[row] = left + w + 5;
    label.callout =
        QRectF(left, d.sheet.bottom() + kCalloutGap + static_cast<double>(row) * rowHeight, w,
               metrics.height() + 2 * kCalloutPad);
  }
  d.height = d.sheet.height() +
             (rowEnds.empty() ? 0 : kCalloutGap + static_cast<double>(rowEnds.size()) * rowHeight);
  return d;
}

}  // namespace

QColor partColour(const std::string& name) {
  // Light tints, so that black labels read on all of them and the diagram prints on any printer.
  static const QColor tints[] = {QColor(0xF6, 0xD8, 0xAE), QColor(0xC8, 0xE6, 0xC9),
                                 QColor(0xBB, 0xDE, 0xFB), QColor(0xF8, 0xBB, 0xD0),
                                 QColor(0xE1, 0xD5, 0xF0), QColor(0xFF, 0xF5, 0x9D),
                                 QColor(0xD7, 0xCC, 0xC8)};
  return tints[kindIndex(name) % std::size(tints)];
}

void drawPartSwatch(QPainter& painter, const QRectF& box, const std::string& name) {
  painter.save();
  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(partColour(name));
  painter.drawRect(box);
  painter.restore();
  drawHatch(painter, box, partHatch(name));
}

double sheetDiagramHeight(const MaterialSheets& sheets, std::size_t index, const SheetStock& stock,
                          double width, const DiagramStyle& style) {
  QFont base;
  return layOutDiagram(base, sheets, index, stock, QPointF(0, 0), width, style).height;
}

void drawSheet(QPainter& painter, const MaterialSheets& sheets, std::size_t index,
               const SheetStock& stock, const QRectF& target, const DiagramStyle& style,
               const std::vector<DiagramMark>& marks) {
  QFont base = painter.font();
  const Diagram d =
      layOutDiagram(base, sheets, index, stock, target.topLeft(), target.width(), style);
  if (!(d.scale > 0)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 0));
  // The trim, shaded: it is cut off before anything else.
  painter.setBrush(QColor(0xDD, 0xDD, 0xDD));
  painter.drawRect(d.sheet);
  const double trim = static_cast<double>(stock.trim) * d.scale;
  painter.setBrush(Qt::white);
  painter.drawRect(d.sheet.adjusted(trim, trim, -trim, -trim));

  const SheetLayout& layout = sheets.plan.sheets[index];
  for (std::size_t i = 0; i < layout.parts.size(); ++i) {
    drawPartSwatch(painter, d.labels[i].part, sheets.parts[layout.parts[i].part].name);
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The marks (the numbers of the cuts) in small round tags on their lines, under the
  // identifiers, which matter more where the two meet.
  if (!marks.empty()) {
    const QFont f = labelFont(base, style.smallestText, true);
    const QFontMetricsF m(f);
    painter.setFont(f);
    for (const DiagramMark& mark : marks) {
      const QPointF a(d.sheet.left() + static_cast<double>(mark.x1) * d.scale,
                      d.sheet.top() + static_cast<double>(mark.y1) * d.scale);
      const QPointF b(d.sheet.left() + static_cast<double>(mark.x2) * d.scale,
                      d.sheet.top() + static_cast<double>(mark.y2) * d.scale);
      painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 0, Qt::DashLine));
      painter.drawLine(a, b);
      const QString text = QString::fromStdString(mark.text);
      const double w = std::max(m.height(), m.horizontalAdvance(text) + 3);
      // At the start of the line, where the saw enters, and clear of the identifiers, which sit
      // in the middle of their parts; in the middle of a line too short for that.
      const bool across = a.x() == b.x();
      const double room = across ? std::abs(b.y() - a.y()) : std::abs(b.x() - a.x());
      const double need = across ? 3 * m.height() : 3 * w;
      QPointF centre = (a + b) / 2;
      if (room >= need) {
        centre = across ? QPointF(a.x(), std::min(a.y(), b.y()) + m.height() / 2 + 0.5)
                        : QPointF(std::min(a.x(), b.x()) + w / 2 + 0.5, a.y());
      }
      const QRectF tag(centre - QPointF(w / 2, m.height() / 2), QSizeF(w, m.height()));
      painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 0));
      painter.setBrush(Qt::white);
      painter.drawRoundedRect(tag, m.height() / 2, m.height() / 2);
      painter.setPen(Qt::black);
      painter.drawText(tag, Qt::AlignCenter, text);
    }
  }
  const QColor paper(255, 255, 255, 225);
  for (const PartLabel& label : d.labels) {
    painter.setFont(label.font);
    if (label.inside) {
      const QString text =
          label.withDetails ? label.id + QLatin1Char('\n') + label.details : label.id;
      // A white ground under the text keeps it clear of the hatch.
      const QRectF need = QFontMetricsF(label.font)
                              .boundingRect(label.part, Qt::AlignCenter, text)
                              .adjusted(-1, 0, 1, 0) &
                          label.part.adjusted(0.5, 0.5, -0.5, -0.5);
      painter.setPen(Qt::NoPen);
      painter.setBrush(paper);
      painter.drawRect(need);
      painter.setPen(Qt::black);
      painter.drawText(label.part, Qt::AlignCenter, text);
      continue;
    }
    // A leader from the middle of the part to its identifier under the sheet.
    const QPointF from = label.part.center();
    const QPointF to(label.callout.center().x(), label.callout.top());
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 0));
    painter.drawLine(from, to);
    painter.setBrush(Qt::black);
    painter.drawEllipse(from, 1.2, 1.2);
    painter.setBrush(Qt::white);
    painter.drawRect(label.callout);
    painter.setPen(Qt::black);
    painter.drawText(label.callout, Qt::AlignCenter, label.id);
  }

  painter.restore();
}

}  // namespace hm
