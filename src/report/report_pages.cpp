#include "report_pages.h"

#include "core/settings_store.h"
#include "parts/cut_lists.h"
#include "platform/errors.h"
#include "report/sheet_drawing.h"
#include "report/shopping_list.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRectF>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace hm {

Paper defaultPaper(const QLocale& locale) {
  const QLocale::Territory t = locale.territory();
  return t == QLocale::UnitedStates || t == QLocale::Canada ? Paper::Letter : Paper::A4;
}

std::optional<Paper> paperFromName(std::string_view name) {
  const QString n =
      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed().toLower();
  if (n == QLatin1String("letter")) return Paper::Letter;
  if (n == QLatin1String("a4")) return Paper::A4;
  return std::nullopt;
}

Paper preferredPaper(const QLocale& locale) {
  try {
    // Empty (the default) follows the locale, so a move abroad changes the paper with it.
    const QString stored = GetRegS(QStringLiteral("Report"), QStringLiteral("Paper"), QString());
    if (const auto paper = paperFromName(stored.toStdString())) return *paper;
  } catch (const IoError&) {
    // A settings store that cannot be written back to must not stop a report.
  }
  return defaultPaper(locale);
}

Paper savedPaperOr(const QLocale& locale) {
  const QVariant stored = openSettingsStore()->value(QStringLiteral("Report/Paper"));
  if (stored.typeId() == QMetaType::QString) {
    if (const auto paper = paperFromName(stored.toString().toStdString())) return *paper;
  }
  return defaultPaper(locale);
}

QPageSize pageSizeOf(Paper paper) {
  return QPageSize(paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4);
}

namespace {

// Page furniture, in points.
constexpr double kMargin = 15.0 / 25.4 * 72.0;  // 15 mm all round
constexpr double kHeaderHeight = 36;
constexpr double kSectionGap = 14;
constexpr double kCellPadding = 6;

const QColor kInk(0, 0, 0);
const QColor kGrey(90, 90, 90);
const QColor kRule(150, 150, 150);
const QColor kBinFill(235, 228, 210);
const QColor kBattenFill(160, 120, 70);

QFont reportFont(int points, bool bold = false) {
  QFont f = QGuiApplication::font();
  // The painter is scaled to points, so a "pixel" of the font is a point on paper.
  f.setPixelSize(points);
  f.setBold(bold);
  // Unhinted, so that measured and drawn text agree at every resolution.
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QString qs(const std::string& text) { return QString::fromStdString(printableText(text)); }

double textWidth(const QFont& font, const QString& text) {
  return QFontMetricsF(font).horizontalAdvance(text);
}

double lineHeight(const QFont& font) { return QFontMetricsF(font).lineSpacing(); }

constexpr int kWrapAnywhere = Qt::TextWordWrap | Qt::TextWrapAnywhere;

// The height of `text` wrapped into `width`; long words are broken anywhere unless `flags` say
// words stay whole.
double wrappedHeight(const QFont& font, const QString& text, double width,
                     int flags = kWrapAnywhere) {
  const QRectF r = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), flags, text);
  return std::max(r.height(), lineHeight(font));
}

ReportBlock heading(const QString& text, int points = 13) {
  const QFont font = reportFont(points, true);
  ReportBlock b;
  b.height = lineHeight(font) + 4;
  b.keepWithNext = true;
  b.paint = [font, text](QPainter& p, const QRectF& area) {
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  };
  return b;
}

// A paragraph, wrapped to the page width.
ReportBlock paragraph(const QString& text, double width, bool keepWithNext = false,
                      const QColor& colour = kInk) {
  const QFont font = reportFont(10);
  ReportBlock b;
  b.height = wrappedHeight(font, text, width) + 2;
  b.keepWithNext = keepWithNext;
  b.paint = [font, text, colour](QPainter& p, const QRectF& area) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
  };
  return b;
}

// A table: named columns, each as wide as its widest text; the header row stays with the first
// row. Text columns wrap when the page is too narrow for them.
struct Column {
  QString name;
  Qt::Alignment align;
  double minWidth = 0;      // so that short sizes still give the pencil room on paper
  bool wholeWords = false;  // wrapped between words only (identifiers such as "A12")
};

