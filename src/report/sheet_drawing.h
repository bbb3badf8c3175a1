#pragma once

#include "stock/stock_sheets.h"

#include <QColor>
#include <QRectF>

#include <cstdint>
#include <string>
#include <vector>

class QPainter;

// One sheet's cutting diagram, drawn to scale: the sheet, its trimmed edges, and every part with
// its identifier (and its name and size where they fit). The Sheet Layouts window and the printed
// report share it.
namespace hm {

// How small a text may get. On paper the painter counts points, on screen pixels.
struct DiagramStyle {
  int smallestText = 6;  // the least size a label is still read at
  int largestText = 10;
};

// A numbered mark on the diagram, e.g. the number of a cut at the middle of its line.
struct DiagramMark {
  std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the line, in sheet units
  std::string text;
};

// The height the diagram of sheet `index` takes at `width`: the sheet to scale, and below it the
// identifiers of the parts too small to hold theirs, each joined to its part by a leader line.
double sheetDiagramHeight(const MaterialSheets& sheets, std::size_t index, const SheetStock& stock,
                          double width, const DiagramStyle& style);

// Draws sheet `index` of `sheets` at the top left of `target`, its length across the target's
// width, with `marks` (if any) drawn over it. Nothing is drawn for an index past the last sheet.
void drawSheet(QPainter& painter, const MaterialSheets& sheets, std::size_t index,
               const SheetStock& stock, const QRectF& target, const DiagramStyle& style,
               const std::vector<DiagramMark>& marks = {});

// The fill of a part kind, the same on every sheet and in every legend: a light tint and a hatch
// of its own, so that kinds stay apart in greyscale too.
QColor partColour(const std::string& name);
// Fills `box` as the parts of kind `name` are filled (for a legend beside a list).
void drawPartSwatch(QPainter& painter, const QRectF& box, const std::string& name);

}  // namespace hm
