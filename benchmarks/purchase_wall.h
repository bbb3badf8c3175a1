#pragma once

#include "core/project_record.h"

// The wall the purchase is measured on, by itself and through Stock and Prices: 100 bins of 100
// widths (3 to 15 3/8), 1/2 Birch ply, 1/4 Hardboard dividers, 3/4 Oak battens.
inline hm::COM_BINREC purchaseWall() {
  hm::COM_BINREC record;
  hm::BlankRecord(record);
  record.COM_BINMAT = "Birch ply";
  record.COM_BINTHK = "1/2";
  record.COM_DIVMAT = "Hardboard";
  record.COM_DIVTHK = "1/4";
  record.COM_BATMAT = "Oak";
  record.COM_BATTHK = "3/4";
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) record.COM_BINVALS[r][c] = 3.0f + 0.125f * (r * 10 + c);
  }
  return record;
}
