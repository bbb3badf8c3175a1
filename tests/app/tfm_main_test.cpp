/*
 * Tests the project window against real temporary folders, with dialogs, modal windows, the shell,
 * the screen and the beep replaced by fakes that record what the window asks for and answer from
 * queues set up in advance. The fixture resets the shared COM_* globals and points settings at an
 * empty folder, so each test starts like a first run. start() builds and shows the window and then
 * drains the event queue, so its activation has already read the stored folder and filled the
 * panels before a test looks at it. The tests cover panel order, listing, creating, opening and
 * deleting projects, and project locks held between copies. They also cover the stored unit and
 * hints settings, the error log, the status bar and FitForm's placement on small screens.
 */
#include "app/tfm_main.h"
#include "core/com_state.h"
#include "core/project_file.h"
#include "core/project_record.h"
#include "core/settings_store.h"
#include "support/error_log.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"
#include "windows/window_common.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace hm {
namespace {

// A project window over real files: settings and the data folder live in temporary folders.
class ProjectWindowTest : public ::testing::Test {
 protected:
  // Every test gets its own settings folder, so stored values from one test never reach the next.
  ProjectWindowTest() {
    setSettingsFolder(settingsDir.path());
    // These globals outlive a window, so clearing them here keeps a value set by an earlier test
    // from passing a check in a later one.
    COM_PATH.clear();
    COM_PRJNAME.clear();
    COM_PRJFILE.clear();
    ERRFILENAME.clear();
    ERRLOG.clear();
    // HintsSwitchIsStoredAtClose turns hints off, so they are switched back on before each test.
    setHintDisplay(true);
  }

  void storeFolder(const QString& folder) {
    // Writes the same Data/Path setting that the window reads when it activates, so it must be
    // called before start() to take effect on the first activation.
    SetRegS(QStringLiteral("Data"), QStringLiteral("Path"), folder);
  }
  void addProjects(const QStringList& names) {
    // Zero-filled files of 520 bytes, the size FirstProjectInAnEmptyFolder expects a newly created
    // project file to have.
    for (const QString& n : names) data.write(n + QStringLiteral(".dat"), QByteArray(520, '\0'));
  }
  // Creates the window and lets its first activation run.
  TfmMain& start() {
    window = std::make_unique<TfmMain>();
    window->show();
    // Showing only queues the activation, and processing events lets it run, so the panels are
    // filled when start() returns.
    QCoreApplication::processEvents();
    return *window;
  }
  // The panel currently in front of the other.
  QWidget* front() const {
    // Siblings are stacked in the order of their parent's children list, and raising a widget
    // moves it to the end, so whichever panel sits later in the list is drawn on top.
    const QObjectList& kids = window->pnFolder->parentWidget()->children();
    return kids.indexOf(window->pnFolder) > kids.indexOf(window->pnReady) ? window->pnFolder
                                                                          : window->pnReady;
  }
  QStringList items() const {
    QStringList out;
    for (int i = 0; i < window->ddProjects->count(); ++i) out << window->ddProjects->itemText(i);
    // Sorted so that checks compare contents only; ProjectsAreListedAsPeopleReadNames checks the
    // display order itself.
    out.sort();
    return out;
  }
  // setText goes around the key filter that NewNameFieldTakesOnlyFileCharacters checks, like
  // pasted text would, so only the create check can refuse a bad name.
  void typeName(const QString& name) { window->edNewProj->setText(name); }

