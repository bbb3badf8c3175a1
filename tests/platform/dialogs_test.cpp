#include "platform/services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace hm {
namespace {

// The real question box, answered by keys and by its close box as a user would.
class QuestionBox : public ::testing::Test {
 protected:
  QuestionBox() : saved_(services()) {
    services().dialogs = nullptr;
    installQtServices();
  }
  ~QuestionBox() override { services() = saved_; }

  // Asks, and does `act` to the box once it is open.
  int ask(const std::function<void(QMessageBox&)>& act) {
    QTimer::singleShot(0, [act] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      act(*box);
      // Whatever happened, the box must not stay open and hold up the test.
      if (box->isVisible()) {
        QTimer::singleShot(0, box, [box] { box->done(-2); });
        ADD_FAILURE() << "the box stayed open";
      }
    });
    return services().dialogs->question(
        QStringLiteral("Error Log has unreported errors."),
        QStringLiteral("Report these errors now?"),
        {QStringLiteral("Yes, Request Support"), QStringLiteral("No, not at this time")}, 0);
  }

 private:
  Services saved_;
};

TEST_F(QuestionBox, EscapeAndTheCloseBoxAnswerAsClosedOtherwise) {
  EXPECT_EQ(ask([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }), -1);
  EXPECT_EQ(ask([](QMessageBox& box) { box.close(); }), -1);
  EXPECT_EQ(ask([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }), 0);
  EXPECT_EQ(ask([](QMessageBox& box) {
              for (QAbstractButton* b : box.buttons()) {
                if (b->text() == QLatin1String("No, not at this time")) b->click();
              }
            }),
            1);
}

// The icons of the boxes are described for screen readers; the print preview's buttons are reached
// with Tab.
TEST_F(QuestionBox, IconsAreDescribedAndThePreviewButtonsTakeTheFocus) {
  QString described;
  QTimer::singleShot(0, [&described] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (auto* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
      described = icon->accessibleName();
    }
    box->done(0);
  });
  services().dialogs->warning(QStringLiteral("Hollowmere"), QStringLiteral("Careful"));
  EXPECT_EQ(described, QStringLiteral("Warning"));

  int buttons = -1;
  QTimer::singleShot(0, [&buttons] {
    QWidget* preview = QApplication::activeModalWidget();
    if (!preview) return;
    buttons = 0;
    for (QToolButton* b : preview->findChildren<QToolButton*>()) {
      if (!b->isVisibleTo(preview)) continue;
      ++buttons;
      EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << b->text().toStdString();
    }
    QTimer::singleShot(0, preview, [preview] { static_cast<QDialog*>(preview)->reject(); });
  });
  services().dialogs->print(QStringLiteral("Preview"), QPageLayout(),
                            [](QPagedPaintDevice&) {});
  EXPECT_GT(buttons, 0);
}

}  // namespace
}  // namespace hm
