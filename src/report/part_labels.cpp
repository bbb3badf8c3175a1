/*
 * Builds one label per part placed on a report's sheets and prints the labels as a PDF on
 * self-adhesive label paper. partLabels walks each material's sheets in order and gives one label
 * per part identifier. labelSheetOf supplies the grid geometry in points. paintLabels scales the
 * painter from points to device pixels and fills the grid cell by cell, starting a new page after
 * every columns × rows labels. writeLabelsPdf draws through a QSaveFile, so the target file is
 * replaced only when drawing and committing both succeed.
 */
#include "part_labels.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace hm {
namespace {

// 72 points to the inch over 25.4 mm, about 2.835, so a 70 mm label is about 198.4 points wide.
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kPadding = 7;  // inside each label: label sheets never feed quite straight

QFont labelFont(int points, bool bold = false) {
  QFont f = QGuiApplication::font();
  // Unhinted so that the widths measured for eliding match the text as drawn at any resolution.
  f.setPixelSize(points);  // the painter counts points
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// Every text goes through printableText before it reaches the painter.
QString qs(const std::string& text) { return QString::fromStdString(printableText(text)); }

void paintLabel(QPainter& p, const PartLabelText& label, const QRectF& box) {
  // Text keeps 7 points clear at the sides and 4.9 points at the top and bottom.
  const QRectF room = box.adjusted(kPadding, kPadding * 0.7, -kPadding, -kPadding * 0.7);
  // Only boxes taller than 90 points get the larger fonts: a Letter label is 72 points tall and
  // gets 16/10/9, while an A4 label of 37 mm (about 104.9 points) gets 20/11/10.
  const QFont idFont = labelFont(box.height() > 90 ? 20 : 16, true);
  const QFont body = labelFont(box.height() > 90 ? 10 : 9);
  const QFont small = labelFont(7);
  const QFontMetricsF idMetrics(idFont);
  const QFontMetricsF bodyMetrics(body);
  p.setPen(Qt::black);
  p.setFont(idFont);
  const QString id = qs(label.id);
  // Two points to spare, so that rounding never clips the identifier's last character.
  const double idWidth = idMetrics.horizontalAdvance(id) + 2;
  p.drawText(QRectF(room.left(), room.top(), idWidth, idMetrics.height()),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, id);
  // Beside the identifier: what the part is and its size, each elided rather than run over.
  const double textLeft = room.left() + idWidth + 6;
  // Kept at 10 points or more even when a long identifier takes the whole width.
  const double textWidth = std::max(10.0, room.right() - textLeft);
  p.setFont(labelFont(box.height() > 90 ? 11 : 10, true));
  const QFontMetricsF partMetrics(p.font());
  p.drawText(QRectF(textLeft, room.top(), textWidth, partMetrics.height()),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             partMetrics.elidedText(qs(label.part), Qt::ElideRight, textWidth));
  p.setFont(body);
  p.drawText(QRectF(textLeft, room.top() + partMetrics.height(), textWidth, bodyMetrics.height()),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             bodyMetrics.elidedText(qs(label.size), Qt::ElideRight, textWidth));
  // The material line starts below the lower of the identifier and the part-plus-size stack.
  double y = std::max(room.top() + idMetrics.height(),
                      room.top() + partMetrics.height() + bodyMetrics.height());
  p.drawText(QRectF(room.left(), y, room.width(), bodyMetrics.height()),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             bodyMetrics.elidedText(qs(label.material), Qt::ElideRight, room.width()));
  y += bodyMetrics.height();
  p.setFont(small);
  const QFontMetricsF smallMetrics(small);
  // The project line is drawn only when it fits, with one point of tolerance; on short labels it
  // is simply left off.
  if (y + smallMetrics.height() <= room.bottom() + 1) {
    p.drawText(QRectF(room.left(), y, room.width(), smallMetrics.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               smallMetrics.elidedText(qs(label.project), Qt::ElideRight, room.width()));
  }
}

}  // namespace

std::vector<PartLabelText> partLabels(const CutListReport& lists, const std::string& project) {
  std::vector<PartLabelText> labels;
  for (const MaterialSheets& m : lists.sheets) {
    for (std::size_t s = 0; s < m.plan.sheets.size(); ++s) {
      for (const SheetListEntry& e : sheetPartList(m, s)) {
        const SheetPart& part = m.parts[e.part];
        // One label per identifier, so an entry listing several identifiers gives that many labels
        // with the same text.
        for (const std::string& id : e.labels) {
          labels.push_back({id, part.name,
                            stockText(part.length, m.unit) + " x " + stockText(part.width, m.unit),
                            m.material, project});
        }
      }
    }
  }
  return labels;
}

LabelSheet labelSheetOf(Paper paper) {
  if (paper == Paper::Letter) {
    // 30 to a sheet, 2 5/8 x 1 in: 3/16 in at the sides, 1/2 in at the top, 1/8 in between columns.
    return LabelSheet{paper, 3, 10, 2.625 * 72, 72, 0.1875 * 72, 36, 2.75 * 72, 72};
  }
  // 24 to a sheet, 70 x 37 mm, edge to edge across, 1/2 mm left over at the top and bottom.
  return LabelSheet{paper,
                    3,
                    8,
                    70 * kPointsPerMm,
                    37 * kPointsPerMm,
                    0,
                    0.5 * kPointsPerMm,
                    70 * kPointsPerMm,
                    37 * kPointsPerMm};
}

bool paintLabels(QPagedPaintDevice& device, const std::vector<PartLabelText>& labels,
                 const LabelSheet& sheet) {
  // The PDF writer's device pixels per point, so every position below can be given in points.
  const double scale = device.logicalDpiY() / 72.0;
  QPainter p;
  if (!p.begin(&device)) return false;
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(scale, scale);
  const std::size_t perPage = static_cast<std::size_t>(sheet.columns * sheet.rows);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Letter takes 30 labels to a page and A4 takes 24; label 30 (or 24) opens the second page,
    // and a failed new page ends drawing with false.
    if (i > 0 && i % perPage == 0 && !device.newPage()) return false;
    const std::size_t at = i % perPage;
    // For example, Letter label 31: it sits at position 1 on its page, so column 1, row 0, and its
    // box starts at x = 13.5 + 198 = 211.5 points.
    const auto column = static_cast<double>(at % static_cast<std::size_t>(sheet.columns));
    const auto row = static_cast<double>(at / static_cast<std::size_t>(sheet.columns));
    paintLabel(p, labels[i],
               QRectF(sheet.left + column * sheet.across, sheet.top + row * sheet.down, sheet.width,
                      sheet.height));
  }
  return p.end();
}

QPageLayout labelPageLayout(Paper paper) {
  return QPageLayout(pageSizeOf(paper), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Point);
}

std::optional<std::string> writeLabelsPdf(const std::string& path,
                                          const std::vector<PartLabelText>& labels, Paper paper) {
  // QSaveFile writes to a temporary file and replaces the path only on commit.
  QSaveFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::WriteOnly)) {
    return "Cannot write " + path + ": " + file.errorString().toStdString();
  }
  bool painted = false;
  {
    QPdfWriter writer(&file);
    writer.setPageLayout(labelPageLayout(paper));
    writer.setTitle(QStringLiteral("Part labels"));
    writer.setCreator(QStringLiteral("Hollowmere"));
    painted = paintLabels(writer, labels, labelSheetOf(paper));
  }
  if (!painted) {
    // The temporary file is discarded, so no partial PDF is left at the path.
    file.cancelWriting();
    return "Cannot write " + path + ": the labels could not be drawn";
  }
  if (!file.commit()) return "Cannot write " + path + ": " + file.errorString().toStdString();
  return std::nullopt;
}

}  // namespace hm