  test::TempFolder settingsDir;
  test::TempFolder data;
  test::FakeServices fakes;
  std::unique_ptr<TfmMain> window;
};

TEST_F(ProjectWindowTest, FirstRunWritesDefaultsAndAsksForAFolder) {
  TfmMain& w = start();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Hollowmere - Project Identification"));
  // The client area is 500 by 255, the size SizeIsFixed and the status bar geometry rely on.
  EXPECT_EQ(w.centralWidget()->size(), QSize(500, 255));
  EXPECT_EQ(front(), w.pnFolder);
  const auto store = openSettingsStore();
  EXPECT_EQ(store->value(QStringLiteral("Application/Hints")).toInt(), 1);
  // With no folder stored, the first run still writes Data/Path, as a string value.
  EXPECT_EQ(store->value(QStringLiteral("Data/Path")).typeId(), QMetaType::QString);
  EXPECT_TRUE(w.miShow->isChecked());
  EXPECT_FALSE(w.miHide->isChecked());
  EXPECT_EQ(COM_APPNAME, QStringLiteral("Hollowmere"));
  EXPECT_TRUE(fakes.dialogs.shown.empty());
  // Cancelling the folder dialog leaves the request in front.
  w.miFolder->trigger();
  // No folder answer is queued, so the fake folder dialog returns as cancelled.
  EXPECT_EQ(front(), w.pnFolder);
  EXPECT_TRUE(COM_PATH.isEmpty());
}

TEST_F(ProjectWindowTest, StoredFolderListsItsProjectsAndSelectsTheFirst) {
  addProjects({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
  // A project file only its owner can read; the list below leaves it out, so only files that can
  // also be written are offered.
  data.write(QStringLiteral("ro.dat"), QByteArray(520, '\0'));
  QFile::setPermissions(data.file(QStringLiteral("ro.dat")), QFileDevice::ReadOwner);
  storeFolder(data.path());
  TfmMain& w = start();
  EXPECT_EQ(front(), w.pnReady);
  EXPECT_EQ(w.edPath->text(), data.path());
  EXPECT_EQ(items(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"),
                                  QStringLiteral("gamma")}));
  EXPECT_EQ(w.ddProjects->currentIndex(), 0);
  EXPECT_EQ(w.btnOpen->text(),
            QStringLiteral("Open Project (") + w.ddProjects->itemText(0) + QStringLiteral(")"));
  // The error log is placed in the data folder as soon as that folder is known.
  EXPECT_EQ(ERRFILENAME, data.path() + QDir::separator() + QStringLiteral("Hollowmere.log"));
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

TEST_F(ProjectWindowTest, MissingStoredFolderStillShowsTheReadyPanel) {
  const QString gone = data.file(QStringLiteral("gone"));
  storeFolder(gone);
  TfmMain& w = start();
  // A stored folder that no longer exists still counts as chosen: the ready panel comes to the
  // front with an empty list instead of the folder request.
  EXPECT_EQ(front(), w.pnReady);
  EXPECT_EQ(w.ddProjects->count(), 0);
  EXPECT_EQ(ERRFILENAME, gone + QDir::separator() + QStringLiteral("Hollowmere.log"));
}

TEST_F(ProjectWindowTest, FirstProjectInAnEmptyFolder) {
  storeFolder(data.path());
  TfmMain& w = start();
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Create your first Projet")});
  // With nothing selected the caption has another form than the "Open Project (name)" one seen
  // after a project exists.
  EXPECT_EQ(w.btnOpen->text(), QStringLiteral("Open () Project"));
  EXPECT_EQ(w.ddProjects->currentIndex(), -1);
  fakes.dialogs.clear();

  typeName(QStringLiteral("Garage_wall-2"));
  // Emitting the signal directly runs the same slot a mouse click would.
  w.btnNewProject->clicked();
  const QString file = data.path() + QDir::separator() + QStringLiteral("Garage_wall-2.dat");
  EXPECT_EQ(fakes.dialogs.texts(),
            QStringList{QStringLiteral("Created the new project:\r\n") + file});
  EXPECT_EQ(QFileInfo(file).size(), 520);
  EXPECT_EQ(COM_PRJFILE, file);
  EXPECT_EQ(items(), QStringList{QStringLiteral("Garage_wall-2")});
  EXPECT_EQ(w.ddProjects->currentText(), QStringLiteral("Garage_wall-2"));
  EXPECT_EQ(w.btnOpen->text(), QStringLiteral("Open Project (Garage_wall-2)"));
  EXPECT_TRUE(w.edNewProj->text().isEmpty());
  EXPECT_TRUE(COM_PRJNAME.isEmpty());  // creating does not select for opening
}

TEST_F(ProjectWindowTest, ANewProjectTakesTheUnitChosenAndTheDefaultIsKept) {
  storeFolder(data.path());
  TfmMain& w = start();
  // No choice stored, and no locale in the test run: inches, as the program always had.
  EXPECT_EQ(w.cbNewUnit->currentText(), QStringLiteral("Inches"));
  EXPECT_TRUE(w.miUnitInches->isChecked());
  typeName(QStringLiteral("shed"));
  w.btnNewProjectClick();
  COM_BINREC blank;
  BlankRecord(blank);
  QFile inches(data.file(QStringLiteral("shed.dat")));
  ASSERT_TRUE(inches.open(QIODevice::ReadOnly));
  const QByteArray inchBytes = inches.readAll();
  // Compared byte for byte with the serialised blank record, which fixes the on-disk form of a new
  // inch project.
  const RecordBytes expected = serialiseRecord(blank);
  EXPECT_EQ(inchBytes, QByteArray(reinterpret_cast<const char*>(expected.data()),
                                  static_cast<qsizetype>(expected.size())));

  // The default set in the menu is stored and becomes the new project's unit.
  w.miUnitMillimetres->trigger();
  EXPECT_EQ(defaultUnit(), LengthUnit::Millimetres);
  EXPECT_EQ(w.cbNewUnit->currentText(), QStringLiteral("Millimetres"));
  EXPECT_FALSE(w.miUnitInches->isChecked());
  typeName(QStringLiteral("workshop"));
  w.btnNewProjectClick();
  COM_BINREC metric;
  BlankRecord(metric, LengthUnit::Millimetres);
  COM_BINREC stored;
  // COM_BINFILE is shared state, so each read opens, loads and closes in that order before the
  // next file is read.
  COM_BINFILE.open(data.file(QStringLiteral("workshop.dat")));
  COM_BINFILE.load(stored);
  COM_BINFILE.close();
  EXPECT_EQ(stored, metric);
  EXPECT_EQ(stored.unit, LengthUnit::Millimetres);

  // One project in the other unit leaves the default as it is.
  w.cbNewUnit->setCurrentIndex(w.cbNewUnit->findText(QStringLiteral("Inches")));
  typeName(QStringLiteral("porch"));
  w.btnNewProjectClick();
  COM_BINFILE.open(data.file(QStringLiteral("porch.dat")));
  COM_BINFILE.load(stored);
  COM_BINFILE.close();
  EXPECT_EQ(stored.unit, LengthUnit::Inches);
  EXPECT_EQ(defaultUnit(), LengthUnit::Millimetres);
}

TEST_F(ProjectWindowTest, CreateRefusesBadNames) {
  addProjects({QStringLiteral("shed")});
  storeFolder(data.path());
  TfmMain& w = start();
  struct Case {
    QString name;
    QString message;
  };
  const Case cases[] = {
      {QString(), QStringLiteral("Invalid Project Name")},
      {QStringLiteral("   "), QStringLiteral("Invalid Project Name")},
      // Pasted text escapes the key filter but not the check.
      {QStringLiteral("../x"), QStringLiteral("Invalid Project Name")},
      {QStringLiteral("a b"), QStringLiteral("Invalid Project Name")},
      {QStringLiteral("wall.v2"), QStringLiteral("Invalid Project Name")},
      {QStringLiteral("con"), QStringLiteral("Reserved Name!")},
      {QStringLiteral("Con"), QStringLiteral("Reserved Name!")},
      {QStringLiteral("lpt9"), QStringLiteral("Reserved Name!")},
      {QStringLiteral("shed"), QStringLiteral("This Project already exists")},
  };
  for (const Case& c : cases) {
    fakes.dialogs.clear();
    // A marker value that shows whether a refused name changed the project file path.
    COM_PRJFILE = QStringLiteral("before");
    typeName(c.name);
    w.btnNewProjectClick();
    EXPECT_EQ(fakes.dialogs.texts(), QStringList{c.message}) << c.name.toStdString();
    // After every refusal focus goes back to the name field, so the name can be corrected at once.
    EXPECT_EQ(w.focusWidget(), w.edNewProj) << c.name.toStdString();
    if (c.message == QLatin1String("This Project already exists")) {
      // Only the duplicate case sets the path, to the existing file, before refusing; the other
      // refusals leave it alone.
      EXPECT_EQ(COM_PRJFILE, data.path() + QDir::separator() + QStringLiteral("shed.dat"));
    } else {
      EXPECT_EQ(COM_PRJFILE, QStringLiteral("before"));
    }
  }
  // None of the refused names left a file behind.
  EXPECT_EQ(items(), QStringList{QStringLiteral("shed")});
  // Near-misses of reserved names are ordinary names.
  for (const QString& name : {QStringLiteral("COM10"), QStringLiteral("CONSOLE")}) {
    fakes.dialogs.clear();
    typeName(name);
    w.btnNewProjectClick();
    // Reserved names match as whole names only, so COM10 and CONSOLE are created like any other
    // name.
    EXPECT_TRUE(
        fakes.dialogs.texts().first().startsWith(QStringLiteral("Created the new project:")));
  }
}

TEST_F(ProjectWindowTest, CreateThatCannotWriteShowsTheErrorAndNothingElse) {
  storeFolder(data.path());
  TfmMain& w = start();
  // The data folder is replaced by a regular file behind the window's back.
  COM_PATH = data.file(QStringLiteral("plain"));
  // The path is set first and the file written after, so COM_PATH names a regular file and the
  // project file cannot be created under it.
  data.write(QStringLiteral("plain"), "x");
  fakes.dialogs.clear();
  typeName(QStringLiteral("new1"));
  w.btnNewProject->clicked();
  // Exactly one dialog, the error, proves no success message or reload followed.
  ASSERT_EQ(fakes.dialogs.shown.size(), 1u);
  EXPECT_EQ(fakes.dialogs.shown[0].kind, QStringLiteral("error"));
  EXPECT_TRUE(fakes.dialogs.shown[0].text.contains(QStringLiteral("new1.dat")));
  EXPECT_EQ(w.edNewProj->text(), QStringLiteral("new1"));  // list not reloaded
}

TEST_F(ProjectWindowTest, OpenAndDeleteActOnlyOnListedProjects) {
  addProjects({QStringLiteral("one"), QStringLiteral("two")});
  // A project file in the parent of the data folder, reachable only by a typed path that leaves
  // the folder.
  data.write(QStringLiteral("../outside.dat"), QByteArray(520, '\0'));
  storeFolder(data.path());
  TfmMain& w = start();
  for (const QString& typed :
       {QString(), QStringLiteral("  "), QStringLiteral("../outside"), QStringLiteral("ONE")}) {
    fakes.dialogs.clear();
    w.ddProjects->setEditText(typed);
    w.btnOpenClick();
    w.btnDeleteProjClick();
    EXPECT_EQ(fakes.dialogs.texts(),
              (QStringList{QStringLiteral("Please select or create a Project first"),
                           QStringLiteral("Please Select a Project")}))
        << typed.toStdString();
    EXPECT_EQ(w.focusWidget(), w.ddProjects);
  }
  // The refused delete did not touch the outside file; the next line removes it because it lies
  // outside the temporary folder.
  EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("../outside.dat"))));
  QFile::remove(data.file(QStringLiteral("../outside.dat")));

