/*
 * Runs the update check end to end against a loopback HTTP source that UpdateFixture sets up. It
 * covers version padding, parsing of the published text file, the InitAll-then-FindUpdate sequence
 * that sets or clears the menu item, and ExecUpdate, which downloads the named installer into the
 * per-user work folder. Results are read through shared globals (THISVER, TEMPFLD, TEMPVER,
 * TEMPINS, URL, REPOINS, UPDATEKEY, ERRLOG) and through the fake dialog and environment services.
 * Loops therefore reset ERRLOG and the recorded dialogs between cases. InitAll must come before
 * FindUpdate, and FindUpdate before ExecUpdate.
 */
#include "update_fixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace hm {
namespace {

using test::UpdateFixture;

// Warning texts the dialogs open with; the cases match them by prefix, because the dialog adds
// more text after a CR LF CR LF break.
const QString kFetch = QStringLiteral("Unable to Fetch Version Control Info");
const QString kUnprocessable = QStringLiteral("Unable to process Downloaded Version Control Info");

// FmtVersion pads each field to four digits, so plain string comparison orders versions
// numerically. A field outside 0..9999, a sign, leading whitespace, fewer than four fields, an
// empty field or a non-digit gives no value.
TEST(FmtVersion, NormalisesFourIntegersAndRefusesTheRest) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.0.3.12", "0001.0000.0003.0012"},
      {"1.0.3.9", "0001.0000.0003.0009"},
      {"4.25.1017.1553", "0004.0025.1017.1553"},
      {"1.2.3.4.5", "0001.0002.0003.0004"},        // past the fourth field: ignored
      {"0.0.0.0", "0000.0000.0000.0000"},
      {"9999.09.0.1", "9999.0009.0000.0001"},
      {"10000.0.0.0", nullptr},  // would sort below 9999
      {"-1.0.0.0", nullptr},     // would sort above 4.25
      {"+1.0.0.0", nullptr},
      {" 1.0.0.0", nullptr},
      {"1.0.3", nullptr},
      {"1..3.4", nullptr},
      {"1.0.3.x", nullptr},
      {"1.0.3.99999999999", nullptr},
      {"Version unknown", nullptr},
      {"", nullptr},
  };
  // A null expected string marks input that must be refused, so that case checks for an empty
  // optional instead of comparing strings.
  for (const auto& [in, out] : cases) {
    const std::optional<QString> got = FmtVersion(QString::fromLatin1(in));
    if (out) {
      EXPECT_EQ(got, QString::fromLatin1(out)) << in;
    } else {
      EXPECT_FALSE(got.has_value()) << in;
    }
  }
  EXPECT_GT(*FmtVersion(QStringLiteral("1.0.3.12")), *FmtVersion(QStringLiteral("1.0.3.9")));
}

// The version file is split on LF, CR LF or a lone CR. Line one is the version, line two the
// installer name, and an optional line three, trimmed of surrounding spaces, is the signature; any
// further line is ignored.
TEST(VersionInfo, ReadsVersionInstallerAndSignatureOrSaysWhyNot) {
  using Status = VersionInfo::Status;
  struct Case {
    const char* file;
    Status status;
    const char* installer;
    const char* signature;
  };
  // A missing installer line and an installer name with a path both give Unprocessable, while a
  // malformed version gives NotAVersion, so callers can tell the two apart. In every failing case
  // the installer and signature stay empty.
  const Case cases[] = {
      {"1.0.3.12\nSetup.exe\n", Status::Ok, "Setup.exe", ""},
      {"1.0.3.12\r\nSetup.exe\r\n  c2ln \r\nignored\r\n", Status::Ok, "Setup.exe", "c2ln"},
      {"1.0.3.12\rSetup.exe", Status::Ok, "Setup.exe", ""},
      {"1.0.3.12\n", Status::Unprocessable, "", ""},
      {"", Status::Unprocessable, "", ""},
      {"1.0.3\nSetup.exe\n", Status::NotAVersion, "", ""},
      {"1.0.3.12\n../Setup.exe\n", Status::Unprocessable, "", ""},
  };
  for (const Case& c : cases) {
    const VersionInfo info = parseVersionInfo(QByteArray(c.file));
    EXPECT_EQ(info.status, c.status) << c.file;
    EXPECT_EQ(info.installer, QString::fromLatin1(c.installer)) << c.file;
    EXPECT_EQ(info.signature, QString::fromLatin1(c.signature)) << c.file;
  }
  // The version field holds the padded FmtVersion form, ready to compare with THISVER.
  EXPECT_EQ(parseVersionInfo("1.0.3.12\nSetup.exe").version, QStringLiteral("0001.0000.0003.0012"));
}

