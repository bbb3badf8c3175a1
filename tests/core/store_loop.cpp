// Stores two different records into one project file, in turn, until it is killed: opening and
// closing each time as the layout window does, or, with "calc", into the file kept open as after
// each calculation of the cut lists. The durability test kills it at random moments and checks
// what the file holds.
#include "core/project_file.h"
#include "durability_records.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  const bool keptOpen = argc == 3 && std::string(argv[2]) == "calc";
  const QString path = QString::fromLocal8Bit(argv[1]);
  const hm::COM_BINREC records[2] = {hm::test::recordA(), hm::test::recordB()};
  hm::ProjectFile file;
  hm::COM_BINREC loaded;
  if (keptOpen) {
    file.open(path);
    file.load(loaded);
  }
  for (unsigned long turn = 0;; ++turn) {
    if (keptOpen) {
      file.store(records[turn % 2]);
    } else {
      file.open(path);
      file.load(loaded);
      file.storeAndClose(records[turn % 2]);
    }
    if (turn == 0) {
      std::puts("storing");
      std::fflush(stdout);
    }
  }
}
