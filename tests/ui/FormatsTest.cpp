// The window's pure pieces: number and date-time formats, the application title,
// the error box text, typed integers, the code tables and the result area's rules.
#include <QPlainTextEdit>
#include <QTest>

#include <chrono>
#include <stdexcept>

#include "ApplicationTitle.h"
#include "DateTimeFormat.h"
#include "ErrorBoxText.h"
#include "GeneralNumberFormat.h"
#include "IntegerText.h"
#include "ResultArea.h"
#include "uMain.h"

namespace {

// Builds a wall-clock time from calendar parts. The milliseconds come last and default to 0, so
// most rows name whole seconds only.
sms::LocalDateTime At(int year, unsigned month, unsigned day, int hour, int minute, int second,
                      int millisecond = 0) {
  using namespace std::chrono;
  // local_days gives a time with no zone attached, so the rows mean the same on every machine. The
  // chrono year is written with its full name because the parameter called year hides it.
  return local_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute} +
         seconds{second} + milliseconds{millisecond};
}

// Fixed locales, passed explicitly, keep the expected texts independent of the machine's own
// settings.
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kPersian(QLocale::Persian, QLocale::Iran);

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads the columns with QFETCH, so column names
// and types must agree in both.
class FormatsTest : public QObject {
  Q_OBJECT

