#pragma once

#include "report/shop_report.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocale;
class QPainter;
class QPagedPaintDevice;
class QRectF;

// The printed shop report: sections of blocks laid out on pages of any size, drawn with QPainter
// on a PDF writer or a printer. Lengths are in points (1/72 inch) from the top left of the area
// inside the margins.
namespace hm {

enum class Paper { Letter, A4 };

// Letter where the locale's territory uses it (the United States and Canada), A4 elsewhere.
Paper defaultPaper(const QLocale& locale);
// "letter" or "a4", in any case; nothing for anything else.
std::optional<Paper> paperFromName(std::string_view name);
// The paper of the settings store (section "Report", value "Paper": letter or a4), else the
// locale's.
Paper preferredPaper(const QLocale& locale);
// The same choice without writing anything back to the settings store, for the command line.
Paper savedPaperOr(const QLocale& locale);
QPageSize pageSizeOf(Paper paper);

// A piece of a page that is never split: a heading, a table row, the drawing of the wall.
struct ReportBlock {
  double height = 0;
  // Draws the block into `area` (its top left corner, the width of the page, `height` high).
  std::function<void(QPainter&, const QRectF& area)> paint;
  // Kept on the page of the block that follows (headings, the header row of a table).
  bool keepWithNext = false;
  // Put above this block when it starts a page (a table's title and column names again, over a
  // row of the table); none when empty or 0 high.
  std::shared_ptr<const ReportBlock> continued;
};

// One part of the report, e.g. "Fronts": its blocks in order. A new kind of content is a new
// section: build its blocks (each knows its height for the page width) and add it to the list.
struct ReportSection {
  std::string name;  // for tests and debugging; the heading, if any, is one of the blocks
  std::vector<ReportBlock> blocks;
};

// Where each block goes: for every page the blocks on it, with the top of each.
struct PlacedBlock {
  const ReportBlock* block = nullptr;
  double top = 0;
};
using ReportPageLayout = std::vector<std::vector<PlacedBlock>>;

// Fills pages of `pageHeight` points from top to bottom with the blocks of the sections in order.
// A block that does not fit on what is left of a page starts the next one, together with the
// blocks before it marked keepWithNext; a block taller than a page gets a page of its own.
// A block that starts a page other than its section's first has its `continued` block above it.
// Sections are separated by `gap` points. Always at least one page.
ReportPageLayout paginate(const std::vector<ReportSection>& sections, double pageHeight,
                          double gap);

// The sections of the report for a page `width` points wide inside the margins: the
// specification, the drawing of the wall, "Bins Required", every list, the batten stock and one
// diagram per sheet of the sheet layouts.
std::vector<ReportSection> reportSections(const ShopReport& report, double width);

// Draws the whole report on `device`, page after page, with a header on each (program, project,
// date, version, "page N of M"). Sizes follow the device's page layout.
// False when the device cannot be painted on.
bool paintReport(QPagedPaintDevice& device, const ShopReport& report);

// The paper with the report's margins, for a PDF writer or a printer.
QPageLayout reportPageLayout(Paper paper);

// Writes the report as a PDF on `paper`, whole or not at all (a temporary file in the target
// folder, renamed into place). Returns the error text naming the file, or nothing on success.
std::optional<std::string> writeReportPdf(const std::string& path, const ShopReport& report,
                                          Paper paper);

}  // namespace hm
