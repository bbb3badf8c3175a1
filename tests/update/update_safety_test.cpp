/*
 * Puts the update check and the installer download up against adverse surroundings. These include
 * folders other users could write to or have swapped for links, another user renaming folders
 * above TMP mid-download, stalled or oversized transfers, redirects off the loopback host, awkward
 * installer names and signatures over the wrong data. UpdateSafety adds announce, which publishes
 * a newer version and runs check so that ExecUpdate or fetchInstaller can follow. It clears the
 * remembered update warnings when built and puts the stall limit back to 8000 ms when destroyed,
 * so one test's settings do not reach the next.
 */
#include "platform/private_files.h"
#include "update_fixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hm {
namespace {

using Reply = test::LocalHttpServer::Reply;

// The update check and the installer download against sources and work folders that try to trick
// them.
class UpdateSafety : public test::UpdateFixture {
 protected:
  UpdateSafety() { forgetUpdateWarnings(); }
  ~UpdateSafety() override { setDownloadStallMs(8000); }

  // Publishes a newer version whose installer has the given name and bytes, and checks.
  void announce(const QString& name, const QByteArray& bytes, const QByteArray& line3 = {}) {
    // Line three carries the optional signature; when none is given the line is empty, which reads
    // as no signature.
    publish("4.25.1017.1554\n" + name.toUtf8() + "\n" + line3 + "\n");
    server.serve(sourcePath(name), bytes);
    ASSERT_TRUE(check());
  }
  QStringList warnings() const { return fakes.dialogs.texts(QStringLiteral("warning")); }
};

#ifndef Q_OS_WIN
// Each case makes the folder tree unsafe in one way and plants a link where the version file would
// be written. Unsafe means group or world permissions, a foreign owner, or a link in place of the
// program's folder. The check must refuse the work folder before any request and leave the linked
// file untouched.
TEST_F(UpdateSafety, WorkFolderThatAnotherUserCouldTouchIsRefused) {
  publish("4.25.1017.1554\nSetup.exe\n");
  const passwd* nobody = ::getpwnam("nobody");
  struct Case {
    const char* name;
    std::function<void(const QString& quorvale)> plant;
  };
  const Case cases[] = {
      {"maker's folder open to everyone",
       [](const QString& q) { ASSERT_EQ(::chmod(QFile::encodeName(q).constData(), 0777), 0); }},
      {"program's folder open to the group",
       [this](const QString& q) {
         ASSERT_EQ(::chmod(QFile::encodeName(q + QLatin1Char('/') + app).constData(), 0770), 0);
       }},
      {"program's folder of another user",
       [nobody, this](const QString& q) {
         // Handing a folder to another user needs root, so this case is skipped otherwise.
         if (!nobody || ::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
         ASSERT_EQ(::chown(QFile::encodeName(q + QLatin1Char('/') + app).constData(),
                           nobody->pw_uid, nobody->pw_gid),
                   0);
       }},
      {"program's folder is a link to another user's folder",
       [this](const QString& q) {
         const QString target = q + QStringLiteral("/theirs");
         ASSERT_TRUE(QDir().mkpath(target));
         ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0777), 0);
         // The real program folder is removed first so that the link, pointing at a world-writable
         // folder, can take its name.
         ASSERT_TRUE(QDir(q + QLatin1Char('/') + app).removeRecursively());
         ASSERT_TRUE(QFile::link(target, q + QLatin1Char('/') + app));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder shared;
    fakes.environment.values[QStringLiteral("TMP")] = shared.path();
    const QString quorvale = shared.path() + QStringLiteral("/Quorvale");
    ASSERT_TRUE(QDir().mkpath(quorvale + QLatin1Char('/') + app));
    // What another user would leave there: a link where the version file is written.
    shared.write(QStringLiteral("victim.dat"), "the user's project");
    c.plant(quorvale);
    // GTEST_SKIP inside the lambda only returns from the lambda, so the loop checks IsSkipped
    // itself before going on.
    if (::testing::Test::IsSkipped()) continue;
    QFile::link(
        shared.file(QStringLiteral("victim.dat")),
        quorvale + QLatin1Char('/') + app + QLatin1Char('/') + app + QStringLiteral(".txt"));
    DefineErrLog();
    fakes.dialogs.clear();
    // The request count is taken beforehand to prove that the refused folder stops the check ahead
    // of any download.
    const qsizetype asked = server.requests.size();
    EXPECT_FALSE(check());
    EXPECT_EQ(warnings().size(), 1);
    EXPECT_EQ(logged(),
              (QStringList{QStringLiteral("qvl_privs FindUpdate Unable to allocate Temp Folder"),
                           QStringLiteral("qvl_privs FindUpdate Unable to allocate Temp Folder")}));
    EXPECT_EQ(server.requests.size(), asked);
    EXPECT_EQ(shared.read(QStringLiteral("victim.dat")), "the user's project");
  }
}

// Links already sitting in the user's own work folder at the version file and installer names must
// be replaced, not written through. The victim file keeps its content and TEMPINS ends as a
// regular file at mode 0500. Folders the check makes itself get mode 0700.
TEST_F(UpdateSafety, NewWorkFolderIsTheUsersAloneAndLinksInItAreNeverFollowed) {
  test::TempFolder victims;
  victims.write(QStringLiteral("project.dat"), "the user's project");
  const QString victim = victims.file(QStringLiteral("project.dat"));
  // The user's own folder, but with links already in it where the files will be made.
  ASSERT_TRUE(QDir().mkpath(workFolder()));
  ASSERT_TRUE(QFile::link(victim, workFolder() + app + QStringLiteral(".txt")));
  ASSERT_TRUE(QFile::link(victim, workFolder() + QStringLiteral("Setup.exe")));
  announce(QStringLiteral("Setup.exe"), "installer bytes");
  EXPECT_TRUE(ExecUpdate());
  EXPECT_EQ(victims.read(QStringLiteral("project.dat")), "the user's project");
  EXPECT_FALSE(QFileInfo(TEMPINS).isSymLink());
  QFile installer(TEMPINS);
  ASSERT_TRUE(installer.open(QIODevice::ReadOnly));
  EXPECT_EQ(installer.readAll(), "installer bytes");
  // The installer is not to be changed once checked.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(TEMPINS).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0500u);
  // Folders that the check makes are for this user only.
  test::TempFolder fresh;
  fakes.environment.values[QStringLiteral("TMP")] = fresh.path();
  // A fresh TMP makes the check create both folder levels itself, so their modes come from the
  // check and not from the test.
  ASSERT_TRUE(check());
  for (const QString& folder : {fresh.path() + QStringLiteral("/Quorvale"),
                                fresh.path() + QStringLiteral("/Quorvale/") + app}) {
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder.toStdString();
  }
}
#endif

// Runs `script` with sh as the user nobody, a second user of the computer; true when it succeeded.
bool asOtherUser(const QString& script) {
  // setpriv sets the real and effective user and group to 65534 and drops supplementary groups
  // before running sh. A script still running after 10 seconds, or one that exits abnormally or
  // non-zero, counts as a failure.
  QProcess sh;
  sh.start(QStringLiteral("setpriv"),
           {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"), script});
  return sh.waitForFinished(10000) && sh.exitStatus() == QProcess::NormalExit &&
         sh.exitCode() == 0;
}

// Another user who owns (or comes to own) a folder above TMP renames TMP away while the installer
// downloads, puts a folder of their own in its place, and after the signature check renames their
// program over the installer's name. What starts is still the installer that was checked.
TEST_F(UpdateSafety, OtherUserAboveTmpCannotSwapWhatRuns) {
  // Changing to another user id needs root, and setpriv is the tool used to do it, so the test is
  // skipped without either.
  if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
    GTEST_SKIP() << "needs root and setpriv to act as a second user";
  }
  const test::SigningKey key;
  test::TempFolder outer;
  const QString above = outer.path() + QStringLiteral("/above");
  const QString tmpPath = above + QStringLiteral("/tmp");
  const QString marker = outer.path() + QStringLiteral("/ran");
  const QString theirs = outer.path() + QStringLiteral("/theirs.sh");
  const QString name = QStringLiteral("Setup.sh");
  const QString swapped = tmpPath + QStringLiteral("/Quorvale/") + app + QLatin1Char('/') + name;
  ASSERT_TRUE(QDir().mkpath(tmpPath));
  // outer and above are 0755 so the second user can reach tmp, while tmp itself is 0700. Whether
  // tmp can be renamed therefore depends only on who owns above.
  ASSERT_EQ(::chmod(QFile::encodeName(outer.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(above).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(tmpPath).constData(), 0700), 0);
  outer.write(QStringLiteral("theirs.sh"), "#!/bin/sh\necho theirs > '" + marker.toUtf8() + "'\n");
  ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0755), 0);
  const QByteArray ours = "#!/bin/sh\necho ours > '" + marker.toUtf8() + "'\n";
  const QByteArray sha = QCryptographicHash::hash(ours, QCryptographicHash::Sha256);
  const QByteArray signature =
      key.sign(signedText(QStringLiteral("4.25.1017.1554"), name, sha));
  fakes.environment.values[QStringLiteral("TMP")] = tmpPath;
  const QByteArray aboveNative = QFile::encodeName(above);
  // renameTmpAway moves the whole tmp folder aside, rebuilds the same path with folders of the
  // second user, and puts their script at the installer's name. renameOverInstaller later replaces
  // that file by rename.
  const QString renameTmpAway =
      QStringLiteral("mv '%1' '%2/gone' && mkdir -p '%3' && cp '%4' '%5' && chmod 755 '%5'")
          .arg(tmpPath, above, QFileInfo(swapped).path(), theirs, swapped);
  const QString renameOverInstaller =
      QStringLiteral("cp '%1' '%2.new' && mv -f '%2.new' '%2'").arg(theirs, swapped);

  // Owning the folder from the start: nothing is even downloaded.
  ASSERT_EQ(::chown(aboveNative.constData(), 65534, 65534), 0);
  publish("4.25.1017.1554\n" + name.toUtf8() + "\n" + signature + "\n");
  server.serve(sourcePath(name), ours);
  // With above owned by the second user from the start, the work folder is refused before any
  // download, and the log says so.
  EXPECT_FALSE(check());
  EXPECT_TRUE(logged().contains(QStringLiteral("qvl_privs FindUpdate Unable to allocate Temp Folder")));

  // Given the folder once the check has passed: the renames succeed, but change nothing.
  ASSERT_EQ(::chown(aboveNative.constData(), 0, 0), 0);
  ASSERT_TRUE(check());
  UPDATEKEY = key.publicKey();
  bool renamedDuringDownload = false;
  // The hook hands above to the second user at the moment the installer is requested, so the swap
  // happens while the transfer is in flight.
  server.onRequest = [&](const QString& path) {
    if (path != sourcePath(name)) return;
    ASSERT_EQ(::chown(aboveNative.constData(), 65534, 65534), 0);
    renamedDuringDownload = asOtherUser(renameTmpAway);
  };
  // Ready is expected even though tmp was renamed away during the transfer.
  EXPECT_EQ(fetchInstaller({}), InstallerFetch::Ready);
  server.onRequest = {};
  EXPECT_TRUE(renamedDuringDownload);
  EXPECT_TRUE(asOtherUser(renameOverInstaller));
  // Their file was neither made unchangeable nor deleted through the swapped folder.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(swapped).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(st.st_uid, 65534u);

  // Started for real, as the program starts it.
  Process* fake = services().process;
  // The fake process service is set aside and real Qt services are installed so that
  // installerProgram() is really started.
  services().process = nullptr;
  installQtServices();
  const bool started = services().process->startDetached(installerProgram(), QStringLiteral("/SILENT"));
  // The fake is restored, the installer forgotten and UPDATEKEY cleared before the ASSERT, which
  // would otherwise return and leave them set for later tests.
  services().process = fake;
  forgetInstaller();
  UPDATEKEY.clear();
  ASSERT_TRUE(started);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(marker).size() > 0; }, 10000));
  QTest::qWait(200);  // whatever else would have run has had its chance
  // The marker holds ours, so the checked script ran and the second user's script did not
  // overwrite it afterwards.
  EXPECT_EQ(outer.read(QStringLiteral("ran")), "ours\n");
}

