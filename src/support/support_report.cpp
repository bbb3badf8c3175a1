/*
 * Builds the support report as a list of lines from the injected clock, environment and system
 * services and the user's entries, and turns that list into the support portal's ticket address.
 * GetData is the one producer of the lines and ticketAddress consumes them, percent-encoding each
 * line on its own so that it can stop after the last whole line that fits. ticketNumber also names
 * the saved report file, so one local time gives the same number in the file name and in the
 * address.
 */
#include "support_report.h"

#include <QUrl>

#include <algorithm>

namespace hm {
namespace {

// kItem prefixes every item under a heading; kNames starts the rows of month and day names with
// the dot further right, one step deeper than the items.
const QString kItem = QStringLiteral(".   ");
const QString kNames = QStringLiteral("   .   ");

// Nothing but spaces and control characters.
bool blank(const QString& text) {
  // An empty string also counts as blank, because all_of over no characters is true, so an empty
  // field and one of only spaces both give the "none" or "not provided" line.
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

// The memo's lines: a final line end adds no line, an empty line between others is one.
QStringList memoLines(const QString& text) {
  if (text.isEmpty()) return {};
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Example: "a\r\n\r\nb\n" becomes "a\n\nb\n", splits into "a", "", "b", "" and loses the final
  // empty item, giving three lines. CRLF is replaced before a lone CR, or every CRLF would turn
  // into two line feeds and add an empty line.
  QStringList lines = t.split(QLatin1Char('\n'));
  if (lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString variableOr(Environment& env, const char* name, const QString& fallback) {
  const std::optional<QString> value = env.value(QString::fromLatin1(name));
  // A variable that is set but empty still wins; the fallback is used only when the variable is
  // absent.
  return value ? *value : fallback;
}

// Names followed by one space each, from index `from`, `count` of them.
QString nameList(const QStringList& names, int from, int count) {
  QString line = kNames;
  // names.value(i) gives an empty string past the end of the list, so a short list still yields
  // `count` entries, each missing one leaving only its space. Example: from 6 with count 6 covers
  // indices 6 to 11.
  for (int i = from; i < from + count; ++i) line += names.value(i) + QLatin1Char(' ');
  return line;
}

QString encodeValue(const QString& value) {
  // Without exclusions, only letters, digits and "-._~" stay as they are and everything else
  // becomes %XX of its UTF-8 bytes: a space gives %20, a line feed %0A.
  return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

}  // namespace

// Version 4 is split by the NT flag first and then by minor. Minors that are not listed under 5 or
// 6 fall through to the last line, so 6.3 reads "Unrecognized Windows Version".
QString windowsName(const WindowsVersion& v) {
  if (v.major == 4) {
    if (v.nt) return QStringLiteral("Windows NT v.4");
    if (v.minor == 10) return QStringLiteral("Windows 98");
    if (v.minor == 90) return QStringLiteral("Windows ME");
    return QStringLiteral("Windows 95");
  }
  if (v.major == 5) {
    if (v.minor == 0) return QStringLiteral("Windows 2000");
    if (v.minor == 1) return QStringLiteral("Windows XP");
    if (v.minor >= 2) return QStringLiteral("Windows Server 2003/Windows XP64");
  }
  if (v.major == 6) {
    if (v.minor == 0) return QStringLiteral("Windows Vista");
    if (v.minor == 1) return QStringLiteral("Windows 7");
    if (v.minor == 2) return QStringLiteral("Windows 8");
  }
  if (v.major == 10 && v.minor == 0) return QStringLiteral("Windows 10/11");
  return QStringLiteral("Unrecognized Windows Version");
}

QStringList GetData(const ReportSources& s, const SupportEntries& e) {
  QStringList r;
  const QDateTime local = s.clock.now();
  // UTC is the local time less its offset; computed without a time zone, so a fixed clock and a
  // fixed offset give a fixed line.
  const QDateTime utc =
      QDateTime(local.date(), local.time(), Qt::UTC).addSecs(-s.clock.utcOffsetSeconds());
  // Example: local 14:30 with an offset of 3600 seconds prints "14:30 (Local Time) or 13:30
  // (UTC)". Only hh:mm of the UTC time is shown, so the date it moves to across midnight does not
  // appear.
  r << local.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QStringLiteral(" (Local Time) or ") +
           utc.toString(QStringLiteral("hh:mm")) + QStringLiteral(" (UTC)");
  r << QStringLiteral("Application: ");
  r << kItem + QStringLiteral("Name: ") + s.appTitle;
  r << kItem + QStringLiteral("Version: ") + s.appVersion;

  Environment& env = s.environment;
  SystemInfo& sys = s.system;
  const ProcessorInfo cpu = sys.processor();
  const std::optional<WindowsVersion> windows = sys.windowsVersion();
  r << QStringLiteral("Computer:");
  r << kItem + QStringLiteral("Name: ") + variableOr(env, "COMPUTERNAME", sys.hostName());
  // The Windows name is used only when the system reports a Windows version; every other system
  // gets osName.
  r << kItem + QStringLiteral("OS: ") + (windows ? windowsName(*windows) : sys.osName());
  r << kItem + QStringLiteral("Number of Processors: ") +
           variableOr(env, "NUMBER_OF_PROCESSORS", QString::number(sys.processorCount()));
  r << kItem + QStringLiteral("Processor Architecture: ") +
           variableOr(env, "PROCESSOR_ARCHITECTURE", sys.cpuArchitecture());
  r << kItem + QStringLiteral("Processor Identifier: ") +
           variableOr(env, "PROCESSOR_IDENTIFIER", cpu.identifier);
  r << kItem + QStringLiteral("Processor Level: ") + variableOr(env, "PROCESSOR_LEVEL", cpu.level);
  r << kItem + QStringLiteral("Processor Revision: ") +
           variableOr(env, "PROCESSOR_REVISION", cpu.revision);

  const RegionalFormats f = sys.regionalFormats();
  r << QStringLiteral("Environment:");
  r << kItem + QStringLiteral("CurrencyFormat: ") + QString::number(f.currencyFormat);
  r << kItem + QStringLiteral("NegCurrFormat: ") + QString::number(f.negCurrFormat);
  r << kItem + QStringLiteral("ThousandsSeparator: ") + f.thousandSeparator;
  r << kItem + QStringLiteral("DecimalSeparator: ") + f.decimalSeparator;
  r << kItem + QStringLiteral("CurrencyDecimals: ") + QString::number(f.currencyDecimals);
  r << kItem + QStringLiteral("DateSeparator: ") + f.dateSeparator;
  r << kItem + QStringLiteral("TimeSeparator: ") + f.timeSeparator;
  r << kItem + QStringLiteral("ListSeparator: ") + f.listSeparator;
  r << kItem + QStringLiteral("CurrencyString: ") + f.currencySymbol;
  r << kItem + QStringLiteral("ShortDateFormat: ") + f.shortDateFormat;
  r << kItem + QStringLiteral("LongDateFormat: ") + f.longDateFormat;
  r << kItem + QStringLiteral("TimeAMString: ") + f.amString;
  r << kItem + QStringLiteral("TimePMString: ") + f.pmString;
  r << kItem + QStringLiteral("ShortTimeFormat: ") + f.timeFormat;
  r << kItem + QStringLiteral("LongTimeFormat: ") + f.longTimeFormat;
  r << kItem + QStringLiteral("ShortMonthNames:");
  // Twelve month names go in two rows of six, indices 0 to 5 and then 6 to 11; day names take one
  // row of seven.
  r << nameList(f.shortMonthNames, 0, 6) << nameList(f.shortMonthNames, 6, 6);
  r << kItem + QStringLiteral("LongMonthNames:");
  r << nameList(f.longMonthNames, 0, 6) << nameList(f.longMonthNames, 6, 6);
  r << kItem + QStringLiteral("ShortDayNames:");
  r << nameList(f.shortDayNames, 0, 7);
  r << kItem + QStringLiteral("LongDayNames:");
  r << nameList(f.longDayNames, 0, 7);

  r << QStringLiteral("Error Message Info\"");
  r << (blank(e.errorMessage) ? kItem + QStringLiteral("ErrMsg=none")
                              : kItem + QStringLiteral("ErrMsg: ") + e.errorMessage);
  r << kItem + (e.canDuplicate ? QStringLiteral("CanDuplicateError=Yes")
                               : QStringLiteral("CanDuplicateError=No"));
  r << (blank(e.formName) ? kItem + QStringLiteral("FormName=not provided")
                          : kItem + QStringLiteral("FormName=") + e.formName);
  const QStringList notes = memoLines(e.notes);
  // The UserNotes heading appears only when the memo has at least one line. An empty line between
  // others stays as a bare kItem line.
  if (!notes.isEmpty()) {
    r << QStringLiteral("UserNotes:");
    for (const QString& line : notes) r << kItem + line;
  }
  r << QStringLiteral("Log File:");
  if (s.errorLog.isEmpty()) {
    r << QStringLiteral("*ErrorLog is Empty*}");
  } else {
    // Each entry is escaped, so one that contains a line feed stays on a single report line
    // ("\x0A") when the memo and the ticket address later split the report at line feeds.
    for (const QString& entry : s.errorLog) r << kItem + escapeControls(entry);
  }
  r << QStringLiteral("End.");
  return r;
}

QString escapeControls(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // The C0 range, DEL and the C1 range 0x80 to 0x9F are escaped; 0xA0 and above pass through.
    // Example: ESC gives "\x1B", and tab 0x09 is padded to "\x09" by rightJustified.
    if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) {
      out += QStringLiteral("\\x") +
             QString::number(static_cast<unsigned>(u), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    } else {
      out += c;
    }
  }
  return out;
}

QString ticketNumber(const QDateTime& localTime) {
  const QString minute = localTime.toString(QStringLiteral("mm"));
  // Fourteen digits: yyyyMMddhh followed by the minute twice, so 09:05 ends the number in
  // "090505".
  return localTime.toString(QStringLiteral("yyyyMMddhh")) + minute + minute;
}

QString shortenedNote(const QString& fullReportPath) {
  return QStringLiteral("(Shortened to fit the address; the full report is in ") + fullReportPath +
         QStringLiteral(")");
}

QString ticketAddress(const QString& site, const QDateTime& localTime, const QStringList& report,
                      const QString& fullReportPath) {
  const QString head = site + QStringLiteral("app-support/?ticket-id=") +
                       encodeValue(ticketNumber(localTime)) + QStringLiteral("&enviro=");
  const QString lineEnd = encodeValue(QStringLiteral("\n"));
  const QString whole = head + encodeValue(report.join(QLatin1Char('\n')));
  // The report joined by line feeds, which encode as %0A, is used unchanged when the whole address
  // fits.
  if (whole.size() <= kTicketAddressMaxLength) return whole;
  // Each character is encoded on its own, so the lines can be measured one by one; the report is
  // cut after the last whole line that leaves room for the note.
  const QString note = encodeValue(shortenedNote(fullReportPath));
  QString address = head;
  for (const QString& line : report) {
    const QString encoded = encodeValue(line) + lineEnd;
    // The loop stops at the first line that does not fit, and later, shorter lines are not tried,
    // so the report stays an unbroken prefix. If even the first line does not fit, the address is
    // the head followed by the note.
    if (address.size() + encoded.size() + note.size() > kTicketAddressMaxLength) break;
    address += encoded;
  }
  return address + note;
}

}  // namespace hm