 private slots:
  void generalNumberFormat_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fraction, comma locale") << 1234.5 << kGerman << "1234,5";
    QTest::newRow("fraction, point locale") << 1234.5 << kEnglish << "1234.5";
    QTest::newRow("no grouping of large numbers") << 1234567.0 << kEnglish << "1234567";
    QTest::newRow("negative") << -1.5 << kGerman << "-1,5";
    QTest::newRow("zero") << 0.0 << kGerman << "0";
    // Minus zero still carries its sign bit, which a plain conversion may print as "-0"; the sign
    // has to go.
    QTest::newRow("negative zero") << -0.0 << kGerman << "0";
    // The lower edge of plain notation: 0.0001 is still written out, while 0.00009, with a decimal
    // exponent of -5, turns scientific.
    QTest::newRow("smallest plain") << 0.0001 << kEnglish << "0.0001";
    QTest::newRow("below the smallest plain") << 0.00009 << kEnglish << "9E-5";
    QTest::newRow("small scientific") << 1.5e-7 << kGerman << "1,5E-7";
    // The upper edge: 15 digits still fit the plain form, and 1e15, which needs 16, does not.
    QTest::newRow("largest plain") << 999999999999999.0 << kEnglish << "999999999999999";
    QTest::newRow("ten to the fifteenth") << 1e15 << kEnglish << "1E15";
    // Rounding to 15 digits has to come before the notation is chosen. 999999999999999.9 rounds to
    // 1000000000000000, which belongs to the scientific side; choosing first would give a plain
    // number of 16 digits.
    QTest::newRow("rounds up to ten to the fifteenth") << 999999999999999.9 << kEnglish << "1E15";
    // Only 15 significant digits survive: 123456789012345|678 rounds up to 1,23456789012346, and
    // the exponent 17 keeps the size.
    QTest::newRow("more than 15 digits") << 123456789012345678.0 << kGerman
                                         << "1,23456789012346E17";
    QTest::newRow("15 significant digits kept") << 0.1234567890123456 << kEnglish
                                                << "0.123456789012346";
    // The sum is really 0.30000000000000004; the stray digit is the 17th, so rounding to 15
    // removes it.
    QTest::newRow("binary noise rounded away") << 0.1 + 0.2 << kEnglish << "0.3";
    // The separator is asked of the locale, while the digits are spelled out in ASCII although the
    // locale has its own.
    QTest::newRow("Persian separator, ASCII digits") << 12.5 << kPersian
                                                     << QStringLiteral("12") + kPersian.decimalPoint() + "5";
  }

  void generalNumberFormat() {
    QFETCH(double, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(FormatGeneral(value, locale), expected);
  }

  void generalNumberFormatUsesTheDefaultLocale() {
    // A default-constructed QLocale copies the current default, which makes it the value to put
    // back.
    const QLocale previous;
    QLocale::setDefault(kGerman);
    const QString formatted = FormatGeneral(1234.5);
    // Restored before the comparison: a failing QCOMPARE returns from the slot at once and would
    // leave German set for the tests that follow.
    QLocale::setDefault(previous);
    QCOMPARE(formatted, QStringLiteral("1234,5"));
  }

  void dateTimeFormat_data() {
    QTest::addColumn<sms::LocalDateTime>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    // The date part is taken from Qt's short format, so these rows pin down the joining space and
    // the time, not the German date pattern.
    const QString germanDate = kGerman.toString(QDate(2016, 5, 30), QLocale::ShortFormat);
    QTest::newRow("date and time") << At(2016, 5, 30, 7, 4, 22) << kGerman
                                   << germanDate + " 07:04:22";
    QTest::newRow("milliseconds not shown") << At(2016, 5, 30, 7, 4, 22, 123) << kGerman
                                            << germanDate + " 07:04:22";
    QTest::newRow("midnight: date only") << At(2016, 5, 30, 0, 0, 0) << kGerman << germanDate;
    // Half a second past midnight is shown as 00:00:00, yet it is not midnight: the time is
    // dropped only when the whole value, milliseconds included, falls on the start of the day.
    QTest::newRow("just after midnight keeps the time") << At(2016, 5, 30, 0, 0, 0, 500)
                                                        << kGerman << germanDate + " 00:00:00";
    QTest::newRow("no time zone in the long time") << At(2016, 5, 30, 13, 4, 22) << kEnglish
                                                   << "5/30/16 1:04:22 PM";
    // Persian desktops count years from the Hijra by the sun; Nowruz 1396 fell on 21 March 2017.
    QTest::newRow("fa_IR: Solar Hijri") << At(2016, 5, 30, 13, 4, 22) << kPersian
                                        << "1395/3/10 13:04:22";
    // Year 1395 has a 30th day in its twelfth month, which a common year lacks. A wrong leap rule
    // would show here or in the next row. Both values are midnights, hence no time.
    QTest::newRow("fa_IR: last day of a leap year") << At(2017, 3, 20, 0, 0, 0) << kPersian
                                                    << "1395/12/30";
    QTest::newRow("fa_IR: Nowruz") << At(2017, 3, 21, 0, 0, 0) << kPersian << "1396/1/1";
    // Each long time format with a zone that Qt knows, in one of the locales that use it.
    const auto zoned = [](const char* locale, const char* expectedTime) {
      const QLocale chosen(QString::fromLatin1(locale));
      // addRow formats its tag like printf, so every locale gets a row name of its own in the
      // report.
      QTest::addRow("zone removed: %s", locale)
          << At(2016, 5, 30, 13, 4, 22) << chosen
          << chosen.toString(QDate(2016, 5, 30), QLocale::ShortFormat) + u' ' +
                 QString::fromUtf8(expectedTime);
    };
    zoned("de_DE", "13:04:22");
    zoned("fr_FR", "13:04:22");
    zoned("es_ES", "13:04:22");
    zoned("en_US", "1:04:22 PM");
    // The letters after the seconds are part of the Bulgarian format, not of the zone, and have to
    // survive its removal.
    zoned("bg_BG", "13:04:22 ч.");
    zoned("pt_PT", "13:04:22");
    zoned("da_DK", "13.04.22");
  }

  // fa_IR writes its zone in brackets: "H:mm:ss (t)".
  void persianDateTimeHasNoEmptyBrackets() {
    const QString text = FormatDateTime(At(2016, 5, 30, 13, 4, 22), kPersian);
    QVERIFY2(text.endsWith(QStringLiteral("13:04:22")), qPrintable(text));
    QVERIFY2(!text.contains(u'(') && !text.contains(u')'), qPrintable(text));
  }

  // Every locale whose long time format has a zone: what is left has no trace of it.
  void noLocaleLeavesAZoneBehind() {
    // Counts the locales really checked, for the last check of this test.
    int zoned = 0;
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
      const QString format = locale.timeFormat(QLocale::LongFormat);
      // This looks at the raw format string, so a t within quoted literal text would count as
      // well.
      if (!format.contains(u't')) {
        continue;
      }
      ++zoned;
      // Midnight gives the date alone. That makes it the exact prefix of the second text, and
      // cutting it and one space off leaves the bare time, whatever the locale's date looks like.
      const QString date = FormatDateTime(At(2016, 5, 30, 0, 0, 0), locale);
      const QString text = FormatDateTime(At(2016, 5, 30, 13, 4, 22), locale);
      QVERIFY2(text.startsWith(date + u' '), qPrintable(locale.name() + ": " + text));
      const QString time = text.mid(date.size() + 1);
      const QString report = locale.name() + QStringLiteral(" [") + format + QStringLiteral("]: ") + time;
      QVERIFY2(time == time.trimmed(), qPrintable(report));
      // What a removed zone could leave: empty brackets, or the two spaces that once stood on
      // either side of it.
      for (const char16_t* leftover : {u"()", u"[]", u"( )", u"  "}) {
        QVERIFY2(!time.contains(QString::fromUtf16(leftover)), qPrintable(report));
      }
      QVERIFY2(!time.endsWith(u',') && !time.startsWith(u','), qPrintable(report));
      // The seconds must still be there, and in ASCII digits even where the locale writes its own.
      QVERIFY2(time.contains(QStringLiteral("22")), qPrintable(report));
      // TZ may be unset. Its name is then empty, and as every string contains the empty one, such
      // a name is skipped below.
      for (const QString& zone : {QStringLiteral("UTC"), QStringLiteral("GMT"),
                                  QString::fromLatin1(qgetenv("TZ"))}) {
        QVERIFY2(zone.isEmpty() || !time.contains(zone), qPrintable(report));
      }
    }
    // Without a minimum the loop would pass having checked nothing, for instance if the locale
    // data held no zoned formats.
    QVERIFY2(zoned >= 20, qPrintable(QString::number(zoned)));
  }

  void dateTimeFormat() {
    QFETCH(sms::LocalDateTime, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(FormatDateTime(value, locale), expected);
  }

  void dateTimeDigitsStayAscii_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("year");
    QTest::newRow("Persian digits, Solar Hijri year") << kPersian << "1395";
    QTest::newRow("Persian of Afghanistan, Solar Hijri too")
        << QLocale(QLocale::Persian, QLocale::Afghanistan) << "1395";
    QTest::newRow("Arabic digits, Gregorian year") << QLocale(QLocale::Arabic, QLocale::Egypt)
                                                   << "2016";
    // These digits take two UTF-16 units each, so code that replaces digits one QChar at a time
    // would miss them.
    QTest::newRow("Chakma digits, outside the basic plane") << QLocale(QStringLiteral("ccp_BD"))
                                                            << "/16";
  }

  void dateTimeDigitsStayAscii() {
    QFETCH(QLocale, locale);
    QFETCH(QString, year);
    const QString text = FormatDateTime(At(2016, 5, 30, 7, 4, 22), locale);
    QVERIFY2(text.contains(year), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("22")), qPrintable(text));
    // toUcs4 joins surrogate pairs into whole code points. Seen as separate halves, Chakma digits
    // would not count as digits and the check would pass wrongly.
    for (const char32_t character : text.toUcs4()) {
      QVERIFY2(!QChar::isDigit(character) || character < 128, qPrintable(text));
    }
  }

  void applicationTitle_data() {
    QTest::addColumn<QString>("programPath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain name") << "/usr/bin/smsdesk" << "smsdesk";
    // The first letter keeps its case and the rest is lower-cased: SmsDesk gives Smsdesk, while
    // smsdesk above stays as it is.
    QTest::newRow("rest lower-cased") << "/opt/SmsDesk" << "Smsdesk";
    QTest::newRow("cut at the first dot") << "/opt/SMSDesk.bin.old" << "Smsdesk";
    // The folder has to be removed before the cut at the dot; otherwise this path would end at
    // "/home/a".
    QTest::newRow("folder with a dot") << "/home/a.b/smsdesk" << "smsdesk";
    QTest::newRow("no folder") << "SmsDesk.exe" << "Smsdesk";
  }

  void applicationTitle() {
    QFETCH(QString, programPath);
    QFETCH(QString, expected);
    QCOMPARE(ApplicationTitleFrom(programPath), expected);
  }

  void errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full stop appended") << "bad value" << "bad value.";
    QTest::newRow("empty stays empty") << "" << "";
    QTest::newRow("ends with a full stop") << "done." << "done.";
    // The hyphen and the slash are the neighbours of the full stop, code 46: the one below it gets
    // no stop, the one above does. The quote, code 39, is left alone too.
    QTest::newRow("ends with a hyphen (code 45)") << "a -" << "a -";
    QTest::newRow("ends with a slash (code 47)") << "a/" << "a/.";
    QTest::newRow("ends with a quote") << "'x'" << "'x'";
    QTest::newRow("Persian") << QString::fromUtf8("وب سرويس -> نام کاربري خالي است")
                             << QString::fromUtf8("وب سرويس -> نام کاربري خالي است.");
  }

  void errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(ErrorBoxText(message), expected);
  }

  void integerFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "15" << true << 15;
    QTest::newRow("leading space") << " 15" << true << 15;
    QTest::newRow("sign") << "-7" << true << -7;
    // A dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
    QTest::newRow("hexadecimal") << "$1F" << true << 31;
    // Space is accepted before the number but not after it. In refused rows the value 0 is only a
    // filler and is not compared.
    QTest::newRow("trailing space") << "15 " << false << 0;
    QTest::newRow("letters after digits") << "12a" << false << 0;
    // One more than the largest 32-bit signed integer, 2147483647; it is refused, not wrapped
    // round.
    QTest::newRow("out of range") << "2147483648" << false << 0;
    QTest::newRow("Persian digits") << QString::fromUtf8("۱۵") << false << 0;
  }

  void integerFromText() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, value);
    try {
      const std::int32_t read = IntegerFromText(text);
      // Reached only when nothing was thrown. Both outcomes need a check, or a text wrongly
      // accepted would go unnoticed.
      QVERIFY2(accepted, "the text should have been refused");
      QCOMPARE(read, value);
    } catch (const std::invalid_argument& error) {
      QVERIFY2(!accepted, error.what());
      // The message quotes the text exactly as typed, spaces included: "15 " gives '15 ' is not a
      // valid integer value.
      QCOMPARE(QString::fromUtf8(error.what()),
               QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
    }
  }

  void codeTables_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    const auto fromUtf8 = [](const char* text) { return QString::fromUtf8(text); };
    // The comparison goes by code point, and these texts use the Arabic yeh. Retyping them with
    // the Persian one looks much the same but fails.
    QTest::newRow("send -1") << "send" << -1 << fromUtf8("خطا در ارتباط با سرويس دهنده");
    QTest::newRow("send 0") << "send" << 0 << fromUtf8("ارسال با موفقيت انجام شد");
    QTest::newRow("send 11") << "send" << 11 << fromUtf8("پياده سازي نشده است");
    // Codes just outside a table give the empty text, not an error.
    QTest::newRow("send 12 unlisted") << "send" << 12 << "";
    QTest::newRow("send -2 unlisted") << "send" << -2 << "";
    QTest::newRow("delivery -5") << "delivery" << -5
                                 << fromUtf8("براي گرفتن گزارش تحويل حداقل يک دقيقه بعد از ارسال اقدام نماييد");
    QTest::newRow("delivery -3 keeps its double space")
        << "delivery" << -3
        << fromUtf8("به علت اينکه مهلت يک هفته اي گرفتن گزارش پايان يافته است، امکان گرفتن گزارش تحويل  وجود ندارد");
    QTest::newRow("delivery 0") << "delivery" << 0 << fromUtf8("گزارش وضعيت تحويل انجام شد");
    QTest::newRow("delivery 1 unlisted") << "delivery" << 1 << "";
    QTest::newRow("state -1") << "state" << -1 << fromUtf8("خطا در ارتباط با سرويس دهنده");
    QTest::newRow("state 10") << "state" << 10 << fromUtf8("کنسل شده توسط اپراتور");
    QTest::newRow("state -8 unlisted") << "state" << -8 << "";
    QTest::newRow("state 11 unlisted") << "state" << 11 << "";
  }

  void codeTables() {
    QFETCH(QString, table);
    QFETCH(int, code);
    QFETCH(QString, expected);
    // Any name other than "send" and "delivery" falls through to the state table, so a misspelt
    // one in a row would test the wrong function.
    const QString text = table == "send"       ? TfrmMain::GetSendResultText(code)
                         : table == "delivery" ? TfrmMain::GetDeliveryResultText(code)
                                               : TfrmMain::GetDeliveryStateText(code);
    QCOMPARE(text, expected);
  }

  void resultAreaAppending_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QString>("expected");
    QTest::newRow("into an empty area") << "" << QStringList{"a"} << "a\n";
    QTest::newRow("line after line") << "" << QStringList{"a", "b"} << "a\nb\n";
    // Append adds its own line break even if the text already ends in one: "a\n" becomes "a\n\n",
    // and "b" follows the empty line.
    QTest::newRow("text ending in a line break leaves an empty line")
        << "" << QStringList{"a\n", "b"} << "a\n\nb\n";
    QTest::newRow("the empty text adds an empty line") << "" << QStringList{"a", ""} << "a\n\n";
    // A set text may lack the final line break. Append then starts a new line first, so that "x"
    // and "a" do not run together.
    QTest::newRow("after a set text without a line break") << "x" << QStringList{"a"}
                                                           << "x\na\n";
  }

  void resultAreaAppending() {
    QFETCH(QString, before);
    QFETCH(QStringList, appended);
    QFETCH(QString, expected);
    QPlainTextEdit edit;
    ResultArea area(edit);
    area.SetText(before);
    for (const QString& text : appended) {
      area.Append(text);
    }
    QCOMPARE(edit.toPlainText(), expected);
  }

  void resultAreaSetReplacesAndClearEmpties() {
    QPlainTextEdit edit;
    ResultArea area(edit);
    area.Append(QStringLiteral("old"));
    area.SetText(QStringLiteral("one\ntwo"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("one\ntwo"));
    // toPlainText writes a line separator inside one block as a line break too, so only the block
    // count proves that the text became two real lines.
    QCOMPARE(edit.document()->blockCount(), 2);
    area.Clear();
    QCOMPARE(edit.toPlainText(), QString());
  }
};

// The result area tests create a widget, which needs the QApplication this macro sets up.
QTEST_MAIN(FormatsTest)
#include "FormatsTest.moc"
