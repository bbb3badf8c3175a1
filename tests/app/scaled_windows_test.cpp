#include "app/tfm_main.h"
#include "core/com_state.h"
#include "core/project_file.h"
#include "core/settings_store.h"
#include "cutlist/tfm_cutlist.h"
#include "cutlist/tfm_sheet_layouts.h"
#include "layout/tfm_layout.h"
#include "parts/cut_lists.h"
#include "parts/entry_checks.h"
#include "stock/grain.h"
#include "support/accessibility.h"
#include "support/example_record.h"
#include "support/fake_services.h"
#include "support/temp_folder.h"
#include "support/tfm_support.h"
#include "update/tfm_update.h"
#include "windows/tfm_about.h"
#include "windows/tfm_disclaimer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Run with a scale factor (QT_SCALE_FACTOR) on a 1280 x 1024 screen: every window fits on it,
// what does not fit of a window's fixed design can be scrolled to, and every control that can take
// the focus has a name for a screen reader.
// Texts in test failures read as text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace hm {
namespace {

class ScaledWindowsTest : public ::testing::Test {
 protected:
  ScaledWindowsTest() {
    setSettingsFolder(settings.path());
    fakes.screen.screenSize = QGuiApplication::primaryScreen()->size();
    COM_APPNAME = QStringLiteral("Hollowmere");
    COM_PRJNAME = QStringLiteral("wall");
    COM_PRJFILE = data.file(QStringLiteral("wall.dat"));
    COM_BINDATA = test::exampleRecord();
    ProjectFile().create(COM_PRJFILE, COM_BINDATA);
  }
  ~ScaledWindowsTest() override { COM_BINFILE.close(); }

  // The window, shown, in device pixels with its title bar, lies on the screen, and names its
  // controls.
  void expectFits(QWidget& window) {
    expectNamed(window);
    window.show();
    QCoreApplication::processEvents();
    const qreal scale = window.devicePixelRatioF();
    const QSize device(1280, 1024);
    const int titleBar = static_cast<int>(std::ceil(30 * scale));
    const QSize shown = window.frameGeometry().size() * scale;
    const std::string name = window.objectName().toStdString();
    EXPECT_LE(shown.width(), device.width()) << name;
    EXPECT_LE(shown.height() + titleBar, device.height()) << name;
  }
  void expectNamed(QWidget& window) {
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(test::unnamedFocusable(&window), QStringList()) << window.objectName().toStdString();
  }
  // All of the client area can be scrolled into view.
  void expectScrollsToAll(const WorkWindow& window) {
    const auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("scroll"));
    ASSERT_TRUE(scroll);
    EXPECT_GE(scroll->viewport()->height() + scroll->verticalScrollBar()->maximum(),
              window.client()->minimumHeight());
    EXPECT_GE(scroll->viewport()->width() + scroll->horizontalScrollBar()->maximum(),
              window.client()->minimumWidth());
    // Where the screen is wide enough, only the up-and-down scroll bar shows.
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    if (window.client()->minimumWidth() + bar + 8 <= QGuiApplication::primaryScreen()->size().width()) {
      EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << window.objectName().toStdString();
    }
    // Where the screen has room, the window is its design size and shows no scroll bar.
    if (QGuiApplication::primaryScreen()->devicePixelRatio() == 1.0) {
      EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << window.objectName().toStdString();
      EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << window.objectName().toStdString();
    }
  }

  test::TempFolder settings;
  test::TempFolder data;
  test::FakeServices fakes;
};

TEST_F(ScaledWindowsTest, EveryWindowFitsTheScreenAndNamesItsControls) {
  const QSize device = QGuiApplication::primaryScreen()->size() *
                      QGuiApplication::primaryScreen()->devicePixelRatio();
  ASSERT_NEAR(device.width(), 1280, 1);
  ASSERT_NEAR(device.height(), 1024, 1);
  TfmMain main;
  expectFits(main);
  {
    Tfm_Layout layout;
    expectFits(layout);
    expectScrollsToAll(layout);
    layout.close();
  }
  {
    Tfm_CutList cutList;
    expectFits(cutList);
    expectScrollsToAll(cutList);
  }
  {
    // The example's parts, on two materials, with every kind keeping its grain: the summary's
    // longest line, which must wrap rather than widen the window.
    GrainRules keepAll;
    keepAll.keep.fill(true);
    saveGrainRules(keepAll);
    const BinSpecs specs = ShowSpecs(COM_BINDATA);
    const BinsRequired bins = ShowBins(COM_BINDATA.COM_BINVALS);
    Tfm_SheetLayouts sheets({{"Side", ShowSides(specs, bins)},
                             {"Front", ShowFronts(specs, bins)},
                             {"Back", ShowBacks(specs, bins)},
                             {"Base", ShowBases(specs, bins)},
                             {"Divider", ShowDividers(specs, bins)}});
    ASSERT_EQ(sheets.layouts().size(), 2u);
    expectFits(sheets);
    // Every sheet can be scrolled to.
    EXPECT_GE(sheets.sbSheets->viewport()->height() +
                  sheets.sbSheets->verticalScrollBar()->maximum(),
              sheets.pbSheets->heightForWidth(sheets.pbSheets->width()));
  }
  Tfm_About about;
  expectFits(about);
  Tfm_Disclaimer disclaimer;
  expectFits(disclaimer);
  TFmSupport support;
  expectFits(support);
  TfmUpdate update;
  expectFits(update);
}

}  // namespace
}  // namespace hm