  w.ddProjects->setCurrentIndex(w.ddProjects->findText(QStringLiteral("two")));
  w.btnOpenClick();
  // Opening a listed project sets both the name and the full file path in the shared globals.
  EXPECT_EQ(COM_PRJNAME, QStringLiteral("two"));
  EXPECT_EQ(COM_PRJFILE, data.path() + QDir::separator() + QStringLiteral("two.dat"));
}

TEST_F(ProjectWindowTest, DeleteAsksAndKeepsOrRemoves) {
  addProjects({QStringLiteral("keep"), QStringLiteral("drop")});
  storeFolder(data.path());
  TfmMain& w = start();

  fakes.dialogs.clear();
  w.ddProjects->setCurrentIndex(w.ddProjects->findText(QStringLiteral("keep")));
  // The fake confirmation takes its answers from this queue in order, one per question.
  fakes.dialogs.confirmAnswers.push_back(false);
  w.btnDeleteProj->clicked();
  EXPECT_EQ(fakes.dialogs.texts(), (QStringList{QStringLiteral("Really delete keep Project?"),
                                                QStringLiteral("keep Project retained.")}));
  EXPECT_TRUE(fakes.dialogs.shown[0].defaultNo);  // deleting cannot be undone
  EXPECT_EQ(items().size(), 2);

  fakes.dialogs.clear();
  w.ddProjects->setCurrentIndex(w.ddProjects->findText(QStringLiteral("drop")));
  fakes.dialogs.confirmAnswers.push_back(true);
  w.btnDeleteProj->clicked();
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Really delete drop Project?")});
  EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("drop.dat"))));
  EXPECT_EQ(items(), QStringList{QStringLiteral("keep")});

  // The file vanished behind the window's back: the deletion fails and the list stays.
  QFile::remove(data.file(QStringLiteral("keep.dat")));
  fakes.dialogs.clear();
  fakes.dialogs.confirmAnswers.push_back(true);
  w.btnDeleteProj->clicked();
  // The confirmation comes first, so the failure is the last message; the list keeps the name
  // because it is not reloaded after a failed delete.
  EXPECT_EQ(fakes.dialogs.texts().last(), QStringLiteral("Unable to delete keep"));
  EXPECT_EQ(items(), QStringList{QStringLiteral("keep")});
}

