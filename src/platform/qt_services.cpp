/*
 * Gives the program's service interfaces their Qt implementations: message, question and file
 * dialogs, printing through a preview, modal runs of plain windows, opening links and documents,
 * HTTP downloads, detached processes, clock, environment, system facts and the primary screen
 * size. installQtServices keeps one static instance of each and fills only the slots of services()
 * still empty. Downloads go through DownloadJob, which writes the response into a new private file
 * made by openNewFile, or into a duplicate of a descriptor the caller hands over, and reports at
 * most once through its done callback before deleting itself. The blocking download spins a local
 * event loop until that callback arrives; the later variants make the job a child of a context
 * object, so deleting the context aborts it and removes its file.
 */
#include "services.h"

#include "private_files.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QOperatingSystemVersion>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include <climits>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace hm {
namespace {

// Texts of the program use "\r\n" for line breaks; Qt's boxes want "\n".
QString boxText(const QString& text) {
  // Works on a copy, so the caller's text keeps its own breaks; "a\r\nb" becomes "a\nb", while a
  // lone "\r" or "\n" is left as it is.
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// The title of the message and confirm boxes; the other boxes take their caption from the caller.
QString appTitle() { return QGuiApplication::applicationDisplayName(); }

class QtDialogs final : public Dialogs {
 public:
  void message(const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, appTitle(), boxText(text), QMessageBox::Ok);
    box.exec();
  }
  bool confirm(const QString& text, bool defaultNo) override {
    QMessageBox box(QMessageBox::Question, appTitle(), boxText(text),
                    QMessageBox::Yes | QMessageBox::No);
    // With defaultNo, Enter answers No; only a click on Yes gives true, any other way of ending
    // the box gives false.
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
  }
  int question(const QString& caption, const QString& text, const QStringList& buttons,
               int defaultButton) override {
    QMessageBox box(QMessageBox::NoIcon, caption, boxText(text));
    // The buttons in the order given, so an index into `made` is the same index into `buttons`.
    QList<QAbstractButton*> made;
    for (const QString& b : buttons) {
      made.append(box.addButton(b, QMessageBox::AcceptRole));
    }
    // An index out of range, such as -1, leaves the choice of default button to Qt.
    if (defaultButton >= 0 && defaultButton < made.size()) {
      box.setDefaultButton(static_cast<QPushButton*>(made[defaultButton]));
    }
    // Without an escape button the box ignores Escape and its close box; a hidden one answers them
    // as "closed otherwise".
    QPushButton* closed = box.addButton(QMessageBox::Cancel);
    closed->hide();
    box.setEscapeButton(closed);
    box.exec();
    // indexOf gives -1 for the hidden Cancel button, so Escape or the close box answers -1; with
    // buttons {"Save", "Discard"} a click on Discard answers 1.
    return static_cast<int>(made.indexOf(box.clickedButton()));
  }
  void warning(const QString& caption, const QString& text) override {
    QMessageBox box(QMessageBox::Warning, caption, boxText(text), QMessageBox::Ok);
    box.exec();
  }
  ErrorBoxChoice errorBox(const QString& title, const QString& text) override {
    QMessageBox box(QMessageBox::Critical, title, boxText(text),
                    QMessageBox::Ok | QMessageBox::Abort);
    // Ok is the default, so Enter never aborts.
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Abort ? ErrorBoxChoice::Abort : ErrorBoxChoice::Ok;
  }
  std::optional<QString> chooseFolder(const QString& start) override {
    const QString dir = QFileDialog::getExistingDirectory(nullptr, QString(), start);
    // An empty string means the dialog was cancelled.
    if (dir.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dir);
  }
  std::optional<QString> saveFile(const QString& caption, const QString& proposed,
                                  const QString& filter) override {
    const QString file =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, proposed, filter);
    if (file.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(file);
  }
  bool print(const QString& title, const QPageLayout& layout,
             const std::function<void(QPagedPaintDevice&)>& paint) override {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageLayout(layout);
    // The preview's own print button opens the system's print dialog.
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    preview.setWindowTitle(title);
    // The paint callback is captured by reference and may run each time the preview needs its
    // pages drawn, so it must stay valid until exec returns.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter* target) { paint(*target); });
    return preview.exec() == QDialog::Accepted;
  }
  void beep() override { QApplication::beep(); }
};

// Quits a local event loop once the watched window has been hidden by closing.
class CloseWatcher final : public QObject {
 public:
  CloseWatcher(QWidget& window, QEventLoop& loop) : window_(window), loop_(loop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only a Hide that leaves the window invisible ends the loop.
    if (watched == &window_ && event->type() == QEvent::Hide && !window_.isVisible()) {
      loop_.quit();
    }
    // False lets every event, the Hide included, still reach the window.
    return false;
  }

