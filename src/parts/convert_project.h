#pragma once

#include "core/project_record.h"
#include "parts/cut_lists.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A project, or the lists computed from it, in the other unit: every length to the nearest step
// of the target unit (1/64 in or 0.1 mm, halves away from zero), nothing else touched.
namespace hm {

// A measurement text of `from` as whole steps of `to`: a tape text ("12 1/2", "250.5", `3"` in
// millimetres), or a plain decimal number, which older inch records hold ("0.5"). Nothing for a
// blank text or one that is not a measurement.
std::optional<Steps> measurementSteps(std::string_view text, LengthUnit from, LengthUnit to);

// What stops `record` from being converted to `to`, or nothing: a measurement whose converted
// text would not fit the record (a length of many kilometres).
std::optional<std::string> conversionProblem(const COM_BINREC& record, LengthUnit to);

// The project in `to`: the bin widths and the five measurement texts (heights, depth and
// thicknesses) to the nearest step of `to`, materials unchanged, a measurement text that is blank
// or not a measurement left as it is, widths that are no number left as they are, and the unit
// set. A project already in `to` comes back unchanged. Throws ConversionError with the message of
// conversionProblem rather than cut a text short.
COM_BINREC convertProject(const COM_BINREC& record, LengthUnit to);

// A size text of the lists in the other unit: inches as the lists write them ("12 1/2", " 3/4",
// "" for 0), millimetres as "276", "226.5". A text that is not a size comes back as it is.
std::string convertSizeText(std::string_view text, LengthUnit from, LengthUnit to);

// A cut list in the other unit: both sizes of every line and the thickness at the front of the
// caption's second line ("1/2 Pine" -> "12.7 Pine"); titles and quantities unchanged (a batten
// stock line keeps its count of boards, their length converted).
CutList convertCutList(const CutList& list, LengthUnit from, LengthUnit to);
std::vector<CutList> convertCutLists(const std::vector<CutList>& lists, LengthUnit from,
                                     LengthUnit to);
// "Bins Required" in the other unit: each width converted, entries and their order kept.
BinsRequired convertBins(const BinsRequired& bins, LengthUnit from, LengthUnit to);

}  // namespace hm