TEST_F(ProjectWindowTest, NewNameFieldTakesOnlyFileCharacters) {
  storeFolder(data.path());
  TfmMain& w = start();
  fakes.dialogs.clear();
  QTest::keyClicks(w.edNewProj, QStringLiteral("ab c.d/e,f"));
  EXPECT_EQ(w.edNewProj->text(), QStringLiteral("abcdef"));
  // Space, '.', '/' and ',' are refused, each with a beep: 4 in all.
  EXPECT_EQ(fakes.dialogs.beeps, 4);
  QTest::keyClick(w.edNewProj, Qt::Key_Backspace);  // a character too, so it is refused
  EXPECT_EQ(w.edNewProj->text(), QStringLiteral("abcdef"));
  EXPECT_EQ(fakes.dialogs.beeps, 5);
  QTest::keyClick(w.edNewProj, Qt::Key_Home);
  QTest::keyClick(w.edNewProj, Qt::Key_Delete);  // a key, not a character
  // Home then Delete removes the leading 'a' of "abcdef" with no beep.
  EXPECT_EQ(w.edNewProj->text(), QStringLiteral("bcdef"));
  EXPECT_EQ(fakes.dialogs.beeps, 5);
}

TEST_F(ProjectWindowTest, ChoosingAFolderStoresItAndLoadsItsProjects) {
  addProjects({QStringLiteral("bench")});
  TfmMain& w = start();
  // The next folder dialog returns this path.
  fakes.dialogs.folderAnswers.push_back(data.path());
  w.miFolder->trigger();
  EXPECT_EQ(COM_PATH, data.path());
  EXPECT_EQ(w.edPath->text(), data.path());
  EXPECT_EQ(front(), w.pnReady);
  EXPECT_EQ(items(), QStringList{QStringLiteral("bench")});
  // The choice is stored at once, so the next start opens this folder.
  EXPECT_EQ(GetRegS(QStringLiteral("Data"), QStringLiteral("Path"), QString()), data.path());
  EXPECT_EQ(ERRFILENAME, data.path() + QDir::separator() + QStringLiteral("Hollowmere.log"));
  // Cancelling later changes nothing.
  w.miFolder->trigger();
  EXPECT_EQ(COM_PATH, data.path());
  EXPECT_EQ(front(), w.pnReady);
}