 private:
  QWidget& window_;
  QEventLoop& loop_;
};

class QtModalRunner final : public ModalRunner {
 public:
  int run(QWidget& window) override {
    // A QDialog brings its own modal loop and result code; any other window is run here and always
    // answers 0.
    if (auto* dialog = qobject_cast<QDialog*>(&window)) {
      return dialog->exec();
    }
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    CloseWatcher watcher(window, loop);
    window.installEventFilter(&watcher);
    window.show();
    // A window that did not become visible would never send the Hide that ends the loop, so the
    // loop is skipped then.
    if (window.isVisible()) loop.exec(QEventLoop::DialogExec);
    // The watcher lives on this frame, so it is removed before the frame ends.
    window.removeEventFilter(&watcher);
    return 0;
  }
};

class QtShell final : public Shell {
 public:
  bool openUrl(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
  bool openDocument(const QString& path) override {
    const QFileInfo info(path);
    // A viewer would be started even for a missing file; the user should hear about it instead.
    if (!info.isFile()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
  }
};

bool isLoopback(const QUrl& url) {
  const QString host = url.host();
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

bool securePlace(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url)));
}

// A redirect may lead to another https address; a loopback source (the tests' own) may also move
// within its own host. Anything else could hand the download to whoever listens in between.
bool redirectAllowed(const QUrl& from, const QUrl& to) {
  if (!to.isValid() || to.host().isEmpty()) return false;
  const QString scheme = to.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  return scheme == QLatin1String("http") && isLoopback(from) && isLoopback(to) &&
         to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}

// One download into a new file. It reports once through `done` and then deletes itself; deleted
// before that (with its parent), it aborts and leaves no file behind.
class DownloadJob final : public QObject {
 public:
  DownloadJob(const QString& address, const QString& localPath, std::int64_t maxBytes,
              Http::Progress progress, Http::Done done)
      : address_(address),
        localPath_(localPath),
        maxBytes_(maxBytes),
        progress_(std::move(progress)),
        done_(std::move(done)),
        manager_(new QNetworkAccessManager(this)) {
    // One timer measures silence: it is started in start, restarted on each accepted redirect and
    // each non-empty chunk, and fails the job when it runs out.
    stall_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, [this] {
      // downloadStallMs is in milliseconds; dividing by 1000.0 shows 30000 as 30 seconds.
      fail(QStringLiteral("Nothing received from %1 for %2 s")
               .arg(address_)
               .arg(downloadStallMs() / 1000.0));
    });
  }
  // Into the caller's open file instead of a new one of its own.
  void writeInto(int fd) { fd_ = fd; }

  // Deleted before it reported, the job aborts the transfer and removes a file it made, and done
  // is never called; after a report finished_ is set and nothing is undone.
  ~DownloadJob() override {
    if (finished_) return;
    finished_ = true;
    stopReply();
    discardFile();
  }
  DownloadJob(const DownloadJob&) = delete;
  DownloadJob& operator=(const DownloadJob&) = delete;

