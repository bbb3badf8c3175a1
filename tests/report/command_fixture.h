#pragma once

#include "core/project_file.h"
#include "report/cutlist_report.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace hm::test {

// Runs the cut-list command in process, on project files written into a folder of its own.
class CommandFixture : public ::testing::Test {
 protected:
  // Writes `record` as a project file the way the program does and returns its path.
  std::string writeProject(const COM_BINREC& record, const char* name) {
    const QString path = folder.file(QString::fromUtf8(name));
    ProjectFile().create(path, record);
    return path.toStdString();
  }

  int run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return runCutListCommand(args, out, err);
  }

  TempFolder folder;
  std::ostringstream out;
  std::ostringstream err;
};

}  // namespace hm::test