TEST_F(ProjectWindowTest, ActivationRunsAfterChildWindowsButNotAfterMessageBoxes) {
  addProjects({QStringLiteral("a1")});
  storeFolder(data.path());
  TfmMain& w = start();
  test::TempFolder other;
  // The stored setting now differs from COM_PATH, which shows below exactly when the window
  // re-reads it.
  storeFolder(other.path());  // changed behind the window's back
  fakes.dialogs.clear();
  w.ddProjects->setEditText(QString());
  w.btnOpenClick();  // a message box only
  EXPECT_EQ(fakes.dialogs.texts().size(), 1);
  // A message box does not re-run the activation, so the window still uses the old folder.
  EXPECT_EQ(COM_PATH, data.path());
  // Closing the About window activates the project window again, which re-reads the setting.
  w.miAbout->trigger();
  EXPECT_EQ(fakes.modal.ran.back(), QStringLiteral("Tfm_About"));
  EXPECT_EQ(COM_PATH, other.path());
  // The other folder is empty, so the re-run activation asks for a first project again.
  EXPECT_TRUE(fakes.dialogs.texts().contains(QStringLiteral("Create your first Projet")));
  // The Disclaimer is a child window too.
  storeFolder(data.path());
  // Clicking the middle status cell opens the Disclaimer as a modal window.
  w.status.Status1->clicked();
  EXPECT_EQ(fakes.modal.ran.back(), QStringLiteral("Tfm_Disclaimer"));
  EXPECT_EQ(COM_PATH, data.path());
}