  void start() {
    const QUrl url(address_);
    // Checked before any file is opened, so a refused address leaves nothing on disk.
    if (!securePlace(url)) {
      later(QStringLiteral("Not a secure web address: %1").arg(address_));
      return;
    }
    if (fd_ >= 0) {
      // The job writes through its own duplicate, which out_ closes, so the caller's descriptor
      // stays open whatever happens to the job.
      const int own = ::dup(fd_);
      if (own < 0 || !out_.open(own, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (own >= 0) ::close(own);
        later(QStringLiteral("Cannot write the download from %1").arg(address_));
        return;
      }
    } else if (!openNewFile(out_, localPath_)) {
      later(QStringLiteral("Cannot write %1").arg(localPath_));
      return;
    } else {
      // Set only for a file this job made, so discardFile never removes a file behind a caller's
      // descriptor.
      made_ = true;
    }
    QNetworkRequest request(url);
    // With user-verified redirects each hop waits until redirectAllowed is emitted, so every
    // target passes the check in the redirected handler; at most 10 hops.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    reply_ = manager_->get(request);
    // Relative redirect targets are resolved against the latest hop, and redirectAllowed compares
    // with it.
    current_ = url;
    connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& target) {
      const QUrl to = current_.resolved(target);
      if (!redirectAllowed(current_, to)) {
        fail(QStringLiteral("Refused the redirect from %1 to %2")
                 .arg(current_.toString(), to.toString()));
        return;
      }
      current_ = to;
      stall_.start(downloadStallMs());
      // Only now does the reply follow the hop; a refused one was aborted by fail instead.
      Q_EMIT reply_->redirectAllowed();
    });
    connect(reply_, &QNetworkReply::readyRead, this, [this] { take(reply_->readAll()); });
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
      if (finished_) return;
      // total is -1 when the size is unknown and so never exceeds the limit; a declared size above
      // maxBytes_ fails before its bytes arrive.
      if (total > maxBytes_) {
        fail(tooLarge());
        return;
      }
      if (progress_) progress_(received, total);
    });
    connect(reply_, &QNetworkReply::finished, this, [this] { replyFinished(); });
    stall_.start(downloadStallMs());
  }

 private:
  QString tooLarge() const {
    return QStringLiteral("The download from %1 is larger than expected").arg(address_);
  }

  void take(const QByteArray& chunk) {
    if (finished_ || chunk.isEmpty()) return;
    stall_.start(downloadStallMs());  // it moves: the stall time starts again
    received_ += chunk.size();
    // received_ counts every byte taken: with maxBytes_ 1000, a 600-byte chunk is written and a
    // following 500-byte chunk fails the job unwritten.
    if (received_ > maxBytes_) {
      fail(tooLarge());
    } else if (out_.write(chunk) != chunk.size()) {
      fail(QStringLiteral("Cannot write %1: %2").arg(localPath_, out_.errorString()));
    }
  }

  void replyFinished() {
    if (finished_) return;
    // The last bytes may still wait in the reply when finished fires; a limit or write failure on
    // them ends the job before the status is looked at.
    take(reply_->readAll());
    if (finished_) return;
    if (reply_->error() != QNetworkReply::NoError) {
      fail(reply_->errorString());
      return;
    }
    // A reply without a status reads as 0 and fails like any status outside 200 to 299.
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
      fail(QStringLiteral("HTTP status %1 from %2").arg(status).arg(address_));
      return;
    }
    // Written bytes are buffered: a full disk may show only when they are flushed.
    if (!out_.flush()) {
      fail(QStringLiteral("Cannot write %1: %2").arg(localPath_, out_.errorString()));
      return;
    }
    // Closed before done runs, so the file is complete when the caller looks at it.
    out_.close();
    report(std::nullopt);
  }

  void fail(const QString& failure) {
    // Only the first failure counts; later ones find finished_ set and return, so done runs once.
    if (finished_) return;
    stopReply();
    discardFile();
    report(failure);
  }

  // Failures found before any transfer are reported from the event loop too, never from start().
  void later(const QString& failure) {
    // The single shot is tied to this job, so it never fires after the job is deleted.
    QTimer::singleShot(0, this, [this, failure] { fail(failure); });
  }

  void report(const std::optional<QString>& failure) {
    finished_ = true;
    stall_.stop();
    // `done` may end the context this job belongs to; the job must outlive the call, as the
    // handlers on the stack still look at it.
    setParent(nullptr);
    deleteLater();
    // Moved into a local first, so done cannot run a second time through done_.
    const Http::Done done = std::move(done_);
    if (done) done(failure);
  }

  void stopReply() {
    stall_.stop();
    if (!reply_) return;
    // Disconnected before the abort, so nothing the abort emits reaches this job again.
    reply_->disconnect(this);
    reply_->abort();
  }

  void discardFile() {
    out_.close();
    // Only a file this job made is removed; with a caller's descriptor only the job's duplicate is
    // closed.
    if (made_) QFile::remove(localPath_);
  }

  QString address_;
  QString localPath_;
  std::int64_t maxBytes_;
  Http::Progress progress_;
  Http::Done done_;
  QNetworkAccessManager* manager_;
  QNetworkReply* reply_ = nullptr;
  QUrl current_;  // where the transfer is now, after the redirects so far
  QFile out_;
  bool made_ = false;  // the file is ours to remove again
  int fd_ = -1;        // the caller's file, when it gave one
  QTimer stall_;
  // Bytes taken so far across all chunks, held against maxBytes_.
  std::int64_t received_ = 0;
  // Set once the job has reported or is being destroyed; every handler checks it first.
  bool finished_ = false;
};