int wrapFlags(const Column& column) {
  return column.wholeWords ? static_cast<int>(Qt::TextWordWrap) : kWrapAnywhere;
}

// A table of this many rows or fewer is never split across pages.
constexpr std::size_t kRowsKeptTogether = 12;

void addTable(ReportSection& section, const QString& title, const std::vector<Column>& columns,
              const std::vector<std::vector<QString>>& rows, double width) {
  const QFont body = reportFont(10);
  const QFont head = reportFont(9, true);
  std::vector<double> widths(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    widths[c] = textWidth(head, columns[c].name);
    for (const auto& row : rows) widths[c] = std::max(widths[c], textWidth(body, row[c]));
    // A point to spare, so that rounding never wraps the widest text.
    widths[c] = std::max(widths[c] + 2 * kCellPadding + 1, columns[c].minWidth);
  }
  // The last column takes what is left when the others leave too little.
  double used = 0;
  for (std::size_t c = 0; c + 1 < widths.size(); ++c) used += widths[c];
  if (!widths.empty() && used + widths.back() > width) widths.back() = std::max(40.0, width - used);

  const auto rowBlock = [&widths, &columns, width](const std::vector<QString>& cells,
                                                   const QFont& font, bool header) {
    double h = 0;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      h = std::max(
          h, wrappedHeight(font, cells[c], widths[c] - 2 * kCellPadding, wrapFlags(columns[c])));
    }
    ReportBlock b;
    b.height = h + 4;
    b.keepWithNext = header;
    b.paint = [cells, font, header, widths, columns, width](QPainter& p, const QRectF& area) {
      double x = area.left();
      p.setFont(font);
      p.setPen(header ? kGrey : kInk);
      for (std::size_t c = 0; c < cells.size(); ++c) {
        const QRectF cell(x + kCellPadding, area.top() + 2, widths[c] - 2 * kCellPadding,
                          area.height() - 2);
        p.drawText(cell, static_cast<int>(columns[c].align | Qt::AlignTop) | wrapFlags(columns[c]),
                   cells[c]);
        x += widths[c];
      }
      p.setPen(QPen(kRule, header ? 0.8 : 0.3));
      double tableWidth = 0;
      for (const double w : widths) tableWidth += w;
      const double y = area.bottom();
      p.drawLine(QPointF(area.left(), y), QPointF(area.left() + std::min(tableWidth, width), y));
    };
    return b;
  };

  std::vector<QString> names;
  for (const Column& c : columns) names.push_back(c.name);
  section.blocks.push_back(rowBlock(names, head, true));
  // On a new page the table goes on under its title and its column names again: above a row of
  // it only, so that what follows the table never starts a page under a header of its own.
  const ReportBlock title2 = heading(title + QStringLiteral(" (continued)"), 11);
  const ReportBlock header = section.blocks.back();
  auto continued = std::make_shared<ReportBlock>();
  continued->height = title2.height + header.height;
  continued->paint = [title2, header](QPainter& p, const QRectF& area) {
    p.save();
    title2.paint(p, QRectF(area.topLeft(), QSizeF(area.width(), title2.height)));
    p.restore();
    header.paint(p, QRectF(area.left(), area.top() + title2.height, area.width(), header.height));
  };
  for (const auto& row : rows) {
    section.blocks.push_back(rowBlock(row, body, false));
    section.blocks.back().continued = continued;
  }
  // A short table stays whole: each row keeps with the next, the last one with nothing.
  if (rows.size() <= kRowsKeptTogether) {
    for (std::size_t i = section.blocks.size() - rows.size(); i + 1 < section.blocks.size(); ++i) {
      section.blocks[i].keepWithNext = true;
    }
  }
}

// How each list is headed and what its two sizes are.
struct ListInfo {
  const char* part;
  const char* heading;
  const char* quantity;
  const char* first;
  const char* second;
};