// The installer name is joined to the work folder, so only a bare file name passes. Either
// separator, a drive prefix, the dot names, control characters including DEL, and a double dot
// anywhere are refused. Spaces, hyphens and single dots between other characters are allowed.
TEST(InstallerName, OnlyAPlainFileNamePasses) {
  for (const char* good : {"Setup.exe", "Setup Hollowmere 4.26.exe", "setup-1.0.3.12.msi"}) {
    EXPECT_TRUE(installerNameAcceptable(QString::fromLatin1(good))) << good;
  }
  for (const char* bad :
       {"", ".", "..", "../Setup.exe", "..\\Setup.exe", "a/Setup.exe", "a\\Setup.exe",
        "/tmp/Setup.exe", "C:Setup.exe", "Setup\t.exe", "Setup\r", "Setup\x7f.exe", "Setup..exe"}) {
    EXPECT_FALSE(installerNameAcceptable(QString::fromLatin1(bad))) << bad;
  }
}

// InitAll clears whatever the item showed before and stores the app name and padded running
// version in THISAPP and THISVER. It sets TEMPFLD to the work folder without showing a dialog or
// writing a log entry.
TEST_F(UpdateFixture, InitAllPreparesTheNamesAndClearsTheItem) {
  miUpdate.setText(kUpdateAvailable);
  EXPECT_TRUE(InitAll(&miUpdate));
  EXPECT_EQ(miUpdate.text(), QString());
  EXPECT_EQ(THISAPP, app);
  EXPECT_EQ(THISVER, QStringLiteral("0004.0025.1017.1553"));
  EXPECT_EQ(TEMPFLD, workFolder());
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  EXPECT_TRUE(ERRLOG.isEmpty());
}

// The two InitAll failures are a null menu item and a running version FmtVersion refuses. Each
// shows one warning captioned Possible Bug? whose text starts with the label and a blank line,
// logs the label twice under the InitAll prefix, and sends no request.
TEST_F(UpdateFixture, InitAllFailuresWarnAndLogTwice) {
  struct Case {
    bool item;
    QString version;
    QString label;
  };
  const Case cases[] = {
      {false, QStringLiteral("4.25.1017.1553"), QStringLiteral("MenuItem initialization fault")},
      {true, QStringLiteral("Version unknown"),
       QStringLiteral("Version Control calculation failed")},
  };
  // Resetting the log and the dialogs here keeps the second case from counting the first case's
  // entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label.toStdString());
    DefineErrLog();
    fakes.dialogs.clear();
    COM_APPVERSION = c.version;
    EXPECT_FALSE(InitAll(c.item ? &miUpdate : nullptr));
    ASSERT_EQ(fakes.dialogs.shown.size(), 1u);
    EXPECT_EQ(fakes.dialogs.shown[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(fakes.dialogs.shown[0].caption, QStringLiteral("Possible Bug?"));
    EXPECT_TRUE(fakes.dialogs.shown[0].text.startsWith(c.label + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("qvl_privs InitAll ") + c.label,
                                     QStringLiteral("qvl_privs InitAll ") + c.label}));
  }
  EXPECT_TRUE(server.requests.isEmpty());
}