TEST_F(ProjectWindowTest, HintsSwitchIsStoredAtClose) {
  storeFolder(data.path());
  TfmMain& w = start();
  w.miHide->trigger();
  EXPECT_FALSE(hintDisplay());
  EXPECT_TRUE(w.miHide->isChecked());
  EXPECT_FALSE(w.miShow->isChecked());
  w.miExit->trigger();
  EXPECT_FALSE(w.isVisible());
  // The stored value is read with true as default, so false here can only come from what was
  // written at exit.
  EXPECT_FALSE(GetRegB(QStringLiteral("Application"), QStringLiteral("Hints"), true));
  // The next start keeps them hidden.
  window.reset();
  // The global is set back to true so that the next start must take hidden hints from the stored
  // setting.
  setHintDisplay(true);
  TfmMain& again = start();
  EXPECT_FALSE(hintDisplay());
  EXPECT_TRUE(again.miHide->isChecked());
}

TEST_F(ProjectWindowTest, ClosingWritesTheErrorLogOnlyWhenAFolderWasKnown) {
  TfmMain& w = start();
  LogError(QStringLiteral("qvl_privs"), QStringLiteral("FindUpdate"), QStringLiteral("x"), false);
  w.close();
  // With no folder known at close, nothing is written into the data folder.
  EXPECT_TRUE(QDir(data.path()).entryList(QDir::Files).isEmpty());

  storeFolder(data.path());
  TfmMain& again = start();
  LogError(QStringLiteral("qvl_privs"), QStringLiteral("FindUpdate"), QStringLiteral("y"), false);
  again.close();
  // The logged line carries the module, the method and the message, separated by spaces.
  EXPECT_TRUE(data.read(QStringLiteral("Hollowmere.log")).contains(" qvl_privs FindUpdate y"));
}

TEST_F(ProjectWindowTest, StatusBarCellsAndLicencePage) {
  TfmMain& w = start();
  EXPECT_EQ(w.status.Status0->geometry(), QRect(0, 0, 80, 23));
  EXPECT_EQ(w.status.Status1->geometry(), QRect(80, 0, 340, 23));
  EXPECT_EQ(w.status.Status2->geometry(), QRect(420, 0, 80, 23));
  // The three cells, 80 + 340 + 80, fill the 500 wide client area, and the bar sits at 255 - 23 =
  // 232.
  EXPECT_EQ(w.status.bar->geometry(), QRect(0, 232, 500, 23));
  EXPECT_EQ(w.status.Status0->text(), QStringLiteral("License"));
  EXPECT_EQ(w.status.Status1->text(), COM_COPYRIGHT);
  EXPECT_EQ(w.status.Status2->text(), QStringLiteral("Version"));
  EXPECT_EQ(w.status.Status2->toolTip(), QStringLiteral("4.25.1017.1553"));
  layoutStatusBar(w.status, 645, 565);
  // With 645 and 565 the middle cell runs from 80 to 565, a width of 485, and the last cell starts
  // at 565.
  EXPECT_EQ(w.status.Status1->width(), 485);
  EXPECT_EQ(w.status.Status2->x(), 565);
  w.AdjustStatusBar();

  // The fake shell refuses to open the page, which shows the window adds no message of its own on
  // failure.
  fakes.shell.accept = false;
  w.status.Status0->clicked();
  ASSERT_EQ(fakes.shell.urls.size(), 1u);
  EXPECT_EQ(fakes.shell.urls[0], QStringLiteral("https://www.quorvale.example/Hollowmere-eula"));
  EXPECT_TRUE(fakes.dialogs.shown.empty());  // the project window says nothing either way
}

TEST_F(ProjectWindowTest, ProjectsAreListedAsPeopleReadNames) {
  addProjects({QStringLiteral("gamma10"), QStringLiteral("Beta"), QStringLiteral("gamma9"),
               QStringLiteral("alpha2"), QStringLiteral("Alpha10"), QStringLiteral("delta")});
  storeFolder(data.path());
  TfmMain& w = start();
  QStringList shown;
  for (int i = 0; i < w.ddProjects->count(); ++i) shown << w.ddProjects->itemText(i);
  // Names sort without regard to case and with digit runs compared as numbers, so alpha2 comes
  // before Alpha10 and gamma9 before gamma10.
  EXPECT_EQ(shown, (QStringList{QStringLiteral("alpha2"), QStringLiteral("Alpha10"),
                                QStringLiteral("Beta"), QStringLiteral("delta"),
                                QStringLiteral("gamma9"), QStringLiteral("gamma10")}));
  EXPECT_EQ(w.ddProjects->currentText(), QStringLiteral("alpha2"));
}

