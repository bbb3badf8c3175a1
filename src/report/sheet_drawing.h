#pragma once

#include "stock/stock_sheets.h"

#include <QColor>
#include <QRectF>

class QPainter;

// One sheet's cutting diagram, drawn to scale: the sheet, its trimmed edges, and every part with
// its name and sizes where they fit. The Sheet Layouts window and the printed report share it.
namespace hm {

// Draws sheet `index` of `sheets` into `target`, as large as fits with the sheet's proportions
// (its length across). Nothing is drawn for an index past the last sheet.
void drawSheet(QPainter& painter, const MaterialSheets& sheets, std::size_t index,
               const SheetStock& stock, const QRectF& target);

// The fill of a part kind, the same on every sheet and in every legend.
QColor partColour(const std::string& name);

}  // namespace hm
