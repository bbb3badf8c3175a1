/*
 * Implements the test doubles declared alongside. Each dialog method records a ShownBox in `shown`
 * and hands it to `onShow` while the box counts as open. It then answers from its own queue, or
 * from a fixed default once that queue is empty. The shell, process, environment and modal fakes
 * likewise record what they were asked and answer from fields the test sets. FakeServices copies
 * the current Services when built, points them at its own members, and copies the saved set back
 * when destroyed, so it must outlive any code that reaches the fakes through services().
 */
#include "fake_services.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QWidget>

namespace hm::test {

namespace {
// Each queued answer is used once, oldest first, so a test queues one answer per expected box in
// the order the boxes appear; after that the fallback is returned every time.
template <class T>
T takeOr(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = queue.front();
  queue.pop_front();
  return value;
}
}  // namespace

void FakeDialogs::message(const QString& text) {
  shown.push_back({QStringLiteral("message"), QString(), text});
  // The stored entry is passed, so a check run from onShow already finds this box counted in
  // `shown`.
  if (onShow) onShow(shown.back());
}

bool FakeDialogs::confirm(const QString& text, bool defaultNo) {
  shown.push_back({QStringLiteral("confirm"), QString(), text, defaultNo});
  if (onShow) onShow(shown.back());
  return takeOr(confirmAnswers, false);
}

int FakeDialogs::question(const QString& caption, const QString& text, const QStringList& buttons,
                          int defaultButton) {
  Q_UNUSED(defaultButton);
  // The offered buttons go into the recorded text, e.g. "Save? [Yes|No]" for the buttons Yes and
  // No, so texts() shows which were offered; the default button is not recorded.
  shown.push_back(
      {QStringLiteral("question"), caption,
       text + QStringLiteral(" [") + buttons.join(QStringLiteral("|")) + QStringLiteral("]")});
  if (onShow) onShow(shown.back());
  return takeOr(questionAnswers, -1);
}

void FakeDialogs::warning(const QString& caption, const QString& text) {
  shown.push_back({QStringLiteral("warning"), caption, text});
  if (onShow) onShow(shown.back());
}

ErrorBoxChoice FakeDialogs::errorBox(const QString& title, const QString& text) {
  shown.push_back({QStringLiteral("error"), title, text});
  if (onShow) onShow(shown.back());
  return takeOr(errorAnswers, ErrorBoxChoice::Ok);
}

std::optional<QString> FakeDialogs::chooseFolder(const QString& start) {
  shown.push_back({QStringLiteral("folder"), QString(), start});
  if (onShow) onShow(shown.back());
  const QString chosen = takeOr(folderAnswers, QString());
  // The fallback QString() is null, so an empty queue cancels just as a queued null string does.
  if (chosen.isNull()) return std::nullopt;
  return chosen;
}

std::optional<QString> FakeDialogs::openFile(const QString& caption, const QString& start,
                                             const QString& filter) {
  Q_UNUSED(filter);
  shown.push_back({QStringLiteral("open"), caption, start});
  if (onShow) onShow(shown.back());
  const QString chosen = takeOr(openAnswers, QString());
  if (chosen.isNull()) return std::nullopt;
  return chosen;
}

std::optional<QString> FakeDialogs::saveFile(const QString& caption, const QString& proposed,
                                             const QString& filter) {
  Q_UNUSED(filter);
  shown.push_back({QStringLiteral("save"), caption, proposed});
  if (onShow) onShow(shown.back());
  const QString chosen = takeOr(saveAnswers, QString());
  if (chosen.isNull()) return std::nullopt;
  return chosen;
}

bool FakeDialogs::print(const QString& title, const QPageLayout& layout,
                        const std::function<void(QPagedPaintDevice&)>& paint) {
  shown.push_back({QStringLiteral("print"), title, QString()});
  if (onShow) onShow(shown.back());
  // The preview draws the pages whether or not they are printed in the end.
  printedPdf.clear();
  QBuffer buffer(&printedPdf);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageLayout(layout);
    paint(writer);
  }
  return printAnswer;
}

void FakeDialogs::beep() { ++beeps; }

QStringList FakeDialogs::texts(const QString& kind) const {
  QStringList out;
  for (const ShownBox& box : shown) {
    if (kind.isEmpty() || box.kind == kind) out.append(box.text);
  }
  return out;
}

void FakeDialogs::clear() {
  shown.clear();
  // Queued answers, onShow and printedPdf are left as they are.
  beeps = 0;
}

int FakeModalRunner::run(QWidget& window) {
  ran.push_back(window.objectName());
  window.show();
  QCoreApplication::processEvents();
  // A window run without a queued script yields 0.
  int result = 0;
  if (!scripts.empty()) {
    auto script = std::move(scripts.front());
    scripts.pop_front();
    result = script(window);
  }
  // A script that closed the window itself is not closed a second time.
  if (window.isVisible()) window.close();
  return result;
}

bool FakeShell::openUrl(const QString& url) {
  urls.push_back(url);
  return accept;
}

bool FakeShell::openDocument(const QString& path) {
  documents.push_back(path);
  return accept;
}

bool FakeProcess::startDetached(const QString& program, const QString& argument) {
  started.emplace_back(program, argument);
  return startResult;
}

void FakeProcess::endNow(int exitCode) { endedWith = exitCode; }

std::optional<QString> FakeEnvironment::value(const QString& name) {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

// saved_ copies the services before the body swaps in the fakes, so the destructor can restore
// exactly what was there.
FakeServices::FakeServices() : saved_(services()) {
  Services& s = services();
  s.dialogs = &dialogs;
  s.modal = &modal;
  s.shell = &shell;
  s.process = &process;
  s.clock = &clock;
  s.environment = &environment;
  s.system = &system;
  s.screen = &screen;
  // HTTP stays the real one: tests talk to a server of their own on 127.0.0.1.
  installQtServices();
}

// Restores every service, including the ones this constructor did not replace.
FakeServices::~FakeServices() { services() = saved_; }

}  // namespace hm::test
