#include "report/cutlist_report.h"

#include <QGuiApplication>

#include <iostream>

int main(int argc, char** argv) {
  // Taken before Qt removes the options it knows from argv.
  const std::vector<std::string> args = hm::commandArgs(argc, argv);
  // The PDF needs fonts and a painter, but never a display: the offscreen platform serves both.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Hollowmere"));
  return hm::runCutListCommand(args, std::cout, std::cerr);
}
