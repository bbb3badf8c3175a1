/*
 * Tests the Disclaimer window, whose size is fixed at DEFAULTWIDE by DEFAULTHIGH. The tests check
 * its read-only text of eight paragraphs. They check that the window restores its size after any
 * resize, even one the window system applies directly. They also check that it is kept on a 1280 x
 * 1024 fake screen and that it opens centred over the main window. The last test checks that the
 * memo refuses focus without being disabled.
 */
#include "windows/tfm_disclaimer.h"
#include "support/fake_services.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWindow>

#include <gtest/gtest.h>

// Readable sizes and points in failure messages.
static void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
static void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << ", " << p.y(); }

namespace hm {
namespace {

class DisclaimerWindow : public ::testing::Test {
 protected:
  // A known screen makes the clamped positions below computable.
  void SetUp() override { fakes.screen.screenSize = QSize(1280, 1024); }
  static QPlainTextEdit* memo(QWidget& w) {
    return w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  }
  test::FakeServices fakes;
};

TEST_F(DisclaimerWindow, ShowsTheEightParagraphs) {
  Tfm_Disclaimer window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Disclaimer"));
  EXPECT_EQ(window.size(), QSize(510, 535));
  EXPECT_EQ(DEFAULTWIDE, 510);
  EXPECT_EQ(DEFAULTHIGH, 535);
  // Paragraphs are separated by one blank line; the check that no paragraph is empty rules out
  // double blank lines.
  const QStringList paragraphs = memo(window)->toPlainText().split(QStringLiteral("\n\n"));
  ASSERT_EQ(paragraphs.size(), 8);
  EXPECT_EQ(paragraphs.first(),
            QStringLiteral("Please Note: This information is Summary Data only. It is not part of "
                           "and does not replace the full and current License Agreement."));
  EXPECT_EQ(paragraphs.last(), QStringLiteral("View the current License Acreement by clicking "
                                              "License at the bottom-left of most Forms."));
  EXPECT_FALSE(paragraphs.contains(QString()));
  EXPECT_TRUE(memo(window)->isReadOnly());
}

TEST_F(DisclaimerWindow, AnyResizeRestoresItsSize) {
  Tfm_Disclaimer window;
  window.show();
  QCoreApplication::processEvents();
  for (const QSize asked : {QSize(600, 700), QSize(300, 200), QSize(510, 600)}) {
    SCOPED_TRACE(testing::Message() << asked.width() << " x " << asked.height());
    window.resize(asked);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(510, 535));
    // Even when the window system ignores the fixed size.
    window.windowHandle()->resize(asked);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(510, 535));
  }
}

TEST_F(DisclaimerWindow, StaysOnTheScreen) {
  Tfm_Disclaimer window;
  window.show();
  QCoreApplication::processEvents();
  struct Case {
    QPoint asked, kept;
  };
  // The left and top edges clamp to 0. With x = 1000 the right edge would pass 1280, giving 770.
  // With y = 700 the bottom is kept 30 above the screen's edge, giving 459.
  const Case cases[] = {
      {{-40, -25}, {0, 0}},
      {{1000, 100}, {1280 - 510, 100}},
      {{100, 700}, {100, 1024 - 535 - 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asked.x() << ", " << c.asked.y());
    window.move(c.asked);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.pos(), c.kept);
  }
}

TEST_F(DisclaimerWindow, OpensCentredOverTheMainWindow) {
  QMainWindow main;
  // The window looks for a main window with this object name to centre on.
  main.setObjectName(QStringLiteral("fmMain"));
  main.setGeometry(100, 120, 500, 300);
  main.show();
  QCoreApplication::processEvents();
  Tfm_Disclaimer window;
  // Centring happens when the window is opened this way, not when it is constructed.
  services().modal->run(window);
  // Halving an odd size may round by a pixel.
  EXPECT_LE((window.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
}

TEST_F(DisclaimerWindow, MemoGivesTheFocusBackAndStaysUsable) {
  Tfm_Disclaimer window;
  window.show();
  window.activateWindow();
  QCoreApplication::processEvents();
  QPlainTextEdit* text = memo(window);
  // A mouse-reason focus is what a click gives; after the events run, the memo must have handed
  // the focus back.
  text->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  EXPECT_FALSE(text->hasFocus());
  EXPECT_TRUE(text->isEnabled());
  // Its parts are enabled again too, so the text can still be scrolled.
  EXPECT_TRUE(text->viewport()->isEnabled());
  EXPECT_TRUE(text->verticalScrollBar()->isEnabled());
}

}  // namespace
}  // namespace hm
