#pragma once

#include "core/project_record.h"
#include "parts/cut_lists.h"
#include "platform/errors.h"
#include "stock/batten_stock.h"

#include <functional>

// What the fuzz targets that read a whole record share: every list of the cut-list window.
namespace hm::fuzz {

// Runs one computation; a text that is not a number is the user's to fix, anything else is a
// finding.
inline void list(const std::function<void()>& compute) {
  try {
    compute();
  } catch (const ConversionError&) {
  } catch (const ArithmeticError&) {
  }
}

// Every list of the cut-list window on one record, as the calculation makes them.
inline void everyList(const BinSpecs& specs, const BinsRequired& bins, const COM_BINREC& record) {
  list([&] { ShowSides(specs, bins); });
  list([&] { ShowFronts(specs, bins); });
  list([&] { ShowBacks(specs, bins); });
  list([&] { ShowBases(specs, bins); });
  list([&] { ShowDividers(specs, bins); });
  list([&] { ShowBatM(specs, bins); });
  list([&] { ShowBatW(specs, record); });
  list([&] { ShowBatB(specs, bins); });
}

}  // namespace hm::fuzz
