/*
 * Checks the support report GetData builds: lines for the time, application, computer, regional
 * formats, the user's error entries and notes, and the error log. It also checks the helpers that
 * name Windows versions and turn a report into a ticket address. The fixture fills ReportSources
 * from the fakes, a fixed application name and version, and its own log list, so each test changes
 * only the part it examines. The ticket tests cover the number taken from the time, the
 * percent-encoding that keeps user text inside one query value, and the shortening of long reports
 * to a maximum address length.
 */
#include "support/support_report.h"
#include "support/fake_services.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace hm {
namespace {

// These are regional settings as a United States locale gives them. Each field is printed
// verbatim, in this order, in the report's Environment section.
RegionalFormats usFormats() {
  RegionalFormats f;
  f.currencyFormat = 0;
  f.negCurrFormat = 1;
  f.thousandSeparator = QStringLiteral(",");
  f.decimalSeparator = QStringLiteral(".");
  f.currencyDecimals = 2;
  f.dateSeparator = QStringLiteral("/");
  f.timeSeparator = QStringLiteral(":");
  f.listSeparator = QStringLiteral(",");
  f.currencySymbol = QStringLiteral("$");
  f.shortDateFormat = QStringLiteral("M/d/yy");
  f.longDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
  f.amString = QStringLiteral("AM");
  f.pmString = QStringLiteral("PM");
  f.timeFormat = QStringLiteral("h:mm AP");
  f.longTimeFormat = QStringLiteral("h:mm:ss AP t");
  f.shortMonthNames = QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  f.longMonthNames =
      QStringList{"January", "February", "March",     "April",   "May",      "June",
                  "July",    "August",   "September", "October", "November", "December"};
  f.shortDayNames = QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  f.longDayNames =
      QStringList{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return f;
}

class SupportReport : public ::testing::Test {
 protected:
  SupportReport() { fakes.system.formats = usFormats(); }
  // Default entries stand for a user who typed nothing. The sources are rebuilt on every call, so
  // a test may change log between reports.
  QStringList report(const SupportEntries& entries = {}) {
    const ReportSources sources{fakes.clock,
                                fakes.environment,
                                fakes.system,
                                QStringLiteral("Hollowmere"),
                                QStringLiteral("4.25.1017.1553"),
                                log};
    return GetData(sources, entries);
  }
  test::FakeServices fakes;  // 2024-03-05 14:07:30, one hour ahead of UTC
  QStringList log;
};

TEST_F(SupportReport, WholeReportFromWindowsVariablesWithEntriesNotesAndLog) {
  // The Windows variables are reported exactly as given. The OS line comes from the version held
  // in the system fake.
  fakes.environment.values = {
      {"COMPUTERNAME", "BENCH-PC"},
      {"NUMBER_OF_PROCESSORS", "8"},
      {"PROCESSOR_ARCHITECTURE", "AMD64"},
      {"PROCESSOR_IDENTIFIER", "Intel64 Family 6 Model 60 Stepping 3, GenuineIntel"},
      {"PROCESSOR_LEVEL", "6"},
      {"PROCESSOR_REVISION", "3c03"},
  };
  // Major 10, minor 0 on NT names Windows 10/11.
  fakes.system.windows = WindowsVersion{10, 0, true};
  log = QStringList{
      QStringLiteral("2024-03-04 09:15 qvl_privs FindUpdate Unable to Fetch Version Control Info"),
      QStringLiteral("2024-03-04 09:15 qvl_privs FindUpdate SimpleGet.URL failure: Unable to "
                     "Fetch Version Control Info")};
  // The message keeps its leading spaces. The notes are split at each line end, so the blank line
  // becomes a bare ".   " line and the trailing line end adds none.
  const SupportEntries entries{QStringLiteral("  Access violation & more"), true,
                               QStringLiteral("Tfm_Layout"),
                               QStringLiteral("Opened a project\n\nclicked > on row 0\n")};
  // Names are printed six to a line, each line ending in a space. Section items start with ".   ",
  // and the first line gives local time and UTC, an hour apart in the fakes.
  const QStringList expected = {
      "2024-03-05 14:07 (Local Time) or 13:07 (UTC)",
      "Application: ",
      ".   Name: Hollowmere",
      ".   Version: 4.25.1017.1553",
      "Computer:",
      ".   Name: BENCH-PC",
      ".   OS: Windows 10/11",
      ".   Number of Processors: 8",
      ".   Processor Architecture: AMD64",
      ".   Processor Identifier: Intel64 Family 6 Model 60 Stepping 3, GenuineIntel",
      ".   Processor Level: 6",
      ".   Processor Revision: 3c03",
      "Environment:",
      ".   CurrencyFormat: 0",
      ".   NegCurrFormat: 1",
      ".   ThousandsSeparator: ,",
      ".   DecimalSeparator: .",
      ".   CurrencyDecimals: 2",
      ".   DateSeparator: /",
      ".   TimeSeparator: :",
      ".   ListSeparator: ,",
      ".   CurrencyString: $",
      ".   ShortDateFormat: M/d/yy",
      ".   LongDateFormat: dddd, MMMM d, yyyy",
      ".   TimeAMString: AM",
      ".   TimePMString: PM",
      ".   ShortTimeFormat: h:mm AP",
      ".   LongTimeFormat: h:mm:ss AP t",
      ".   ShortMonthNames:",
      "   .   Jan Feb Mar Apr May Jun ",
      "   .   Jul Aug Sep Oct Nov Dec ",
      ".   LongMonthNames:",
      "   .   January February March April May June ",
      "   .   July August September October November December ",
      ".   ShortDayNames:",
      "   .   Sun Mon Tue Wed Thu Fri Sat ",
      ".   LongDayNames:",
      "   .   Sunday Monday Tuesday Wednesday Thursday Friday Saturday ",
      "Error Message Info\"",
      ".   ErrMsg:   Access violation & more",
      ".   CanDuplicateError=Yes",
      ".   FormName=Tfm_Layout",
      "UserNotes:",
      ".   Opened a project",
      ".   ",
      ".   clicked > on row 0",
      "Log File:",
      ".   2024-03-04 09:15 qvl_privs FindUpdate Unable to Fetch Version Control Info",
      ".   2024-03-04 09:15 qvl_privs FindUpdate SimpleGet.URL failure: Unable to Fetch Version "
      "Control Info",
      "End.",
  };
  EXPECT_EQ(report(entries), expected);
}

// Without the Windows variables the running system describes itself; blank entries read as none.
TEST_F(SupportReport, LinuxValuesBlankEntriesAndAnEmptyLog) {
  // Half past midnight local time, two hours ahead of UTC, is 22:30 UTC on the day before; only
  // the UTC time is printed.
  fakes.clock.fixed = QDateTime(QDate(2024, 1, 1), QTime(0, 30));
  fakes.clock.offset = 2 * 3600;
  // Entries of only spaces and tabs count as empty, giving ErrMsg=none and FormName=not provided.
  // Empty notes leave out the UserNotes section.
  const QStringList r = report({QStringLiteral(" \t "), false, QStringLiteral("   "), QString()});
  EXPECT_EQ(r.first(), QStringLiteral("2024-01-01 00:30 (Local Time) or 22:30 (UTC)"));
  EXPECT_EQ(r.mid(5, 7), (QStringList{
                             ".   Name: WORKSHOP",
                             ".   OS: Debian GNU/Linux 12 (bookworm)",
                             ".   Number of Processors: 4",
                             ".   Processor Architecture: x86_64",
                             ".   Processor Identifier: Intel64 Family 6 Model 158 Stepping 10, "
                             "GenuineIntel",
                             ".   Processor Level: 6",
                             ".   Processor Revision: 9e0a",
                         }));
  // An empty log prints a fixed marker line in place of entries.
  EXPECT_EQ(r.mid(38), (QStringList{"Error Message Info\"", ".   ErrMsg=none",
                                    ".   CanDuplicateError=No", ".   FormName=not provided",
                                    "Log File:", "*ErrorLog is Empty*}", "End."}));
  // Control characters in a log entry cannot reach a terminal or viewer as they are.
  log = QStringList{QStringLiteral("a\x1b[2Jb\x07" "c") + QChar(0) +
                    QStringLiteral("d\x7f\u0085\u00e9")};
  EXPECT_EQ(report().mid(43, 1),
            QStringList{QStringLiteral(".   a\\x1B[2Jb\\x07c\\x00d\\x7F\\x85\u00e9")});
  // A variable that is set but empty wins over the system's own value.
  fakes.environment.values = {{"COMPUTERNAME", ""}};
  // An empty COMPUTERNAME gives an empty name rather than the system's host name.
  EXPECT_EQ(report()[5], QStringLiteral(".   Name: "));
}

TEST(WindowsName, NamesEveryVersionOfTheTable) {
  struct Case {
    int major, minor;
    bool nt;
    const char* name;
  };
  // Each case pairs major, minor and the NT flag with a name. Version 4.0 depends only on the NT
  // flag, and 5.2 and 5.7 both give the Server 2003 name, while 6.3, 10.1 and other majors are
  // unrecognized.
  const Case cases[] = {
      {4, 0, true, "Windows NT v.4"},
      {4, 10, false, "Windows 98"},
      {4, 90, false, "Windows ME"},
      {4, 0, false, "Windows 95"},
      {5, 0, true, "Windows 2000"},
      {5, 1, true, "Windows XP"},
      {5, 2, true, "Windows Server 2003/Windows XP64"},
      {5, 7, true, "Windows Server 2003/Windows XP64"},
      {6, 0, true, "Windows Vista"},
      {6, 1, true, "Windows 7"},
      {6, 2, true, "Windows 8"},
      {10, 0, true, "Windows 10/11"},
      {3, 51, true, "Unrecognized Windows Version"},
      {6, 3, true, "Unrecognized Windows Version"},
      {7, 0, true, "Unrecognized Windows Version"},
      {10, 1, true, "Unrecognized Windows Version"},
      {11, 0, true, "Unrecognized Windows Version"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowsName({c.major, c.minor, c.nt}), QString::fromLatin1(c.name))
        << c.major << "." << c.minor;
  }
}

TEST(TicketAddress, NumberRepeatsTheMinuteAndValuesAreEncoded) {
  // At 14:07:59 the number is the date, then 1407, then the minute 07 again in place of the
  // dropped seconds.
  const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 59));
  EXPECT_EQ(ticketNumber(at), QStringLiteral("20240305140707"));
  // The report lines are joined with LF into one value, so each line end appears as %0A.
  const QStringList report{QStringLiteral("a b"), QStringLiteral(".   ErrMsg: x&y=1#z 50% a+b"),
                           QStringLiteral("caf\u00E9"), QStringLiteral("End.")};
  const QString address =
      ticketAddress(QStringLiteral("https://www.quorvale.example/"), at, report);
  // Spaces, colons, &, =, #, % and + are percent-encoded, and é becomes its UTF-8 bytes, so no
  // user text can end the value or start a new parameter.
  EXPECT_EQ(address, QStringLiteral("https://www.quorvale.example/app-support/"
                                    "?ticket-id=20240305140707&enviro=a%20b%0A.%20%20%20ErrMsg%3A"
                                    "%20x%26y%3D1%23z%2050%25%20a%2Bb%0Acaf%C3%A9%0AEnd."));
  // What the user typed can no longer add parameters or cut the address: the portal reads back
  // exactly the two values.
  const QUrl url(address);
  ASSERT_TRUE(url.isValid());
  EXPECT_FALSE(url.hasFragment());
  const QUrlQuery query(url);
  // Exactly two items come back, ticket-id and enviro, and enviro decodes to the joined report.
  EXPECT_EQ(query.queryItems().size(), 2);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("enviro"), QUrl::FullyDecoded),
            report.join(QLatin1Char('\n')));
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