TEST_F(ProjectWindowTest, TheOpenButtonNamesWhatItWillOpen) {
  addProjects({QStringLiteral("shed"), QStringLiteral("shelf")});
  storeFolder(data.path());
  TfmMain& w = start();
  w.ddProjects->setEditText(QString());
  // Typing may complete the text from the list, so the caption is checked against whatever current
  // text results.
  QTest::keyClicks(w.ddProjects->lineEdit(), QStringLiteral("shel"));
  EXPECT_EQ(w.btnOpen->text(),
            QStringLiteral("Open Project (") + w.ddProjects->currentText() + QStringLiteral(")"));
  w.ddProjects->setEditText(QStringLiteral("shed"));
  EXPECT_EQ(w.btnOpen->text(), QStringLiteral("Open Project (shed)"));
  w.btnOpen->click();
  EXPECT_EQ(COM_PRJNAME, QStringLiteral("shed"));
  w.ddProjects->setEditText(QString());
  EXPECT_EQ(w.btnOpen->text(), QStringLiteral("Open () Project"));
}

TEST_F(ProjectWindowTest, AProjectOpenInAnotherCopyIsNeitherOpenedNorDeleted) {
  addProjects({QStringLiteral("shed")});
  storeFolder(data.path());
  TfmMain& w = start();
  const QString file = data.file(QStringLiteral("shed.dat"));
  const QString busy = QStringLiteral("This Project is open in another copy of Hollowmere");
  {
    // lockProject returns a held lock, or null when another holder has the file.
    const std::unique_ptr<QLockFile> other = lockProject(file);  // the other copy
    ASSERT_TRUE(other);
    fakes.dialogs.clear();
    w.btnOpen->click();
    // The answer is never asked for: the busy check comes before the confirmation, so only the two
    // busy messages appear.
    fakes.dialogs.confirmAnswers.push_back(true);
    w.btnDeleteProj->clicked();
    EXPECT_EQ(fakes.dialogs.texts(), (QStringList{busy, busy}));
    // No layout window was run for a locked project.
    EXPECT_TRUE(fakes.modal.ran.empty());
    EXPECT_TRUE(QFile::exists(file));
  }
  // Free again: held for as long as the layout window is open, and let go after.
  bool heldWhileOpen = false;
  fakes.modal.scripts.push_back([&](QWidget&) {
    // Runs while the layout window is open: failing to take the lock here proves the window holds
    // it for that whole time.
    heldWhileOpen = !lockProject(file);
    return 0;
  });
  w.btnOpen->click();
  EXPECT_EQ(fakes.modal.ran, std::vector<QString>{QStringLiteral("fm_Layout")});
  EXPECT_TRUE(heldWhileOpen);
  // After the layout window closes the lock is free again.
  EXPECT_TRUE(lockProject(file));
  // The lock is hidden and never listed as a project.
  EXPECT_TRUE(QFileInfo(projectLockPath(file)).fileName().startsWith(QLatin1Char('.')));
  // The lock name does not match *.dat, so listing never shows it as a project.
  EXPECT_FALSE(QDir::match(QStringLiteral("*.dat"), projectLockPath(file)));
}

TEST_F(ProjectWindowTest, ALockLeftByACrashedCopyIsTakenOver) {
  addProjects({QStringLiteral("shed")});
  storeFolder(data.path());
  const QString file = data.file(QStringLiteral("shed.dat"));
  QByteArray content;
  {
    const std::unique_ptr<QLockFile> lock = lockProject(file);
    ASSERT_TRUE(lock);
    QFile f(projectLockPath(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    content = f.readAll();
  }
  // Starts a command that exits at once, so its process id is known to belong to no running
  // process.
  QProcess gone;  // a process id that no longer runs
  gone.start(QStringLiteral("true"), {});
  ASSERT_TRUE(gone.waitForStarted());
  const qint64 dead = gone.processId();
  ASSERT_TRUE(gone.waitForFinished());
  // The first line of the lock file holds the owner's process id; it is replaced with the finished
  // one and the rest of the file kept.
  content = QByteArray::number(dead) + content.mid(content.indexOf('\n'));
  data.write(QFileInfo(projectLockPath(file)).fileName(), content);

  TfmMain& w = start();
  w.btnOpen->click();
  // The stale lock is taken over without asking, and the layout window runs.
  EXPECT_TRUE(fakes.dialogs.shown.empty()) << fakes.dialogs.texts().join(" | ").toStdString();
  EXPECT_EQ(fakes.modal.ran, std::vector<QString>{QStringLiteral("fm_Layout")});
}

TEST_F(ProjectWindowTest, CreateTreatsADanglingLinkAsAnExistingProject) {
  storeFolder(data.path());
  TfmMain& w = start();
  test::TempFolder elsewhere;
  // ghost.dat is a link to a file that does not exist.
  ASSERT_TRUE(QFile::link(elsewhere.file(QStringLiteral("away.dat")),
                          data.file(QStringLiteral("ghost.dat"))));
  fakes.dialogs.clear();
  typeName(QStringLiteral("ghost"));
  w.btnNewProjectClick();
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("This Project already exists")});
  // Create refused without writing through the link, so the target file still does not exist.
  EXPECT_FALSE(QFile::exists(elsewhere.file(QStringLiteral("away.dat"))));
}