// FindUpdate announces only a strictly newer published version; equal and older versions leave the
// item empty. A version FmtVersion refuses is logged once without a warning, while a file that
// cannot be processed warns once and logs twice.
TEST_F(UpdateFixture, ComparesThePublishedVersionWithTheRunningOne) {
  struct Case {
    const char* name;
    QByteArray file;
    bool announced;
    QStringList warnings;
    bool notAVersion = false;
  };
  // 4.25.1017.1554 pads to 0004.0025.1017.1554, just above THISVER 0004.0025.1017.1553, so it is
  // announced. 4.25.1017.999 pads to 0004.0025.1017.0999, which is below THISVER.
  const Case cases[] = {
      {"newer", "4.25.1017.1554\nSetup-4.25.1017.1554.exe\n", true, {}},
      {"newer, CR LF and more lines", "5.0.0.0\r\nSetup.exe\r\n\r\nnotes\r\n", true, {}},
      {"equal", "4.25.1017.1553\nSetup.exe\n", false, {}},
      {"older", "4.25.1017.999\nSetup.exe\n", false, {}},
      {"three numbers: logged only", "4.26.1\nSetup.exe\n", false, {}, true},
      {"a field above 9999: logged only", "4.25.10000.0\nSetup.exe\n", false, {}, true},
      {"a negative field: logged only", "-1.0.0.0\nSetup.exe\n", false, {}, true},
      {"one line", "9.0.0.0\n", false, {kUnprocessable}},
      {"empty", "", false, {kUnprocessable}},
      {"installer outside the work folder", "9.0.0.0\n../../Setup.exe\n", false, {kUnprocessable}},
      {"installer with a drive", "9.0.0.0\nC:\\Setup.exe\n", false, {kUnprocessable}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DefineErrLog();
    fakes.dialogs.clear();
    // Text is set beforehand so each case shows that a check finding nothing clears the item,
    // rather than leaving it alone.
    miUpdate.setText(QStringLiteral("left from the last check"));
    publish(c.file);
    const bool announced = check();
    EXPECT_EQ(announced, c.announced);
    EXPECT_EQ(miUpdate.text(), c.announced ? kUpdateAvailable : QString());
    EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("warning")).size(), c.warnings.size());
    QStringList entries;
    // Each expected warning brings two identical log lines with the FindUpdate prefix.
    for (const QString& w : c.warnings) {
      EXPECT_TRUE(fakes.dialogs.texts().first().startsWith(w));
      entries << QStringLiteral("qvl_privs FindUpdate ") + w
              << QStringLiteral("qvl_privs FindUpdate ") + w;
    }
    if (c.notAVersion) {
      entries << QStringLiteral(
          "qvl_privs FindUpdate Downloaded Version Control Info names no version of four numbers "
          "from 0 to 9999");
    }
    EXPECT_EQ(logged(), entries);
    // The downloaded copy never stays behind.
    EXPECT_FALSE(QFileInfo::exists(TEMPVER));
    // The downloaded version file is named after the app with .txt inside the work folder, the
    // same name the source publishes it under.
    EXPECT_EQ(TEMPVER, workFolder() + app + QStringLiteral(".txt"));
  }
  // URL is the environment base, which already ends in updates/, then the app name,
  // /refs/heads/main/ and the app name again with .txt.
  EXPECT_EQ(URL, server.base() + QStringLiteral("updates/") + app +
                     QStringLiteral("/refs/heads/main/") + app + QStringLiteral(".txt"));
}