TEST(TicketAddress, LongReportIsCutAtALineEndAndSaysWhereTheWholeOneIs) {
  const QDateTime at(QDate(2024, 3, 5), QTime(14, 7));
  const QString site = QStringLiteral("https://www.quorvale.example/");
  QStringList report;
  // 3000 log lines make a report far longer than kTicketAddressMaxLength, which forces the cut.
  for (int i = 0; i < 3000; ++i) report << QStringLiteral(".   2024-03-04 09:15 entry %1").arg(i);
  report << QStringLiteral("End.");
  const QString file = QStringLiteral("/home/u/bins/Hollowmere-support-20240305140707.txt");
  // The last argument is where the full report was saved; a note naming it replaces the lines that
  // were cut.
  const QString address = ticketAddress(site, at, report, file);
  EXPECT_LE(address.size(), kTicketAddressMaxLength);
  // Ending within 200 characters of the maximum shows that lines are dropped only until the
  // address fits.
  EXPECT_GT(address.size(), kTicketAddressMaxLength - 200);  // not cut more than it must be
  const QStringList sent = QUrlQuery(QUrl(address))
                               .queryItemValue(QStringLiteral("enviro"), QUrl::FullyDecoded)
                               .split(QLatin1Char('\n'));
  ASSERT_GE(sent.size(), 2);
  EXPECT_EQ(sent.last(), shortenedNote(file));
  EXPECT_TRUE(sent.last().contains(file));
  // Whole lines only, from the start.
  const QStringList kept = sent.mid(0, sent.size() - 1);
  // The kept lines are the report's first lines, whole and unchanged, so the cut falls on a line
  // end.
  EXPECT_EQ(kept, report.mid(0, kept.size()));
  // A report that fits is sent whole.
  const QStringList small{QStringLiteral("a"), QStringLiteral("End.")};
  // A report that fits ignores the file: no note is added and the address matches the one built
  // without it.
  EXPECT_EQ(ticketAddress(site, at, small, file), ticketAddress(site, at, small));
  EXPECT_FALSE(ticketAddress(site, at, small, file).contains(QStringLiteral("Shortened")));
}

}  // namespace
}  // namespace hm