constexpr ListInfo kLists[] = {
    {"Side", "Sides", "Qty", "Height", "Depth"},
    {"Front", "Fronts", "Qty", "Height", "Width"},
    {"Back", "Backs", "Qty", "Height", "Width"},
    {"Base", "Bases", "Qty", "Depth", "Width"},
    {"Divider", "Dividers", "Qty", "Height", "Width"},
    {kBattenStockPart, "Batten Stock", "Boards", "Width", "Length"},
    {"Batten (Wall)", "Wall Battens", "Qty", "Width", "Length"},
    {"Batten (Bin)", "Bin Battens", "Qty", "Width", "Length"},
};

const ListInfo* infoOf(const std::string& part) {
  for (const ListInfo& info : kLists) {
    if (part == info.part) return &info;
  }
  return nullptr;
}

ReportSection titleSection(const ShopReport& report, double width) {
  ReportSection s{"title", {}};
  // Wrapped: a long project name goes on to the next line rather than off the page.
  const QFont font = reportFont(17, true);
  const QString text = QStringLiteral("Cutting Lists: ") + qs(report.projectName);
  ReportBlock b;
  b.height = wrappedHeight(font, text, width) + 4;
  b.paint = [font, text](QPainter& p, const QRectF& area) {
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | kWrapAnywhere, text);
  };
  s.blocks.push_back(std::move(b));
  return s;
}

QString material(const std::string& thickness, const std::string& name) {
  const QString m = qs(std::string(trimBlanks(name)));
  if (m.isEmpty()) return QStringLiteral("none");
  const QString t = qs(std::string(trimBlanks(thickness)));
  return t.isEmpty() ? m + QStringLiteral(" (no thickness given)")
                     : m + QStringLiteral(", ") + t + QStringLiteral(" thick");
}

ReportSection specificationSection(const ShopReport& report, double width) {
  ReportSection s{"specification", {heading(QStringLiteral("Specification"))}};
  const BinSpecs& b = report.specs;
  std::vector<std::vector<QString>> rows{
      {QStringLiteral("Bin height"), qs(std::string(trimBlanks(b.edBinHigh)))},
      {QStringLiteral("Bin depth"), qs(std::string(trimBlanks(b.edBinDeep)))},
      {QStringLiteral("Bin material"), material(b.edBinThk, b.edBinMat)},
      {QStringLiteral("Dividers"), material(b.edDivThk, b.edDivMat)},
      {QStringLiteral("Battens"), material(b.edBatThk, b.edBatMat)},
  };
  // An inch project's page is what it has always been; otherwise the reader is told the unit
  // of these figures, and of the lists when they are shown in the other.
  const LengthUnit shown = report.lists.unit;
  if (b.unit != LengthUnit::Inches || shown != b.unit) {
    rows.insert(rows.begin(), {QStringLiteral("Unit"), qs(std::string(unitName(b.unit)))});
    if (shown != b.unit) {
      rows.push_back({QStringLiteral("Lists in"), qs(std::string(unitName(shown)))});
    }
  }
  addTable(s, QStringLiteral("Specification"),
           {{QStringLiteral("Item"), Qt::AlignLeft}, {QStringLiteral("Given"), Qt::AlignLeft}},
           rows, width);
  return s;
}

