#pragma once

#include "report/report_pages.h"
#include "report/shop_report.h"

#include <optional>
#include <string>
#include <vector>

class QPagedPaintDevice;

// Labels to stick on the cut parts: one per part laid out on a sheet, with its identifier (the one
// on the sheet diagrams), what it is, its size, its material and the project, printed on common
// sheets of self-adhesive labels.
namespace hm {

struct PartLabelText {
  std::string id;        // "A12"
  std::string part;      // "Side"
  std::string size;      // "4 x 5 1/2"
  std::string material;  // "1/2 Pine"
  std::string project;
};

// Every part on every sheet, material by material and sheet by sheet, in the order of their
// identifiers.
std::vector<PartLabelText> partLabels(const CutListReport& lists, const std::string& project);

// A sheet of labels, in points from the top left corner of the paper.
struct LabelSheet {
  Paper paper = Paper::Letter;
  int columns = 3;
  int rows = 10;
  double width = 0;  // of one label
  double height = 0;
  double left = 0;    // of the first column
  double top = 0;     // of the first row
  double across = 0;  // from one column to the next
  double down = 0;    // from one row to the next
};

// Letter: 3 x 10 labels of 2 5/8 x 1 in. A4: 3 x 8 labels of 70 x 37 mm.
LabelSheet labelSheetOf(Paper paper);

// Draws the labels, as many pages as they fill (one empty page when there are none). False when
// the device cannot be painted on.
bool paintLabels(QPagedPaintDevice& device, const std::vector<PartLabelText>& labels,
                 const LabelSheet& sheet);

// The paper of the labels, without margins: the label sheet's positions are from its edge.
QPageLayout labelPageLayout(Paper paper);

// Writes the labels as a PDF, whole or not at all. Returns the error naming the file, or nothing.
std::optional<std::string> writeLabelsPdf(const std::string& path,
                                          const std::vector<PartLabelText>& labels, Paper paper);

}  // namespace hm