class QtHttp final : public Http {
 public:
  std::optional<QString> download(const QString& address, const QString& localPath,
                                  std::int64_t maxBytes, const Progress& progress) override {
    // result and over live on this frame; the callback fills them and quits the loop, and the job,
    // having no parent, deletes itself after reporting.
    std::optional<QString> result;
    bool over = false;
    QEventLoop loop;
    auto* job = new DownloadJob(address, localPath, maxBytes, progress,
                                [&](const std::optional<QString>& failure) {
                                  result = failure;
                                  over = true;
                                  loop.quit();
                                });
    job->start();
    // Paints and network events go on, so progress shows; what the user types waits.
    if (!over) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
  }

  void downloadLater(const QString& address, const QString& localPath, std::int64_t maxBytes,
                     QObject& context, Done done) override {
    // No progress callback; as a child of context the job is deleted with it, which aborts the
    // transfer and removes the file.
    auto* job = new DownloadJob(address, localPath, maxBytes, Progress(), std::move(done));
    job->setParent(&context);
    job->start();
  }

  void downloadIntoLater(const QString& address, int fd, std::int64_t maxBytes, QObject& context,
                         Progress progress, Done done) override {
    // No local path: the job writes into a duplicate of fd, made in start right below, and never
    // removes anything.
    auto* job = new DownloadJob(address, QString(), maxBytes, std::move(progress), std::move(done));
    job->writeInto(fd);
    job->setParent(&context);
    job->start();
  }
};

class QtProcess final : public Process {
 public:
  bool startDetached(const QString& program, const QString& argument) override {
    // The argument is passed as one item, so spaces in it do not split it.
    return QProcess::startDetached(program, {argument});
  }
  // std::_Exit ends the process at once, without destructors, atexit handlers or flushing of stdio
  // buffers.
  void endNow(int exitCode) override { std::_Exit(exitCode); }
};

class QtClock final : public Clock {
 public:
  QDateTime now() override { return QDateTime::currentDateTime(); }
  // Seconds east of UTC, such as 3600 for one hour ahead.
  int utcOffsetSeconds() override { return QDateTime::currentDateTime().offsetFromUtc(); }
};

class QtEnvironment final : public Environment {
 public:
  std::optional<QString> value(const QString& name) override {
    const QByteArray key = name.toLocal8Bit();
    // Set but empty gives an empty string; unset gives nothing.
    if (!qEnvironmentVariableIsSet(key.constData())) return std::nullopt;
    return qEnvironmentVariable(key.constData());
  }
};

// The first character of a format that is neither a letter nor a quote: the separator it uses.
QString separatorIn(const QString& format, const QString& fallback) {
  // Spaces are skipped as well: "dd.MM.yyyy" gives ".", "h:mm AP" gives ":", and a format of
  // letters only gives the fallback.
  for (const QChar c : format) {
    if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace()) return QString(c);
  }
  return fallback;
}

