/*
 * Drives the project window the way the keyboard and a screen reader would. The tests check which
 * controls can be reached with and without a data folder, that a typed name is dropped when the
 * folder disappears, the tab order and the accessible names and roles, Return and Space on buttons
 * and status cells, opening the menus with F10 and Alt, and the update caption as a menu-bar item.
 * Settings live in a temporary folder, and the fake services record dialogs, opened addresses and
 * modal runs.
 */
#include "app/tfm_main.h"
#include "core/com_state.h"
#include "core/settings_store.h"
#include "support/accessibility.h"
#include "support/error_log.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"
#include "windows/window_common.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Texts in test failures read as text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace hm {
namespace {

// The project window as the keyboard and a screen reader meet it.
class ProjectWindowAccessTest : public ::testing::Test {
 protected:
  // Clears the shared project and error-log state and turns hints on, so nothing carries over from
  // an earlier test.
  ProjectWindowAccessTest() {
    setSettingsFolder(settingsDir.path());
    COM_PATH.clear();
    COM_PRJNAME.clear();
    COM_PRJFILE.clear();
    ERRFILENAME.clear();
    ERRLOG.clear();
    setHintDisplay(true);
  }
  TfmMain& start(bool withFolder) {
    if (withFolder) {
      // A 520-byte empty project file gives the window one project, "bench". Its folder is stored
      // as the Data/Path setting, which the window reads when it starts.
      data.write(QStringLiteral("bench.dat"), QByteArray(520, '\0'));
      SetRegS(QStringLiteral("Data"), QStringLiteral("Path"), data.path());
    }
    window = std::make_unique<TfmMain>();
    window->show();
    QCoreApplication::processEvents();
    window->activateWindow();
    // Key events in these tests need the window to be active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return *window;
  }
  // The controls the keyboard can reach, by name.
  QStringList reachable() const {
    // A control counts when it takes Tab focus, is visible within the window and is enabled. The
    // names are sorted so the result does not depend on child order.
    QStringList names;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window.get()) && w->isEnabled()) {
        names << w->objectName();
      }
    }
    names.sort();
    return names;
  }

  test::TempFolder settingsDir;
  test::TempFolder data;
  test::FakeServices fakes;
  std::unique_ptr<TfmMain> window;
};

TEST_F(ProjectWindowAccessTest, WithoutADataFolderOnlyTheRequestAndTheMenusAreReachable) {
  TfmMain& w = start(false);
  EXPECT_FALSE(w.pnReady->isVisible());
  // With no folder the project panel is hidden, so only the two status cells remain.
  EXPECT_EQ(reachable(), (QStringList{QStringLiteral("Status0"), QStringLiteral("Status1")}));
  // Even when asked directly, Create writes nothing while there is no folder.
  w.edNewProj->setText(QStringLiteral("hidden1"));
  // Called directly because the button cannot be reached; it must still refuse. With no folder the
  // file would land at the root, so no "/hidden1.dat" may appear.
  w.btnNewProjectClick();
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Please Provide Data Folder Location")});
  EXPECT_FALSE(QFile::exists(QStringLiteral("/hidden1.dat")));
  EXPECT_TRUE(w.edNewProj->text().isEmpty());
}

TEST_F(ProjectWindowAccessTest, ANameTypedIsNotCarriedOverWhenTheFolderGoes) {
  test::TempFolder gone;
  // The folder exists when the window starts, so the panel shows; it is deleted before Refresh.
  SetRegS(QStringLiteral("Data"), QStringLiteral("Path"), gone.path() + QStringLiteral("/x"));
  QDir().mkpath(gone.path() + QStringLiteral("/x"));
  TfmMain& w = start(false);
  ASSERT_TRUE(w.pnReady->isVisible());
  w.edNewProj->setText(QStringLiteral("later"));
  QDir(gone.path() + QStringLiteral("/x")).removeRecursively();
  w.btnRefreshClick();
  EXPECT_FALSE(w.pnReady->isVisible());
  EXPECT_TRUE(w.edNewProj->text().isEmpty());
  // The fake folder dialog answers with a new folder. The earlier name must neither be kept in the
  // field nor create a project there.
  fakes.dialogs.folderAnswers.push_back(data.path());
  w.miFolder->trigger();
  EXPECT_TRUE(w.pnReady->isVisible());
  EXPECT_TRUE(w.edNewProj->text().isEmpty());
  EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("later.dat"))));
}