// The wall as it hangs: for each row its wall batten across the top (as long as the longest row)
// and its bins side by side, all to one scale that fits the page width.
ReportSection wallSection(const ShopReport& report, double width) {
  ReportSection s{"wall", {heading(QStringLiteral("The Wall (to scale)"))}};
  if (report.rows.empty()) {
    s.blocks.push_back(paragraph(QStringLiteral("No bins in the layout."), width));
    return s;
  }
  const QFont totalFont = reportFont(10, true);
  double longest = 0;  // the longest row total: the length of the wall battens
  double extent = 0;   // the longest row as drawn, negative widths left out
  double totalRoom = 0;
  for (const WallRow& row : report.rows) {
    longest = std::max(longest, row.total);
    double drawn = 0;
    for (const float w : row.widths) drawn += static_cast<double>(w);
    extent = std::max({extent, drawn, row.total});
    totalRoom = std::max(totalRoom, textWidth(totalFont, QStringLiteral("= ") + qs(row.totalText)));
  }
  const double drawWidth = std::max(width * 0.5, width - totalRoom - 10);
  const double scale = std::isfinite(extent) && extent > 0 ? drawWidth / extent : 0.0;

  std::string wallBatten;
  for (const ReportPart& part : report.lists.parts) {
    if (part.name == "Batten (Wall)" && !part.list.lines.empty()) {
      wallBatten = part.list.lines.front().text();
    }
  }
  const bool battens = !wallBatten.empty();
  constexpr double kBatten = 5;
  constexpr double kBox = 30;
  constexpr double kRowGap = 6;

  for (const WallRow& row : report.rows) {
    ReportBlock b;
    b.height = (battens ? kBatten + 1 : 0) + kBox + kRowGap;
    b.paint = [row, scale, battens, longest, totalFont](QPainter& p, const QRectF& area) {
      double top = area.top();
      if (battens) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBattenFill);
        p.drawRect(QRectF(area.left(), top, longest * scale, kBatten));
        top += kBatten + 1;
      }
      double x = area.left();
      p.setPen(QPen(kInk, 0.6));
      p.setBrush(kBinFill);
      for (std::size_t i = 0; i < row.widths.size(); ++i) {
        const double w = static_cast<double>(row.widths[i]) * scale;
        const QRectF box(x, top, w, kBox);
        p.drawRect(box);
        // The largest size from 9 points down to 5 in which the width fits its box; a box too
        // narrow even for that gets the text upright, cut to the box if need be (the table of
        // the bins required lists every width in full).
        const QString text = qs(row.texts[i]);
        QFont f = reportFont(9);
        while (f.pixelSize() > 5 && textWidth(f, text) > w - 2) f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        if (textWidth(f, text) <= w - 2) {
          p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
        } else {
          p.save();
          p.translate(box.center());
          p.rotate(-90);
          p.drawText(QRectF(-kBox / 2, -w / 2, kBox, w), Qt::AlignCenter, text);
          p.restore();
        }
        x += w;
      }
      p.setFont(totalFont);
      p.drawText(QRectF(x + 6, top, std::max(0.0, area.right() - x - 6), kBox),
                 Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("= ") + qs(row.totalText));
    };
    s.blocks.push_back(std::move(b));
  }
  s.blocks.push_back(
      paragraph(battens ? QStringLiteral("Wall battens (one above each row): ") + qs(wallBatten)
                        : QStringLiteral("No battens: no batten material given."),
                width, false, kGrey));
  return s;
}

ReportSection binsSection(const ShopReport& report, double width) {
  ReportSection s{"bins", {heading(QStringLiteral("Bins Required"))}};
  if (report.lists.bins.empty()) {
    s.blocks.push_back(paragraph(QStringLiteral("None: the layout holds no bins."), width));
    return s;
  }
  std::vector<std::vector<QString>> rows;
  for (const BinEntry& e : report.lists.bins) {
    rows.push_back({QString::fromStdString(e.quantityText()), qs(e.width)});
  }
  addTable(
      s, QStringLiteral("Bins Required"),
      {{QStringLiteral("Qty"), Qt::AlignRight, 44}, {QStringLiteral("Width"), Qt::AlignLeft, 72}},
      rows, width);
  return s;
}

ReportSection listSection(const ReportPart& part, const ShopReport& report, double width) {
  const ListInfo* info = infoOf(part.name);
  const QString name = info ? QString::fromLatin1(info->heading) : qs(part.name);
  ReportSection s{part.name, {heading(name)}};
  const CutList& list = part.list;
  // The caption's second line: thickness and material, or why there is nothing to cut.
  s.blocks.push_back(paragraph(QStringLiteral("Material: ") + qs(list.detail), width, true, kGrey));
  // A line of no parts (the sides of an empty layout) has nothing for the saw.
  std::vector<CutLine> lines;
  for (const CutLine& line : list.lines) {
    if (trimBlanks(line.quantity) != "0") lines.push_back(line);
  }
  if (lines.empty()) {
    s.blocks.back().keepWithNext = false;
    s.blocks.push_back(paragraph(QStringLiteral("Nothing to cut."), width));
    return s;
  }
  std::vector<std::vector<QString>> rows;
  for (const CutLine& line : lines) {
    rows.push_back({qs(line.quantity), QStringLiteral("@"), qs(line.first), QStringLiteral("x"),
                    qs(line.second)});
  }
  const auto label = [](const char* text, const char* fallback) {
    return QString::fromLatin1(text ? text : fallback);
  };
  addTable(s, name,
           {{label(info ? info->quantity : nullptr, "Qty"), Qt::AlignRight, 44},
            {QString(), Qt::AlignHCenter},
            {label(info ? info->first : nullptr, "Size"), Qt::AlignLeft, 72},
            {QString(), Qt::AlignHCenter},
            {label(info ? info->second : nullptr, "Size"), Qt::AlignLeft, 72}},
           rows, width);
  if (part.name == kBattenStockPart && !report.battenStockLine.empty()) {
    s.blocks.push_back(
        paragraph(QStringLiteral("To buy: ") + qs(report.battenStockLine), width, false));
  }
  return s;
}

