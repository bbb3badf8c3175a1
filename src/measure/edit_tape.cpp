/*
 * Keeps a measurement edit's unit as a text property on the widget, and checks the edit's text in
 * that unit, taking a comma as the decimal point when the edit's locale writes one.
 */
#include "edit_tape.h"

#include "platform/services.h"
#include "tape.h"

#include <QLineEdit>
#include <QLocale>
#include <QVariant>

namespace hm {
namespace {

constexpr const char* kUnitProperty = "hmTapeUnit";

}  // namespace

void setTapeUnit(QLineEdit* edit, LengthUnit unit) {
  edit->setProperty(kUnitProperty, QString::fromUtf8(unitSymbol(unit)));
}

LengthUnit tapeUnit(const QLineEdit* edit) {
  const QString symbol = edit->property(kUnitProperty).toString();
  // An edit never given a unit, or one holding an unknown symbol, is read in inches.
  return unitFromSymbol(symbol.toStdString()).value_or(LengthUnit::Inches);
}

QString EditTape(QLineEdit* sender, bool& tapeError) {
  tapeError = false;
  const QString text = sender->text();
  const bool decimalComma = sender->locale().decimalPoint() == QStringLiteral(",");
  const TapeResult result = editTapeText(text.toStdString(), tapeUnit(sender), decimalComma);
  if (!result.tapeError) return QString::fromStdString(result.text);
  tapeError = true;
  services().dialogs->message(QStringLiteral("Invalid Tape Measurement!"));
  sender->setFocus();
  return text;
}

}  // namespace hm