// With TMP absent or empty, the work folder falls back to the generic cache location. Test mode
// keeps that location away from the real user's cache and is switched off again at the end.
TEST_F(UpdateSafety, WithoutTmpTheWorkFolderIsInTheUsersCache) {
  QStandardPaths::setTestModeEnabled(true);
  for (const bool emptyTmp : {false, true}) {
    if (emptyTmp) {
      fakes.environment.values[QStringLiteral("TMP")] = QString();
    } else {
      fakes.environment.values.erase(QStringLiteral("TMP"));
    }
    ASSERT_TRUE(InitAll(&miUpdate));
    const QString cache = QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    const QString sep = QDir::separator();
    EXPECT_EQ(TEMPFLD, cache + sep + QStringLiteral("Quorvale") + sep + app + sep);
  }
  QStandardPaths::setTestModeEnabled(false);
}

// The stall limit bounds how long a transfer may make no progress, not its total time. Ten chunks
// 150 ms apart take about 1.5 s, far over 400 ms, yet pass. Two chunks with a 900 ms gap exceed
// the limit, fail and leave no file.
TEST_F(UpdateSafety, TransferThatKeepsMovingGoesOnAndOneThatStallsGivesUp) {
  setDownloadStallMs(400);
  const QByteArray bytes(64 * 1024, 'i');
  struct Case {
    const char* name;
    int chunks;
    int delayMs;
    bool ok;
  };
  const Case cases[] = {
      {"slow but moving, far longer than the stall time", 10, 150, true},
      {"a pause longer than the stall time", 2, 900, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    announce(QStringLiteral("Setup.exe"), bytes);
    // announce serves the bytes whole, so the slow reply replaces that entry before ExecUpdate
    // asks for it.
    server.serve(sourcePath(QStringLiteral("Setup.exe")),
                 Reply::of(200, bytes).slowly(c.chunks, c.delayMs));
    EXPECT_EQ(ExecUpdate(), c.ok);
    EXPECT_EQ(QFileInfo::exists(TEMPINS), c.ok);  // a failed download leaves no file
  }
  // The caps stay: a body bigger than the version file may be is refused.
  publish(QByteArray("4.25.1017.1554\nSetup.exe\n") + QByteArray(kVersionFileMaxBytes, '#'));
  EXPECT_FALSE(check());
  EXPECT_EQ(warnings().size(), 1);
}

// download follows a redirect only to the same loopback address or to https. localhost by name
// counts as another host, and file or ftp targets are refused, leaving the output file empty.
TEST_F(UpdateSafety, RedirectsLeadOnlyToHttpsOrTheSameLoopbackHost) {
  const QString port = QString::number(QUrl(server.base()).port());
  struct Case {
    const char* name;
    QByteArray location;
    bool followed;
  };
  const Case cases[] = {
      {"same loopback host", "/target", true},
      {"same loopback host, absolute", "http://127.0.0.1:" + port.toLatin1() + "/target", true},
      {"another host by name", "http://localhost:" + port.toLatin1() + "/target", false},
      {"a local file", "file:///etc/passwd", false},
      {"another scheme", "ftp://127.0.0.1/target", false},
  };
  server.serve(QStringLiteral("/target"), QByteArray("moved here"));
  test::TempFolder out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.serve(QStringLiteral("/moved"), Reply::of(302).redirectTo(c.location));
    server.requests.clear();
    // download returns no value on success and a failure text otherwise; printing that text makes
    // a failing case show why.
    const std::optional<QString> failure = services().http->download(
        server.base() + QStringLiteral("moved"), out.file(QStringLiteral("got")), 1024);
    EXPECT_EQ(!failure.has_value(), c.followed) << (failure ? failure->toStdString() : "");
    EXPECT_EQ(server.requests.contains(QStringLiteral("/target")), c.followed);
    EXPECT_EQ(out.read(QStringLiteral("got")),
              c.followed ? QByteArray("moved here") : QByteArray());
  }
}