void paintHeader(QPainter& p, const ShopReport& report, double width, int page, int pages) {
  const QFont big = reportFont(10, true);
  const QFont small = reportFont(8);
  p.setPen(kInk);
  p.setFont(big);
  const QRectF line1(0, 0, width, lineHeight(big));
  const QString pageText = QStringLiteral("page %1 of %2").arg(page).arg(pages);
  const double pageRoom = textWidth(big, pageText) + 10;
  p.drawText(
      QRectF(0, 0, width - pageRoom, line1.height()),
      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
      QFontMetricsF(big).elidedText(QStringLiteral("Hollowmere  \u2013  ") + qs(report.projectName),
                                    Qt::ElideRight, width - pageRoom));
  p.drawText(line1, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, pageText);
  p.setFont(small);
  p.setPen(kGrey);
  p.drawText(QRectF(0, line1.height() + 1, width, lineHeight(small)),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             qs(report.dateText) + QStringLiteral("  \u00b7  version ") + qs(report.versionText));
  p.setPen(QPen(kRule, 0.8));
  const double y = kHeaderHeight - 8;
  p.drawLine(QPointF(0, y), QPointF(width, y));
}

}  // namespace

ReportPageLayout paginate(const std::vector<ReportSection>& sections, double pageHeight,
                          double gap) {
  struct Item {
    const ReportBlock* block;
    bool sectionStart;
  };
  std::vector<Item> items;
  for (const ReportSection& s : sections) {
    for (std::size_t i = 0; i < s.blocks.size(); ++i) items.push_back({&s.blocks[i], i == 0});
  }
  ReportPageLayout pages(1);
  double y = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const double before = items[i].sectionStart && y > 0 ? gap : 0;
    // The block and those it must stay with; when they are more than a page, as many of them
    // as a page holds, so that a heading never ends a page.
    double need = items[i].block->height;
    for (std::size_t j = i; j + 1 < items.size() && items[j].block->keepWithNext; ++j) {
      if (need + items[j + 1].block->height > pageHeight) break;
      need += items[j + 1].block->height;
    }
    if (y > 0 && y + before + need > pageHeight) {
      pages.emplace_back();
      y = 0;
      const ReportBlock* continued = items[i].block->continued.get();
      if (!items[i].sectionStart && continued && continued->height > 0 &&
          continued->height + items[i].block->height <= pageHeight) {
        pages.back().push_back({continued, 0});
        y = continued->height;
      }
    } else {
      y += before;
    }
    pages.back().push_back({items[i].block, y});
    y += items[i].block->height;
  }
  return pages;
}