class QtSystemInfo final : public SystemInfo {
 public:
  QString hostName() override { return QSysInfo::machineHostName(); }
  int processorCount() override { return QThread::idealThreadCount(); }
  QString cpuArchitecture() override { return QSysInfo::currentCpuArchitecture(); }
  ProcessorInfo processor() override {
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    // Without a readable /proc/cpuinfo, a default ProcessorInfo is returned.
    if (!cpuinfo.open(QIODevice::ReadOnly)) return {};
    // A pseudo-file: its size is 0, so it is read until the end, but never beyond a sane size.
    return processorFromCpuInfo(QString::fromUtf8(cpuinfo.read(1 << 20)), cpuArchitecture());
  }
  QString osName() override { return QSysInfo::prettyProductName(); }
  std::optional<WindowsVersion> windowsVersion() override {
#ifdef Q_OS_WIN
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    return WindowsVersion{v.majorVersion(), v.minorVersion(), true};
#else
    return std::nullopt;
#endif
  }
  RegionalFormats regionalFormats() override {
    const QLocale locale = QLocale::system();
    RegionalFormats f;
    // The C library knows where the currency symbol and the sign go; Qt does not say.
    const std::lconv* conv = std::localeconv();
    if (conv) {
      f.currencyFormat = windowsCurrencyFormat(conv->p_cs_precedes, conv->p_sep_by_space);
      f.negCurrFormat =
          windowsNegCurrFormat(conv->n_cs_precedes, conv->n_sep_by_space, conv->n_sign_posn);
      // CHAR_MAX means the C locale leaves the count unspecified, so the default in f stays.
      if (conv->frac_digits != CHAR_MAX) f.currencyDecimals = conv->frac_digits;
    }
    f.thousandSeparator = locale.groupSeparator();
    f.decimalSeparator = locale.decimalPoint();
    f.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    f.longDateFormat = locale.dateFormat(QLocale::LongFormat);
    f.timeFormat = locale.timeFormat(QLocale::ShortFormat);
    f.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
    // A short date format such as "M/d/yy" gives "/"; the fallback covers formats with no
    // separator at all.
    f.dateSeparator = separatorIn(f.shortDateFormat, QStringLiteral("/"));
    f.timeSeparator = separatorIn(f.timeFormat, QStringLiteral(":"));
    // Windows' rule: a comma, unless the comma is the decimal separator.
    f.listSeparator =
        f.decimalSeparator == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    f.currencySymbol = locale.currencySymbol();
    f.amString = locale.amText();
    f.pmString = locale.pmText();
    // Qt's months run from 1 to 12, so each list holds January first.
    for (int month = 1; month <= 12; ++month) {
      f.shortMonthNames << locale.monthName(month, QLocale::ShortFormat);
      f.longMonthNames << locale.monthName(month, QLocale::LongFormat);
    }
    for (const int day : {7, 1, 2, 3, 4, 5, 6}) {  // Qt counts from Monday, the report Sunday
      f.shortDayNames << locale.dayName(day, QLocale::ShortFormat);
      f.longDayNames << locale.dayName(day, QLocale::LongFormat);
    }
    f.localeName = locale.name();
    return f;
  }
};

class QtScreen final : public Screen {
 public:
  QSize size() override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, 1024x768 is reported.
    return screen ? screen->size() : QSize(1024, 768);
  }
};

}  // namespace

void installQtServices() {
  // Function-local statics live until the program ends, so the pointers stored in services() stay
  // valid.
  static QtDialogs dialogs;
  static QtModalRunner modal;
  static QtShell shell;
  static QtHttp http;
  static QtProcess process;
  static QtClock clock;
  static QtEnvironment environment;
  static QtSystemInfo system;
  static QtScreen screen;
  Services& s = services();
  // Only empty slots are filled, so a service set before the call is kept, and a second call
  // changes nothing.
  if (!s.dialogs) s.dialogs = &dialogs;
  if (!s.modal) s.modal = &modal;
  if (!s.shell) s.shell = &shell;
  if (!s.http) s.http = &http;
  if (!s.process) s.process = &process;
  if (!s.clock) s.clock = &clock;
  if (!s.environment) s.environment = &environment;
  if (!s.system) s.system = &system;
  if (!s.screen) s.screen = &screen;
}

}  // namespace hm