TEST_F(ProjectWindowAccessTest, TabWalksEveryControlInOrderAndEachHasAName) {
  TfmMain& w = start(true);
  // The walk starts at Refresh and lists each control's accessible name in tab order, ending with
  // the two status cells.
  EXPECT_EQ(test::tabWalk(w.btnRefresh),
            (QStringList{QStringLiteral("Refresh"), QStringLiteral("bench"),
                         QStringLiteral("Open Project (bench)"), QStringLiteral("Delete"),
                         QStringLiteral("Inches"), QStringLiteral("Create a New Project (name)"),
                         QStringLiteral("Create"), QStringLiteral("License"),
                         QStringLiteral("Disclaimer: ") + COM_COPYRIGHT}));
  EXPECT_EQ(test::unnamedFocusable(&w), QStringList());
  // On Linux a combo box is named by its text; its caption comes through the "labelled by"
  // relation, as screen readers expect.
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.ddProjects);
  ASSERT_TRUE(list);
  bool labelled = false;
  // Any one label relation whose name is the caption is enough.
  for (const auto& [other, relation] : list->relations(QAccessible::Label)) {
    labelled = labelled || other->text(QAccessible::Name) == QStringLiteral("Projects Available");
  }
  EXPECT_TRUE(labelled);
  EXPECT_EQ(test::accessibleName(w.edPath), QStringLiteral("Data Folder Location"));
  // The status cells are announced as links, not as text fields.
  EXPECT_EQ(test::accessibleRole(w.status.Status0), QAccessible::Link);
  EXPECT_EQ(test::accessibleRole(w.status.Status1), QAccessible::Link);
}

TEST_F(ProjectWindowAccessTest, ReturnPressesTheFocusedButtonAndTheStatusCells) {
  TfmMain& w = start(true);
  w.status.Status0->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w.status.Status0, Qt::Key_Return);
  // Return on the License cell opens exactly one address through the fake shell.
  EXPECT_EQ(fakes.shell.urls.size(), 1u);
  EXPECT_TRUE(w.status.Status0->hasFocus());  // a stop for the keyboard keeps the focus
  // Because the cell is a keyboard stop, it stays enabled; the focus handlers that disable other
  // cells do not apply.
  EXPECT_TRUE(w.status.Status0->isEnabled());
  w.status.Status1->setFocus(Qt::TabFocusReason);
  // Space on the notice cell runs the disclaimer modally.
  QTest::keyClick(w.status.Status1, Qt::Key_Space);
  EXPECT_EQ(fakes.modal.ran, std::vector<QString>{QStringLiteral("Tfm_Disclaimer")});

  // Activated again so that the key press below reaches the button.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.btnOpen->setFocus(Qt::TabFocusReason);
  QTest::keyClick(w.btnOpen, Qt::Key_Return);
  // Open runs the layout window modally.
  EXPECT_EQ(fakes.modal.ran.back(), QStringLiteral("fm_Layout"));
}

TEST_F(ProjectWindowAccessTest, MenusOpenWithAltAndF10) {
  TfmMain& w = start(true);
  QMenuBar* bar = w.menuBar();
  const QList<QAction*> items = bar->actions();
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(items[0]->text(), QStringLiteral("&File"));
  EXPECT_EQ(items[1]->text(), QStringLiteral("&Help"));
  QTest::keyClick(&w, Qt::Key_F10);
  EXPECT_EQ(bar->activeAction(), items[0]);
  while (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
  if (bar->activeAction()) QTest::keyClick(bar, Qt::Key_Escape);
  QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
  EXPECT_EQ(bar->activeAction(), items[1]);
  while (QWidget* popup = QApplication::activePopupWidget()) {
    QTest::keyClick(popup, Qt::Key_Escape);
  }
}

TEST_F(ProjectWindowAccessTest, TheUpdateCaptionIsAMenuItemAtTheRightEnd) {
  TfmMain& w = start(true);
  QMenuBar* bar = w.menuBar();
  // The caption stays hidden while its text is empty.
  EXPECT_FALSE(w.miUpdate->isVisible());  // nothing to announce yet
  w.miUpdate->setText(QStringLiteral("Update Available"));
  EXPECT_TRUE(w.miUpdate->isVisible());
  QCoreApplication::processEvents();
  const QRect place = bar->actionGeometry(w.miUpdate);
  EXPECT_GE(place.width(), bar->fontMetrics().horizontalAdvance(w.miUpdate->text()));
  // It must sit right of Help and within the bar, with room for its whole text.
  EXPECT_GT(place.left(), bar->actionGeometry(bar->actions()[1]).right());
  EXPECT_LE(place.right(), bar->width());

  // In the accessibility tree, as an item of the menu bar, and pressed from there.
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(bar);
  ASSERT_TRUE(tree);
  QAccessibleInterface* item = nullptr;
  for (int i = 0; i < tree->childCount(); ++i) {
    if (tree->child(i)->text(QAccessible::Name) == w.miUpdate->text()) item = tree->child(i);
  }
  ASSERT_TRUE(item);
  EXPECT_EQ(item->role(), QAccessible::MenuItem);
  int triggered = 0;
  QObject::connect(w.miUpdate, &QAction::triggered, [&] { ++triggered; });
  // Pressing it through the accessibility interface must trigger the action once.
  item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(triggered, 1);

  // From the keyboard: F10 opens File, Left wraps round to the caption, Return presses it.
  QTest::keyClick(&w, Qt::Key_F10);
  // Left from the first menu wraps round to the last item of the bar, which is the update caption.
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Left);
  EXPECT_EQ(bar->activeAction(), w.miUpdate);
  QTest::keyClick(bar, Qt::Key_Return);
  EXPECT_EQ(triggered, 2);
}

}  // namespace
}  // namespace hm