namespace {

const QColor kWarning(0xA0, 0x10, 0x10);

// The kinds of part on a sheet, each with its fill, so that the hatches read without colour.
ReportBlock legendBlock(const MaterialSheets& m, std::size_t n) {
  std::vector<std::string> kinds;
  for (const SheetListEntry& e : sheetPartList(m, n)) {
    const std::string& name = m.parts[e.part].name;
    if (std::find(kinds.begin(), kinds.end(), name) == kinds.end()) kinds.push_back(name);
  }
  const QFont font = reportFont(8);
  ReportBlock b;
  b.height = lineHeight(font) + 6;
  b.keepWithNext = true;
  b.paint = [kinds, font](QPainter& p, const QRectF& area) {
    p.setFont(font);
    double x = area.left();
    const double box = lineHeight(font) - 2;
    for (const std::string& kind : kinds) {
      drawPartSwatch(p, QRectF(x, area.top() + 3, box * 1.6, box), kind);
      x += box * 1.6 + 3;
      p.setPen(kInk);
      const QString name = qs(kind);
      p.drawText(QRectF(x, area.top() + 2, textWidth(font, name) + 2, lineHeight(font)),
                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
      x += textWidth(font, name) + 12;
    }
  };
  return b;
}

ReportSection sheetSection(const MaterialSheets& m, std::size_t n, const SheetStock& stock,
                           double width) {
  const std::size_t count = m.plan.sheets.size();
  QString title = qs(m.material) + QStringLiteral(", sheet %1 of %2").arg(n + 1).arg(count);
  if (const std::string size = sheetSizeText(m, n); !size.empty())
    title += QStringLiteral(", ") + qs(size);
  ReportSection s{m.material + " sheet " + std::to_string(n + 1), {}};
  s.blocks.push_back(heading(title + QStringLiteral("  \u2013  ") + qs(sheetUseText(m, n, stock)) +
                                 QStringLiteral(" used"),
                             11));
  const DiagramStyle style{6, 10};
  const std::vector<SheetCut> cuts = sheetCuts(m, n, stock);
  std::vector<DiagramMark> marks;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    marks.push_back({cuts[i].x1, cuts[i].y1, cuts[i].x2, cuts[i].y2, std::to_string(i + 1)});
  }
  ReportBlock diagram;
  diagram.height = sheetDiagramHeight(m, n, stock, width, style) + 4;
  diagram.keepWithNext = true;
  diagram.paint = [m, n, stock, style, marks](QPainter& p, const QRectF& area) {
    p.setFont(reportFont(9));
    drawSheet(p, m, n, stock, QRectF(area.left(), area.top(), area.width(), area.height() - 4),
              style, marks);
  };
  s.blocks.push_back(std::move(diagram));
  s.blocks.push_back(legendBlock(m, n));

  std::vector<std::vector<QString>> rows;
  for (const SheetListEntry& e : sheetPartList(m, n)) {
    const SheetPart& part = m.parts[e.part];
    rows.push_back({qs(part.name),
                    qs(stockText(part.length, m.unit) + " x " + stockText(part.width, m.unit)),
                    QString::number(e.labels.size()), qs(labelsText(e.labels))});
  }
  addTable(s, title,
           {{QStringLiteral("Part"), Qt::AlignLeft},
            {QStringLiteral("Size"), Qt::AlignLeft, 72},
            {QStringLiteral("Qty"), Qt::AlignRight},
            {QStringLiteral("Identifiers"), Qt::AlignLeft, 0, true}},
           rows, width);

  // The cuts in the order they are made, their numbers as on the diagram.
  std::vector<std::vector<QString>> steps;
  for (const CutStep& step : cutSteps(cuts, m.unit)) {
    steps.push_back({qs(step.numbers()), qs(step.text)});
  }
  if (!steps.empty()) {
    s.blocks.push_back(heading(QStringLiteral("Cuts, in this order"), 10));
    addTable(s, title + QStringLiteral(", cuts"),
             {{QStringLiteral("Cut"), Qt::AlignRight, 36}, {QStringLiteral("How"), Qt::AlignLeft}},
             steps, width);
  }
  s.blocks.push_back(paragraph(qs(offcutsLine(sheetOffcuts(m, n, stock), m.unit)), width));
  return s;
}

// "Sheets": what the layouts assumed; per material its heading, its use and the parts too large
// for the sheet; then every sheet on its own: its diagram to scale with the parts' identifiers,
// and the list of its parts.
void addSheetSections(std::vector<ReportSection>& sections, const ShopReport& report,
                      double width) {
  ReportSection s{"sheets", {heading(QStringLiteral("Sheets"))}};
  const CutListReport& lists = report.lists;
  if (lists.sheets.empty()) {
    s.blocks.push_back(paragraph(QStringLiteral("No parts to cut from sheets."), width));
    sections.push_back(std::move(s));
    return;
  }
  const SheetStock stock = lists.stock;
  s.blocks.push_back(paragraph(qs(sheetSettingsLine(stock, lists.sheets, lists.unit)), width));
  for (const MaterialSheets& m : lists.sheets) {
    s.blocks.push_back(paragraph(qs(sheetHeading(m, stock)) + QStringLiteral(", ") +
                                     qs(materialUseText(m, stock)) + QStringLiteral(" used"),
                                 width));
    for (const std::string& line : tooLargeLines(m)) {
      // Not grey: these parts are not on any diagram, and the reader must not miss them.
      ReportBlock b =
          paragraph(QStringLiteral("Too large for the sheet: ") + qs(line), width, false, kWarning);
      const QFont bold = reportFont(10, true);
      const QString text = QStringLiteral("Too large for the sheet: ") + qs(line);
      b.paint = [bold, text](QPainter& p, const QRectF& area) {
        p.setFont(bold);
        p.setPen(kWarning);
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                   text);
      };
      b.height = wrappedHeight(bold, text, width) + 2;
      s.blocks.push_back(std::move(b));
    }
  }
  sections.push_back(std::move(s));
  for (const MaterialSheets& m : lists.sheets) {
    for (std::size_t n = 0; n < m.plan.sheets.size(); ++n) {
      sections.push_back(sheetSection(m, n, stock, width));
    }
  }
}

}  // namespace

