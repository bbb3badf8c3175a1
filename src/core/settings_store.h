#pragma once

#include <QLocale>
#include <QSettings>
#include <QString>

#include "measure/length.h"

#include <memory>

// The per-user settings, addressed by section and value name like the registry keys
// Software\Quorvale\<program>\<section>. Every read takes a default and, where it finds nothing
// usable, writes the default back. Write failures throw IoError to the caller.
namespace hm {

bool GetRegB(const QString& Sect, const QString& Ident, bool Valu);
qint32 GetRegI(const QString& Sect, const QString& Ident, qint32 Valu);
QString GetRegS(const QString& Sect, const QString& Ident, const QString& Valu);
void SetRegB(const QString& Sect, const QString& Ident, bool Valu);
void SetRegI(const QString& Sect, const QString& Ident, qint32 Valu);
void SetRegS(const QString& Sect, const QString& Ident, const QString& Valu);

// The running executable's file name without folder and extension, followed by "\"; for a
// companion command line, the name of the program whose settings it reads.
QString ThisAppName();
// A companion command line (hollowmere-cutlist) reads the settings of the program it serves,
// whatever its own file is called and whether or not it runs a Qt application.
void setSettingsProgram(const QString& programName);
QString appNameFromPath(const QString& executablePath);

// One accessor on the store of this program. Outside Windows it is a file that keeps each value's
// type (32-bit integer or string), so that a value of the wrong type is told apart.
std::unique_ptr<QSettings> openSettingsStore();

// The unit a new project takes: the user's choice (Application / Unit: "in" or "mm") or, until
// there is one, the unit of the locale's measurement system. Reading writes nothing back, so an
// inch user's settings stay as they were until they choose.
LengthUnit defaultUnit();
void setDefaultUnit(LengthUnit unit);
// Inches for an imperial measurement system, and for the C locale of a system set up without
// one (the program has always counted in inches there); millimetres otherwise.
LengthUnit localeUnit(const QLocale& locale);

// Where the store's file lives (outside Windows); tests point it at a temporary folder.
void setSettingsFolder(const QString& folder);

}  // namespace hm