TEST_F(ProjectWindowTest, PanelButtonsWorkFromTheKeyboard) {
  storeFolder(data.path());
  TfmMain& w = start();
  w.activateWindow();
  // Key presses only reach the buttons once the window is really active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  for (PanelButton* button : {w.btnRefresh, w.btnDeleteProj, w.btnNewProject}) {
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->objectName().toStdString();
    QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->role(), QAccessible::Button);
    // Screen readers see each button with the Button role and its visible text as name.
    EXPECT_EQ(announced->text(QAccessible::Name), button->text());
  }
  // Tab from the name to Create, then Space creates the project.
  w.edNewProj->setFocus();
  QTest::keyClicks(w.edNewProj, QStringLiteral("bench"));
  QTest::keyClick(w.edNewProj, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), w.btnNewProject);
  fakes.dialogs.clear();
  QTest::keyClick(w.btnNewProject, Qt::Key_Space);
  EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("bench.dat"))));
  EXPECT_TRUE(fakes.dialogs.texts().first().startsWith(QStringLiteral("Created the new project:")));

}

TEST_F(ProjectWindowTest, SizeIsFixed) {
  TfmMain& w = start();
  // A request for a larger size leaves the client area unchanged.
  w.resize(800, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.centralWidget()->size(), QSize(500, 255));
}

// FitForm on a bare window with a smallest allowed width, on a 1024 x 768 screen.
TEST(FitForm, KeepsTheWindowOnTheScreen) {
  // The fake screen decides the screen size FitForm fits into.
  test::FakeServices fakes;
  fakes.screen.screenSize = QSize(1024, 768);
  QWidget form;
  form.setMinimumWidth(460);
  struct Case {
    QRect before;  // frame position, client size
    QPoint pos;
    int width;
  };
  const Case cases[] = {
      {QRect(-50, -20, 500, 300), QPoint(0, 0), 500},
      {QRect(700, 100, 500, 300), QPoint(524, 100), 500},   // right part off the screen
      {QRect(100, 600, 500, 300), QPoint(100, 438), 500},   // below the bottom: 768-300-30
      {QRect(100, 100, 1500, 300), QPoint(100, 100), 460},  // wider than the screen
      {QRect(100, 100, 500, 900), QPoint(100, 0), 500},     // taller than the screen
  };
  for (const Case& c : cases) {
    form.move(c.before.topLeft());
    form.resize(c.before.size());
    FitForm(form);
    EXPECT_EQ(form.pos(), c.pos) << c.before.x() << "," << c.before.y();
    EXPECT_EQ(form.width(), c.width);
  }
}

TEST(FitForm, NarrowScreenDoesNotFightTheSizeRule) {
  test::FakeServices fakes;
  fakes.screen.screenSize = QSize(400, 300);
  QWidget form;
  form.setMinimumWidth(460);
  form.move(10, 10);
  form.resize(460, 200);
  FitForm(form);
  const QRect settled(form.pos(), form.size());
  // The minimum width of 460 is wider than the 400 wide screen; FitForm keeps the width and puts
  // the form at the left edge, so a second pass finds nothing left to move.
  FitForm(form);  // a second pass changes nothing
  EXPECT_EQ(QRect(form.pos(), form.size()), settled);
  EXPECT_EQ(form.width(), 460);
  EXPECT_EQ(form.pos(), QPoint(0, 10));
}

}  // namespace
}  // namespace hm
