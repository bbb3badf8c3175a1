#pragma once

#include "measure/length.h"

#include <QString>

class QLineEdit;

namespace hm {

// The unit a measurement edit takes, kept with the edit; inches until set. In millimetres the
// edit also takes a decimal comma when its locale writes one.
void setTapeUnit(QLineEdit* edit, LengthUnit unit);
LengthUnit tapeUnit(const QLineEdit* edit);

// Checks the measurement in `sender` and returns its normal form; the caller puts the text back
// into the field. A value that is not a whole number of 64ths sets `tapeError`, shows "Invalid Tape
// Measurement!", moves the focus to the field and returns the text unchanged. A text that is not a
// number throws ConversionError, a zero denominator ArithmeticError. In a millimetre edit
// (setTapeUnit) every text that is not a millimetre entry gets "Invalid Tape Measurement!".
QString EditTape(QLineEdit* sender, bool& tapeError);

}  // namespace hm