// A refused connection and a 404 are treated alike. Each shows one warning starting with kFetch
// and writes two log lines, the second naming SimpleGet.URL as the step that failed.
TEST_F(UpdateFixture, UnreachableSourceWarnsOnceAndLogsTwice) {
  const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(test::closedPort());
  const QString missing = server.base() + QStringLiteral("elsewhere/");  // 404
  for (const QString& base : {refused, missing}) {
    SCOPED_TRACE(base.toStdString());
    DefineErrLog();
    fakes.dialogs.clear();
    fakes.environment.values[QStringLiteral("HOLLOWMERE_UPDATE_URL")] = base;
    EXPECT_FALSE(check());
    EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(fakes.dialogs.texts().first().startsWith(kFetch + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(
        logged(),
        (QStringList{QStringLiteral("qvl_privs FindUpdate ") + kFetch,
                     QStringLiteral("qvl_privs FindUpdate SimpleGet.URL failure: ") + kFetch}));
    EXPECT_EQ(miUpdate.text(), QString());
  }
}

// The silent reply accepts the request and never answers. The check must give up in under 12
// seconds after exactly one request, with one warning and two log entries, so it makes no retry.
TEST_F(UpdateFixture, SourceThatNeverAnswersGivesUpWithinTheTimeOut) {
  server.serve(sourcePath(app + QStringLiteral(".txt")),
               test::LocalHttpServer::Reply::of(200).silent());
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(check());
  EXPECT_LT(clock.elapsed(), 12000);
  EXPECT_EQ(server.requests.size(), 1);
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("warning")).size(), 1);
  EXPECT_EQ(ERRLOG.size(), 2);
}

// An empty update URL makes the check a quiet no-op. It still clears the item, but shows nothing,
// logs nothing and does not even create the work folder.
TEST_F(UpdateFixture, WithoutAnUpdateSourceNothingHappens) {
  fakes.environment.values[QStringLiteral("HOLLOWMERE_UPDATE_URL")] = QString();
  miUpdate.setText(kUpdateAvailable);
  EXPECT_FALSE(check());
  EXPECT_EQ(miUpdate.text(), QString());
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  EXPECT_TRUE(ERRLOG.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(workFolder()));
}

// Pointing TMP at a regular file makes the work folder impossible to create. The check then warns,
// logs twice and stops before any request.
TEST_F(UpdateFixture, WorkFolderThatCannotBeMadeWarnsAndLogsTwice) {
  tmp.write(QStringLiteral("plain"), "a regular file");
  fakes.environment.values[QStringLiteral("TMP")] = tmp.file(QStringLiteral("plain"));
  publish("9.0.0.0\nSetup.exe\n");
  EXPECT_FALSE(check());
  EXPECT_EQ(fakes.dialogs.texts(QStringLiteral("warning")).size(), 1);
  EXPECT_EQ(logged(),
            (QStringList{QStringLiteral("qvl_privs FindUpdate Unable to allocate Temp Folder"),
                         QStringLiteral("qvl_privs FindUpdate Unable to allocate Temp Folder")}));
  EXPECT_TRUE(server.requests.isEmpty());
}

// REPOINS takes the installer name from line two. ExecUpdate fetches it from the version file's
// folder with the name percent-encoded in URL, so the space in the second name becomes %20. It
// saves the file under the same name in the work folder.
TEST_F(UpdateFixture, InstallerComesFromTheVersionFilesFolderIntoTheWorkFolder) {
  for (const QString& name :
       {QStringLiteral("Setup-4.25.1017.1554.exe"), QStringLiteral("Setup Hollowmere 4.26.exe")}) {
    SCOPED_TRACE(name.toStdString());
    publish("4.25.1017.1554\n" + name.toUtf8() + "\n");
    server.serve(sourcePath(name), QByteArray("installer bytes"));
    ASSERT_TRUE(check());
    EXPECT_EQ(REPOINS, name);
    EXPECT_TRUE(ExecUpdate());
    EXPECT_EQ(server.requests.last(), sourcePath(name));
    EXPECT_EQ(URL, server.base() + QStringLiteral("updates/") + app +
                       QStringLiteral("/refs/heads/main/") +
                       QString::fromLatin1(QUrl::toPercentEncoding(name)));
    EXPECT_EQ(TEMPINS, workFolder() + name);
    QFile saved(TEMPINS);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("installer bytes"));
#ifndef Q_OS_WIN
    // Outside Windows the saved installer must be executable by its owner so it can be started.
    EXPECT_TRUE(saved.permissions() & QFileDevice::ExeOwner);
#endif
  }
  // A missing installer is a failed download, and no message is shown here.
  publish("4.25.1017.1554\nGone.exe\n");
  // The check succeeds because it needs only the version file; the 404 for Gone.exe shows up only
  // in ExecUpdate.
  ASSERT_TRUE(check());
  EXPECT_FALSE(ExecUpdate());
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