// Names containing #, ?, % or a space must reach the server as the same path. rawRequests shows
// each name percent-encoded on the wire, so # does not start a fragment and ? does not start a
// query.
TEST_F(UpdateSafety, InstallerIsFetchedUnderItsOwnName) {
  for (const QString& name : {QStringLiteral("setup#2.exe"), QStringLiteral("what?.exe"),
                              QStringLiteral("100%.exe"), QStringLiteral("Setup Hollowmere.exe")}) {
    SCOPED_TRACE(name.toStdString());
    announce(name, "installer of " + name.toUtf8());
    EXPECT_TRUE(ExecUpdate());
    EXPECT_EQ(server.requests.last(), sourcePath(name));
    EXPECT_TRUE(server.rawRequests.last().endsWith(
        QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name))));
    QFile saved(workFolder() + name);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "installer of " + name.toUtf8());
  }
}

// signedText joins the version, the name and the lowercase hex of the hash with LF, as the
// expected 01ab shows. Because all three are signed, a signature for another version or name, or
// over the raw installer bytes, gives SignatureRefused, and the file is removed.
TEST_F(UpdateSafety, SignatureCoversVersionNameAndBytes) {
  const test::SigningKey key;
  const QByteArray installer("the installer of 4.25.1017.1554");
  const QByteArray sha = QCryptographicHash::hash(installer, QCryptographicHash::Sha256);
  EXPECT_EQ(signedText(QStringLiteral("1.0"), QStringLiteral("S.exe"), "\x01\xab"),
            QByteArray("1.0\nS.exe\n01ab"));
  struct Case {
    const char* name;
    QByteArray signature;
    InstallerFetch result;
  };
  const Case cases[] = {
      {"version, name and bytes",
       key.sign(signedText(QStringLiteral("4.25.1017.1554"), QStringLiteral("Setup.exe"), sha)),
       InstallerFetch::Ready},
      {"an older version's signature for the same bytes",
       key.sign(signedText(QStringLiteral("4.25.1017.1500"), QStringLiteral("Setup.exe"), sha)),
       InstallerFetch::SignatureRefused},
      {"another name's signature",
       key.sign(signedText(QStringLiteral("4.25.1017.1554"), QStringLiteral("Old.exe"), sha)),
       InstallerFetch::SignatureRefused},
      {"the bytes alone, as signed before", key.sign(installer), InstallerFetch::SignatureRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    announce(QStringLiteral("Setup.exe"), installer, c.signature);
    UPDATEKEY = key.publicKey();  // as a build with HOLLOWMERE_UPDATE_KEY would have it
    EXPECT_EQ(fetchInstaller({}), c.result);
    EXPECT_EQ(QFileInfo::exists(TEMPINS), c.result == InstallerFetch::Ready);
  }
  // A failed download stays a failed download, signed build or not.
  server.serve(sourcePath(QStringLiteral("Setup.exe")), Reply::of(404));
  EXPECT_EQ(fetchInstaller({}), InstallerFetch::Failed);
}

// FindUpdateLater returns at once and reports through the callback when the slow reply arrives,
// with updateCheckRunning true in between. Offline, automatic checks warn only at the first
// failure in a run, while a check the user asked for warns again. Every check still logs twice, so
// the three offline checks give two warnings and six entries.
TEST_F(UpdateSafety, CheckRunsOnWhileTheWindowIsUsableAndWarnsOncePerRun) {
  publish("4.25.1017.1554\nSetup.exe\n");
  server.serve(sourcePath(app + QStringLiteral(".txt")),
               Reply::of(200, "4.25.1017.1554\nSetup.exe\n").slowly(2, 200));
  ASSERT_TRUE(InitAll(&miUpdate));
  std::optional<bool> answer;
  FindUpdateLater(&miUpdate, false, [&](bool found) { answer = found; });
  // Back at once: the answer is not there yet.
  EXPECT_FALSE(answer.has_value());
  // While the answer is pending the item stays cleared by InitAll, not yet set to
  // kUpdateAvailable.
  EXPECT_TRUE(updateCheckRunning());
  EXPECT_EQ(miUpdate.text(), QString());
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
  EXPECT_EQ(answer, true);
  EXPECT_EQ(miUpdate.text(), kUpdateAvailable);
  EXPECT_FALSE(updateCheckRunning());

  // Offline: warned at the first check only, logged at every one; asked for, warned again.
  fakes.environment.values[QStringLiteral("HOLLOWMERE_UPDATE_URL")] =
      QStringLiteral("http://127.0.0.1:%1/").arg(test::closedPort());
  DefineErrLog();
  for (const bool asked : {false, false, true}) {
    answer.reset();
    ASSERT_TRUE(InitAll(&miUpdate));
    FindUpdateLater(&miUpdate, asked, [&](bool found) { answer = found; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(answer, false);
  }
  EXPECT_EQ(warnings().size(), 2);
  EXPECT_EQ(ERRLOG.size(), 6);
}

// When the menu item is destroyed before the answer arrives, the pending check drops its result.
// The callback is not called, no dialog is shown and no check is left running.
TEST_F(UpdateSafety, CheckThatOutlivesItsWindowIsDropped) {
  server.serve(sourcePath(app + QStringLiteral(".txt")),
               Reply::of(200, "4.25.1017.1554\nSetup.exe\n").slowly(2, 200));
  bool called = false;
  {
    QAction item;
    ASSERT_TRUE(InitAll(&item));
    FindUpdateLater(&item, true, [&](bool) { called = true; });
  }
  // 600 ms outlasts the two 200 ms chunks of the slow reply, so the answer would have arrived by
  // now had it not been dropped.
  QTest::qWait(600);
  EXPECT_FALSE(called);
  EXPECT_FALSE(updateCheckRunning());
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

}  // namespace
}  // namespace hm