std::vector<ReportSection> reportSections(const ShopReport& report, double width) {
  std::vector<ReportSection> sections;
  sections.push_back(titleSection(report, width));
  if (auto shopping = shoppingListSection(report, width)) sections.push_back(std::move(*shopping));
  sections.push_back(specificationSection(report, width));
  sections.push_back(wallSection(report, width));
  sections.push_back(binsSection(report, width));
  for (const ReportPart& part : report.lists.parts) {
    sections.push_back(listSection(part, report, width));
  }
  addSheetSections(sections, report, width);
  return sections;
}

bool paintReport(QPagedPaintDevice& device, const ShopReport& report) {
  const double scale = device.logicalDpiY() / 72.0;  // device pixels per point
  const double width = device.width() / scale;
  const double height = device.height() / scale;
  const std::vector<ReportSection> sections = reportSections(report, width);
  const ReportPageLayout pages = paginate(sections, height - kHeaderHeight, kSectionGap);
  QPainter p;
  if (!p.begin(&device)) return false;
  p.setRenderHint(QPainter::Antialiasing);
  for (std::size_t n = 0; n < pages.size(); ++n) {
    if (n > 0 && !device.newPage()) return false;
    p.save();
    p.scale(scale, scale);
    paintHeader(p, report, width, static_cast<int>(n + 1), static_cast<int>(pages.size()));
    for (const PlacedBlock& placed : pages[n]) {
      p.save();
      placed.block->paint(p, QRectF(0, kHeaderHeight + placed.top, width, placed.block->height));
      p.restore();
    }
    p.restore();
  }
  return p.end();
}

QPageLayout reportPageLayout(Paper paper) {
  return QPageLayout(pageSizeOf(paper), QPageLayout::Portrait,
                     QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
}

std::optional<std::string> writeReportPdf(const std::string& path, const ShopReport& report,
                                          Paper paper) {
  QSaveFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::WriteOnly)) {
    return "Cannot write " + path + ": " + file.errorString().toStdString();
  }
  bool painted = false;
  {
    QPdfWriter writer(&file);
    writer.setPageLayout(reportPageLayout(paper));
    writer.setTitle(QStringLiteral("Cutting Lists: ") + qs(report.projectName));
    writer.setCreator(QStringLiteral("Hollowmere"));
    painted = paintReport(writer, report);
  }
  if (!painted) {
    file.cancelWriting();
    return "Cannot write " + path + ": the report could not be drawn";
  }
  if (!file.commit()) return "Cannot write " + path + ": " + file.errorString().toStdString();
  return std::nullopt;
}

}  // namespace hm