// With UPDATEKEY set, ExecUpdate accepts the installer only if line three is a base64 Ed25519
// signature by that key. The signature must cover signedText of the version, the name and the
// SHA-256 of the downloaded bytes. A refused installer is removed from TEMPINS.
TEST_F(UpdateFixture, SignedBuildStartsOnlyInstallersWithTheirSignature) {
  const test::SigningKey key;
  const test::SigningKey stranger;
  const QByteArray installer("the real installer");
  const QByteArray text =
      signedText(QStringLiteral("4.25.1017.1554"), QStringLiteral("Setup.exe"),
                 QCryptographicHash::hash(installer, QCryptographicHash::Sha256));
  server.serve(sourcePath(QStringLiteral("Setup.exe")), installer);
  struct Case {
    const char* name;
    QByteArray line3;
    bool accepted;
  };
  const Case cases[] = {
      {"good signature", key.sign(text), true},
      {"signature by another key", stranger.sign(text), false},
      {"signature of other bytes", key.sign("something else"), false},
      {"no signature", "", false},
      {"not base64", "%%%", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish("4.25.1017.1554\nSetup.exe\n" + c.line3 + "\n");
    // The key is set after InitAll because a plain check leaves UPDATEKEY empty, as the last part
    // of this test confirms.
    ASSERT_TRUE(InitAll(&miUpdate));
    UPDATEKEY = key.publicKey();  // as a build with HOLLOWMERE_UPDATE_KEY would have it
    ASSERT_TRUE(FindUpdate(&miUpdate));
    EXPECT_EQ(ExecUpdate(), c.accepted);
    // An installer that failed the check does not stay where it could be started.
    EXPECT_EQ(QFileInfo::exists(TEMPINS), c.accepted);
  }
  // A build without a key takes the installer as it comes.
  publish("4.25.1017.1554\nSetup.exe\n");
  ASSERT_TRUE(check());
  EXPECT_TRUE(UPDATEKEY.isEmpty());
  EXPECT_TRUE(ExecUpdate());
}

// verifyInstaller refuses a truncated public key, a truncated signature and a file that does not
// exist. The accepted case shows that even a zero-length installer verifies when the signature
// covers the hash of its empty contents.
TEST(VerifyInstaller, RefusesMalformedKeysAndSignatures) {
  const test::SigningKey key;
  test::TempFolder dir;
  dir.write(QStringLiteral("empty.exe"), QByteArray());
  const QString empty = dir.file(QStringLiteral("empty.exe"));
  const QString v = QStringLiteral("1.0.0.1");
  const QString n = QStringLiteral("empty.exe");
  const QString good = QString::fromLatin1(
      key.sign(signedText(v, n, QCryptographicHash::hash({}, QCryptographicHash::Sha256))));
  EXPECT_TRUE(verifyInstaller(empty, v, n, good, key.publicKey()));
  EXPECT_FALSE(verifyInstaller(empty, v, n, good, key.publicKey().left(20)));
  EXPECT_FALSE(verifyInstaller(empty, v, n, good.left(40), key.publicKey()));
  EXPECT_FALSE(
      verifyInstaller(dir.file(QStringLiteral("missing.exe")), v, n, good, key.publicKey()));
}

}  // namespace
}  // namespace hm
