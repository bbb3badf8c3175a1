/*
 * Tests EditTape on a QLineEdit, which returns the normal form of the field's text without writing
 * it back. An invalid measurement sets tapeError, shows one message and moves focus to the field,
 * while text that is not a number throws out of an inch field. A field set to millimetres takes a
 * decimal comma only when its locale writes one, and never throws. The fixture's fake services
 * record each dialog text, and the window parents both edits, so Qt deletes them with it.
 */
#include "measure/edit_tape.h"
#include "platform/errors.h"
#include "support/fake_services.h"

#include <QLineEdit>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

namespace hm {
namespace {

class EditTapeTest : public ::testing::Test {
 protected:
  // Each test checks dialogs.shown or texts() here to see whether EditTape put up its message.
  test::FakeServices fakes;
  QWidget window;
  QLineEdit* field = new QLineEdit(&window);
  QLineEdit* other = new QLineEdit(&window);
};

TEST_F(EditTapeTest, ReturnsNormalFormWithoutTouchingTheField) {
  field->setText(QStringLiteral("12.5"));
  bool tapeError = true;
  EXPECT_EQ(EditTape(field, tapeError), QStringLiteral("12 1/2"));
  EXPECT_FALSE(tapeError);
  EXPECT_EQ(field->text(), QStringLiteral("12.5"));
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

TEST_F(EditTapeTest, InvalidMeasurementShowsMessageAndTakesFocus) {
  // The window is shown so that focus can move from the other edit to the field.
  window.show();
  other->setFocus();
  field->setText(QStringLiteral("1 1/3"));
  bool tapeError = false;
  EXPECT_EQ(EditTape(field, tapeError), QStringLiteral("1 1/3"));
  EXPECT_TRUE(tapeError);
  EXPECT_EQ(fakes.dialogs.texts(), QStringList{QStringLiteral("Invalid Tape Measurement!")});
  EXPECT_EQ(window.focusWidget(), field);
}

TEST_F(EditTapeTest, NotANumberPropagatesWithoutMessage) {
  field->setText(QStringLiteral("abc"));
  bool tapeError = true;
  // tapeError starts true and ends false, so EditTape clears the flag before the conversion error
  // leaves it.
  EXPECT_THROW(EditTape(field, tapeError), ConversionError);
  EXPECT_FALSE(tapeError);
  EXPECT_TRUE(fakes.dialogs.shown.empty());
}

TEST_F(EditTapeTest, AMillimetreEditTakesADecimalCommaOnlyWhereItsLocaleWritesOne) {
  setTapeUnit(field, LengthUnit::Millimetres);
  // Only the edit that was set reports millimetres; an edit never set reads as inches.
  EXPECT_EQ(tapeUnit(field), LengthUnit::Millimetres);
  EXPECT_EQ(tapeUnit(other), LengthUnit::Inches);
  bool tapeError = true;
  field->setLocale(QLocale(QLocale::German, QLocale::Germany));
  field->setText(QStringLiteral("12,5"));
  EXPECT_EQ(EditTape(field, tapeError), QStringLiteral("12.5"));
  EXPECT_FALSE(tapeError);

  // The same "12,5" is rejected under a locale that writes a decimal point: the field text comes
  // back unchanged and the flag is set.
  field->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
  EXPECT_EQ(EditTape(field, tapeError), QStringLiteral("12,5"));
  EXPECT_TRUE(tapeError);
  // Bad text in millimetres gets the message, never an error box.
  field->setText(QStringLiteral("abc"));
  EXPECT_NO_THROW(EditTape(field, tapeError));
  EXPECT_TRUE(tapeError);
  EXPECT_EQ(fakes.dialogs.texts(), (QStringList{QStringLiteral("Invalid Tape Measurement!"),
                                                QStringLiteral("Invalid Tape Measurement!")}));
}

}  // namespace
}  // namespace hm
