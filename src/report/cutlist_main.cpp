#include "core/settings_store.h"
#include "report/cutlist_report.h"

#include <QGuiApplication>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

QtMessageHandler previousHandler = nullptr;

void dropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
  if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (previousHandler) {
    previousHandler(type, context, message);
  } else {
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before Qt removes the options it knows from argv.
  const std::vector<std::string> args = hm::commandArgs(argc, argv);
  // The sheet and paper settings are Hollowmere's, also once a Qt application names this program.
  hm::setSettingsProgram(QStringLiteral("Hollowmere"));
  // The PDF needs fonts and a painter, but never a display: the offscreen platform serves both.
  // Text and CSV need neither.
  std::optional<QGuiApplication> app;
  if (std::find(args.begin(), args.end(), "--pdf") != args.end() ||
      std::find(args.begin(), args.end(), "--labels") != args.end()) {
    // The offscreen platform asks for a runtime folder it never uses; without XDG_RUNTIME_DIR
    // (a cron job, a container) Qt would warn about it on every run.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
      previousHandler = qInstallMessageHandler(dropRuntimeFolderWarning);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app.emplace(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Hollowmere"));
  }
  return hm::runCutListCommand(args, std::cout, std::cerr);
}
