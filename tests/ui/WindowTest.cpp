// The window offscreen: its controls and their layout, keyboard order and focus, the
// input checks of every action, the recipients list and the message length limit.
#include <QCheckBox>
#include <QDialog>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QImage>
#include <QUrl>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include "ScriptedServer.h"
#include "WindowHarness.h"

namespace {

// Drives a real main window with key presses, mouse clicks, clipboard pastes and hand-made events,
// then compares its widgets, the recorded dialogs and the requests a scripted server received. One
// server is made for the whole run, while init builds a fresh WindowHarness for each test function
// and data row and cleanup drops it, so nothing left in a window reaches the next test. The
// server's request list and the clipboard do outlive a test, so tests compare request counts
// before and after, or read the last request, and set the clipboard themselves before they paste.
// A function ending in _data fills the table that its namesake reads through QFETCH, one run per
// row.
const QString kLetter = QString::fromUtf8("س");
// Serves to tell a limit counted in characters from one counted in UTF-16 units: its size() is 2,
// so 500 of them make a string of 1000 units.
const QString kEmoji = QString::fromUtf8("😀");  // one character, two UTF-16 units

// Makes one input count as not filled in. The input is an object name, except
// "lbxToNumbers:spaces", a marker for a list that has a row but no number in it. Edits and the
// message get white space instead of an empty text, so the check tests also show that blanks count
// as nothing entered. Any other name goes to Edit(), whose result is used without a null check, so
// it must name a QLineEdit.
void Blank(WindowHarness& harness, const QString& input) {
  if (input == "lbxToNumbers") {
    harness.Recipients()->clear();
  } else if (input == "lbxToNumbers:spaces") {
    harness.Recipients()->clear();
    harness.Recipients()->addItem(QStringLiteral("   "));
  } else if (input == "memMessage") {
    harness.Memo("memMessage")->setPlainText(QStringLiteral(" \t\n "));
  } else {
    harness.Edit(qPrintable(input))->setText(QStringLiteral("  "));
  }
}

QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int row = 0; row < list->count(); ++row) {
    rows << list->item(row)->text();
  }
  return rows;
}

// The cost label as a user reads it, a line break between its lines.
QString LabelText(const QLabel* label) {
  // The label holds rich text, so a comparison with its raw text() would trip over the markup.
  // Loading it in a document turns each visual line into one separated by a line feed and drops
  // the styling. Tests about colour therefore read label->text() itself instead of this.
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

// Types text one character per key press, as a keyboard with these letters would.
void Type(QWidget* widget, const QString& text) {
  // The step is not in the loop's head, because it depends on the character: one or two UTF-16
  // units.
  for (qsizetype at = 0; at < text.size();) {
    // A character outside the basic plane is a high surrogate followed by its low one, and both
    // must travel in the same key event, or the widget would receive half a character. For kEmoji
    // length is 2, so a single event carries the pair and at moves from 0 to 2.
    const qsizetype length = text[at].isHighSurrogate() ? 2 : 1;
    // The event's text carries the character. Key_unknown keeps it from looking like a particular
    // key, and the text is passed as a QString, so letters beyond Latin-1 arrive whole.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(at, length),
                        Qt::NoModifier);
    at += length;
  }
}

}  // namespace

// Qt Test runs the private slots as tests, in the order they are declared, apart from
// initTestCase, init, cleanup and the _data functions, which it calls around them. A helper put
// among these slots would be run as a test too; that is why the helpers are free functions above.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Must run before the first init, which dereferences server_ to build the window's settings.
    // Its only scripted reply is a 500 with an empty body: the tests here look at what the window
    // checks, shows and sends, not at a successful answer.
    server_ = std::make_unique<sms::testing::ScriptedServer>(
        std::vector<std::string>{sms::testing::HttpReply(500, "")});
  }

  void init() {
    harness_ = std::make_unique<WindowHarness>(sms::testing::SettingsFor(*server_));
    // Many tests ask for QApplication::focusWidget(), which is null as long as no window of the
    // program is active. If this fails, Qt Test skips the test function instead of running it on a
    // half-ready window.
    QVERIFY(harness_->Activate());
  }

  // Runs after a failed test as well. Inside the harness the window is declared after the dialogs
  // it refers to, so it is destroyed before them.
  void cleanup() { harness_.reset(); }

  void controlsSitWhereTheFormPlacesThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // Names the data row after the control, so a failure says which one moved. The text is read as
    // UTF-8 because captions are Persian, and it stays empty for edits, memos and lists, which
    // have no caption to compare.
    const auto row = [](const char* name, const char* className, QRect geometry,
                        const char* text = "") {
      QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className)
                          << geometry << QString::fromUtf8(text);
    };
    // Positions are relative to each control's parent, not to the window. The two panels fill the
    // window, 174 + 378 = 552 pixels high, and the controls below lie in one or the other:
    // edUserName at y 22 and btnSendSMS at y 27 would overlap if both were measured from the same
    // corner.
    row("pnlInfo", "QFrame", {0, 0, 695, 174});
    row("pnlActions", "QFrame", {0, 174, 695, 378});
    row("lblUserName", "QLabel", {606, 26, 46, 13}, "نام کاربري");
    row("lblPassword", "QLabel", {606, 58, 45, 13}, "کلمه عبور");
    row("lblSenderNumber", "QLabel", {606, 92, 73, 13}, "شماره فرستنده");
    row("lblSmsId", "QLabel", {607, 135, 29, 13}, "SmsId");
    row("lblMessage", "QLabel", {413, 25, 48, 13}, "متن پيامک");
    row("lblToNumbers", "QLabel", {157, 21, 38, 13}, "گيرندگان");
    row("edUserName", "QLineEdit", {479, 22, 121, 21});
    row("edPassword", "QLineEdit", {479, 54, 121, 21});
    row("edSenderNumber", "QLineEdit", {479, 88, 121, 21});
    row("memMessage", "QPlainTextEdit", {216, 22, 193, 99});
    row("chkFlash", "QCheckBox", {312, 128, 97, 17}, "ارسال فلش باشد");
    row("lbxToNumbers", "QListWidget", {32, 20, 121, 101});
    row("edSmsId", "QLineEdit", {540, 131, 63, 21});
    row("btnAddNumber", "QToolButton", {8, 20, 23, 22}, "+");
    row("btnDeleteNumber", "QToolButton", {8, 44, 23, 22}, "-");
    row("Label1", "QLabel", {361, 11, 33, 16}, "نتيجه");
    row("btnSendSMS", "QPushButton", {425, 27, 257, 25}, "SendSMS <- ارسال پيامک");
    row("btnGetCredit", "QPushButton", {425, 59, 257, 25}, "GetCredit <- مانده اعتبار");
    row("btnGetDelivery", "QPushButton", {425, 91, 257, 25}, "GetDelivery <- گرفتن وضعيت پيامک");
    row("btnGetInboxCount", "QPushButton", {425, 123, 257, 25}, "GetInboxCount <- گرفتن تعداد پيامک هاي دريافتي");
    row("btnGetMessages", "QPushButton", {425, 155, 257, 25}, "GetMessages <- گرفتن پيامهاي ارسالي و دريافتي");
    row("memResult", "QPlainTextEdit", {8, 32, 387, 336});
    row("btnSendToList", "QPushButton", {425, 187, 257, 25}, "ارسال به فهرست…");
    row("btnHistory", "QPushButton", {556, 219, 126, 25}, "ارسال‌های پیشین…");
    row("btnOptOuts", "QPushButton", {425, 219, 126, 25}, "فهرست لغو اشتراک…");
    row("btnPhoneBook", "QPushButton", {425, 315, 257, 25}, "دفترچه تلفن…");
    row("btnInbox", "QPushButton", {556, 347, 126, 25}, "پیام‌های دریافتی…");
  }

  void controlsSitWhereTheFormPlacesThem() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    auto* control = harness_->Find<QWidget>(qPrintable(name));
    // findChild gives null for a name that is not there, and every check below dereferences the
    // pointer.
    QVERIFY2(control, "no control of that name");
    // inherits also accepts a subclass, so the window may use its own class derived from the one
    // named in the table.
    QVERIFY(control->inherits(qPrintable(className)));
    if (auto* label = qobject_cast<QLabel*>(control)) {
      // A label may widen to fit its text in the font that stands in for Tahoma.
      QCOMPARE(label->pos(), geometry.topLeft());
      QCOMPARE(label->height(), geometry.height());
      QVERIFY(label->width() >= geometry.width());
      QCOMPARE(label->text(), text);
    } else if (qobject_cast<QCheckBox*>(control)) {
      // The check box may widen to the left, its box staying on the right.
      QCOMPARE(control->geometry().topRight(), geometry.topRight());
      QCOMPARE(control->height(), geometry.height());
      // The right edge is what holds. For chkFlash, x 312 and width 97 put the last column at 408;
      // a box widened to 110 must therefore start at x 299.
      QVERIFY(control->width() >= geometry.width());
    } else {
      QCOMPARE(control->geometry(), geometry);
    }
    // A check box is a QAbstractButton too, so its caption is compared here along with those of
    // the push and tool buttons.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      QCOMPARE(button->text(), text);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      // A window that was given no account through PrefillAccount must start with empty edits.
      QCOMPARE(edit->text(), QString());
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
      QCOMPARE(memo->toPlainText(), QString());
    }
  }

  void windowIsAFixedDialogWithOnlyACloseBox() {
    TfrmMain& window = harness_->Window();
    QCOMPARE(window.size(), QSize(695, 552));
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the size
    // alone would not.
    QCOMPARE(window.minimumSize(), QSize(695, 552));
    QCOMPARE(window.maximumSize(), QSize(695, 552));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(window.windowTitle().contains(QStringLiteral("SMS")));
    QVERIFY(window.windowTitle().contains(QStringLiteral("Sample")));
  }

  void fontsAreTahomaWithAPersianFallback() {
    const QFont font = harness_->Window().font();
    // pixelSize() is -1 for a font that was set in points, so this also pins that the size is
    // given in pixels and does not follow the screen's resolution.
    QCOMPARE(font.pixelSize(), 11);
    // The order counts: Qt tries the first family and turns to the second for what the first
    // cannot provide.
    QCOMPARE(font.families(), (QStringList{"Tahoma", "DejaVu Sans"}));
    QCOMPARE(harness_->Edit("edUserName")->font().pixelSize(), 11);

    const auto plus = harness_->Find<QToolButton>("btnAddNumber")->font();
    QCOMPARE(plus.pixelSize(), 12);
    QVERIFY(plus.bold());
    const auto result = harness_->Find<QLabel>("Label1")->font();
    QCOMPARE(result.pixelSize(), 13);
    QVERIFY(result.bold());
  }

  // Tahoma at 11 px takes a 13 to 14 px line; a font for Arabic script alone nearly doubles it.
  void resultLinesAreAsHighAsTahomas_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("Persian") << QString::fromUtf8("ارسال با موفقيت انجام شد");
    QTest::newRow("Latin") << QStringLiteral("SmsId = 987");
    QTest::newRow("both") << QString::fromUtf8("شماره = 09121234567, وضعيت = رسيده به گوشي");
  }

  void resultLinesAreAsHighAsTahomas() {
    QFETCH(QString, line);
    auto* result = harness_->Memo("memResult");
    // The plain text layout adds the document's margin to the height of the last block. Writing
    // the line twice makes the measured first block one that has a successor, so its height is
    // that of the text alone.
    result->setPlainText(line + u'\n' + line);
    const QTextBlock first = result->document()->firstBlock();
    const qreal height =
        result->document()->documentLayout()->blockBoundingRect(first).height();
    // Leaves one pixel on either side of the 13 to 14 expected. A block that wrapped would be
    // about twice as high, so a new data row must be short enough to fit the width of memResult on
    // one line.
    QVERIFY2(height >= 12 && height <= 15, qPrintable(QString::number(height)));
  }

  // Each letter of a word takes its joining form: the glyphs differ from the letters alone.
  void persianLettersAreShapedAndJoined() {
    const QFont font = harness_->Memo("memResult")->font();
    // Lays the text out on a single line and collects the glyph numbers actually chosen for it. A
    // line can consist of several runs, for instance one per font, so the numbers of all runs are
    // joined.
    const auto glyphs = [&font](const QString& text) {
      QTextLayout layout(text, font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      QList<quint32> indexes;
      for (const QGlyphRun& run : layout.glyphRuns()) {
        indexes += run.glyphIndexes();
      }
      return indexes;
    };
    const QString word = QString::fromUtf8("پیامک");
    const QList<quint32> joined = glyphs(word);
    QList<quint32> alone;
    for (const QChar letter : word) {
      alone += glyphs(letter);
    }
    // Also guards the loop below, which uses an index into joined to read alone. It fails if the
    // font melts letters into a ligature, as there would then be fewer glyphs than letters.
    QCOMPARE(joined.size(), alone.size());
    // Glyph 0 is by convention the one a font draws for a character it lacks; two missing letters
    // would look equal and say nothing about joining.
    QVERIFY2(!joined.contains(0) && !alone.contains(0), "a letter has no glyph");
    // The last letter of the word stands at its final form, the others at initial/medial.
    int differing = 0;
    // Looks for each lone glyph anywhere in the word instead of at the same index, because the
    // runs of right-to-left text need not list glyphs in the order of the letters. Three of the
    // five letters have to differ, which leaves room for a font that draws two forms alike.
    for (qsizetype i = 0; i < joined.size(); ++i) {
      differing += joined.contains(alone[i]) ? 0 : 1;
    }
    QVERIFY2(differing >= 3, qPrintable(QString::number(differing)));
  }

  void focusStartsInUserNameAndTabFollowsTheFormOrder() {
    QCOMPARE(QApplication::focusWidget(), harness_->Edit("edUserName"));

    // A full circle of 19 stops, starting after edUserName and ending on it. Tab has to leave
    // memMessage and memResult instead of being taken as text. The template chooser and its save
    // button are off in a window without a journal, and Tab skips disabled controls, so they have
    // no place here.
    const QStringList order{"edPassword",     "edSenderNumber",   "memMessage",
                            "chkFlash",       "lbxToNumbers",     "edSmsId",
                            "btnSendSMS",     "btnGetCredit",     "btnGetDelivery",
                            "btnGetInboxCount", "btnGetMessages", "memResult",
                            "btnSendToList",  "btnHistory",       "btnOptOuts",
                            "btnPhoneBook",   "btnInbox",         "chkKeepPassword",
                            "edUserName"};
    for (const QString& next : order) {
      // The key goes to whichever widget has the focus by now, so each step builds on the one
      // before, and the first wrong stop ends the test.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("chkKeepPassword"));
  }

  void settingsFillTheUserNameAndSenderButNeverThePassword() {
    harness_->Window().PrefillAccount(QStringLiteral("demo"), QStringLiteral("30001234"));
    QCOMPARE(harness_->Edit("edUserName")->text(), QStringLiteral("demo"));
    QCOMPARE(harness_->Edit("edSenderNumber")->text(), QStringLiteral("30001234"));
    QCOMPARE(harness_->Edit("edPassword")->text(), QString());
    // The password is all that is left to type.
    QCOMPARE(QApplication::focusWidget(), harness_->Edit("edPassword"));

    // A setting that is not there leaves what the box holds.
    harness_->Edit("edSenderNumber")->setText(QStringLiteral("3000"));
    // Null strings stand for settings that are absent. They must not clear the boxes: "demo" from
    // the first call and the "3000" set by hand both stay.
    harness_->Window().PrefillAccount(QString(), QString());
    QCOMPARE(harness_->Edit("edUserName")->text(), QStringLiteral("demo"));
    QCOMPARE(harness_->Edit("edSenderNumber")->text(), QStringLiteral("3000"));
  }

  // The window's Persian keyboard layout writes Persian digits; the service reads ASCII
  // only, and took «۳۰۰۰۱۲۳۴» for an inactive line.
  void senderAndSmsIdTakePersianDigitsAsAscii_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("read");
    QTest::newRow("sender, Persian digits") << "edSenderNumber" << QString::fromUtf8("۳۰۰۰۱۲۳۴")
                                            << "30001234";
    QTest::newRow("sender, Arabic-Indic digits") << "edSenderNumber" << QString::fromUtf8("٣٠٠٠١٢٣٤")
                                                 << "30001234";
    QTest::newRow("SmsId, Persian digits") << "edSmsId" << QString::fromUtf8("۱۰۱۱") << "1011";
    // Digits are replaced one for one and everything else is left in place: of "1۰a۹" only the
    // second and fourth characters change, which gives "10a9".
    QTest::newRow("SmsId, mixed with ASCII and letters kept")
        << "edSmsId" << QString::fromUtf8("1۰a۹") << "10a9";
  }

  void senderAndSmsIdTakePersianDigitsAsAscii() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, read);
    QLineEdit* edit = harness_->Edit(qPrintable(box));
    edit->setFocus();
    // Typing and pasting reach an edit by different routes, so the same digits are sent through
    // both and must read the same.
    Type(edit, typed);
    QCOMPARE(edit->text(), read);

    edit->clear();
    QGuiApplication::clipboard()->setText(typed);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), read);
  }

  void persianSmsIdAsksForItsBatch() {
    harness_->FillValidInputs();
    // FillValidInputs leaves 15 in the box; without clearing it the typed digits would join it as
    // 151011.
    harness_->Edit("edSmsId")->clear();
    harness_->Edit("edSmsId")->setFocus();
    Type(harness_->Edit("edSmsId"), QString::fromUtf8("۱۰۱۱"));
    harness_->Click("btnGetDelivery");
    QCOMPARE(harness_->dialogs.errors, QStringList());
    // Keeps back() from being called on an empty list. Click has waited for the call to end, so
    // its request is expected to be there by now.
    QVERIFY(!server_->Requests().empty());
    // The angle brackets make the number the whole content of its element: a bare 1011 would also
    // be found inside 151011.
    QVERIFY(QString::fromStdString(server_->Requests().back()).contains(QStringLiteral(">1011<")));
  }

  void enterPressesNoButtonFromAnEdit() {
    // In a QDialog a push button is autoDefault unless told otherwise, and Enter in a line edit
    // then presses one. A button added to the window later needs it switched off as well, since
    // this goes through all of them.
    for (auto* button : harness_->Window().findChildren<QPushButton*>()) {
      QVERIFY(!button->autoDefault());
      QVERIFY(!button->isDefault());
    }
    QTest::keyClick(harness_->Edit("edUserName"), Qt::Key_Return);
    QTest::keyClick(harness_->Edit("edUserName"), Qt::Key_Escape);
    // The boxes are blank here, so an action that had been pressed would have shown a message. An
    // empty list means that neither key started one.
    QCOMPARE(harness_->dialogs.messages, QStringList());
  }

  void enterPressesAFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    for (const char* button : {"btnSendSMS", "btnGetCredit", "btnGetDelivery",
                               "btnGetInboxCount", "btnGetMessages"}) {
      QTest::addRow("%s: Return", button)
          << QString::fromLatin1(button) << int(Qt::Key_Return) << Qt::KeyboardModifiers();
      // The Enter key of the keypad arrives as Key_Enter with the keypad modifier, a different key
      // code from Key_Return, so handling one does not cover the other.
      QTest::addRow("%s: keypad Enter", button)
          << QString::fromLatin1(button) << int(Qt::Key_Enter)
          << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }
  }

  // With the user name blank, every action stops at its first check: proof that it ran.
  void enterPressesAFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    auto* pressed = harness_->Find<QPushButton>(qPrintable(button));
    // Works against enterPressesNoButtonFromAnEdit: autoDefault, Qt's usual way for Enter to press
    // a button, must stay off, and yet Enter has to press the button that has the focus.
    pressed->setFocus();
    QTest::keyClick(pressed, Qt::Key(key), modifiers);
    // Compares the whole list, so a key handled twice, which would run the action and show the
    // message twice, fails as well.
    QCOMPARE(harness_->dialogs.messages, QStringList{QString::fromUtf8("نام کاربري را وارد نماييد")});
  }

  void enterInTheMessageMakesANewLine() {
    auto* message = harness_->Memo("memMessage");
    message->setFocus();
    QTest::keyClicks(message, QStringLiteral("a"));
    QTest::keyClick(message, Qt::Key_Return);
    QTest::keyClick(message, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(message, QStringLiteral("b"));
    QCOMPARE(message->toPlainText(), QStringLiteral("a\n\nb"));
    QCOMPARE(harness_->dialogs.messages, QStringList());
  }

  void toolButtonsNeverTakeTheFocus() {
    // An unset answer would mean a cancelled box; with this one the "+" press goes through to
    // adding a row before the focus is looked at.
    harness_->dialogs.inputAnswer = QStringLiteral("0912");
    harness_->Click("btnAddNumber");
    harness_->Click("btnDeleteNumber");
    QCOMPARE(QApplication::focusWidget(), harness_->Edit("edUserName"));
    QCOMPARE(harness_->Find<QToolButton>("btnAddNumber")->focusPolicy(), Qt::NoFocus);
    QCOMPARE(harness_->Find<QToolButton>("btnDeleteNumber")->focusPolicy(), Qt::NoFocus);
  }

  void editsHaveTheirReadingDirectionAndRoles() {
    QCOMPARE(harness_->Edit("edPassword")->echoMode(), QLineEdit::Password);

    auto* message = harness_->Memo("memMessage");
    QCOMPARE(message->layoutDirection(), Qt::RightToLeft);
    // The widget's direction and the base direction of its text are separate settings. The latter
    // is kept in the document's default text option, together with the alignment, so each is
    // checked on its own.
    QCOMPARE(message->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    QVERIFY(message->document()->defaultTextOption().alignment().testFlag(Qt::AlignRight));
    QCOMPARE(message->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    auto* flash = harness_->Find<QCheckBox>("chkFlash");
    QCOMPARE(flash->layoutDirection(), Qt::RightToLeft);
    QVERIFY(!flash->isChecked());

    auto* result = harness_->Memo("memResult");
    QVERIFY(result->isReadOnly());
    QVERIFY(result->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(result->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QCOMPARE(result->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(result->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(result->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(result->palette().color(QPalette::Base), QColor(0xD7, 0xE4, 0xF2));
  }

  void recipientsListHasThirteenPixelRowsAndExtendedSelection() {
    auto* list = harness_->Recipients();
    // The height is read from a real row: visualItemRect has nothing to measure in an empty list.
    list->addItem(QStringLiteral("0912"));
    list->addItem(QStringLiteral("0935"));
    QCOMPARE(list->visualItemRect(list->item(0)).height(), 13);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!list->isSortingEnabled());
  }

  // Each row blanks some inputs of an action whose other inputs are valid.
  void inputChecksFocusThenTell_data() {
    // blanked holds names for Blank(), focused is the object name of the widget that must have the
    // focus at the moment the message box opens, and message is the whole text of that box.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("blanked");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("message");

    const QString userName = QString::fromUtf8("نام کاربري را وارد نماييد");
    const QString password = QString::fromUtf8("کلمه عبور را وارد نماييد");
    const QString sender = QString::fromUtf8("شماره فرستنده را وارد نماييد");
    const QString text = QString::fromUtf8("متن پيامک را وارد نماييد");
    const QString recipients = QString::fromUtf8("گيرندگان را وارد نماييد");
    const QString smsId = QString::fromUtf8("را وارد نماييد SmsId");

    for (const char* button : {"btnGetCredit", "btnGetInboxCount", "btnSendSMS",
                               "btnGetDelivery", "btnGetMessages"}) {
      const QString b = QString::fromLatin1(button);
      QTest::addRow("%s: user name", button) << b << QStringList{"edUserName"} << "edUserName"
                                             << userName;
      QTest::addRow("%s: password of spaces", button)
          << b << QStringList{"edPassword"} << "edPassword" << password;
      // With every input blank the first check decides, so these rows pin that each action asks
      // for the user name before anything else.
      QTest::addRow("%s: everything blank", button)
          << b
          << QStringList{"edUserName", "edPassword", "edSenderNumber", "memMessage",
                         "lbxToNumbers", "edSmsId"}
          << "edUserName" << userName;
    }
    for (const char* button : {"btnSendSMS", "btnGetMessages"}) {
      QTest::addRow("%s: sender number", button)
          << QString::fromLatin1(button) << QStringList{"edSenderNumber"} << "edSenderNumber"
          << sender;
    }
    // Rows that blank two inputs pin the order of the checks: only the earlier one may be told.
    // Here that is the sender before the text, and below it is the text before the recipients and
    // the password before the SmsId.
    QTest::newRow("btnSendSMS: sender checked before the text")
        << "btnSendSMS" << QStringList{"edSenderNumber", "memMessage"} << "edSenderNumber"
        << sender;
    QTest::newRow("btnSendSMS: message text") << "btnSendSMS" << QStringList{"memMessage"}
                                              << "memMessage" << text;
    QTest::newRow("btnSendSMS: text checked before the recipients")
        << "btnSendSMS" << QStringList{"memMessage", "lbxToNumbers"} << "memMessage" << text;
    QTest::newRow("btnSendSMS: no recipients") << "btnSendSMS" << QStringList{"lbxToNumbers"}
                                               << "lbxToNumbers" << recipients;
    QTest::newRow("btnSendSMS: a single row of spaces")
        << "btnSendSMS" << QStringList{"lbxToNumbers:spaces"} << "lbxToNumbers" << recipients;
    QTest::newRow("btnGetDelivery: SmsId") << "btnGetDelivery" << QStringList{"edSmsId"}
                                           << "edSmsId" << smsId;
    QTest::newRow("btnGetDelivery: password checked before SmsId")
        << "btnGetDelivery" << QStringList{"edPassword", "edSmsId"} << "edPassword" << password;
  }

  void inputChecksFocusThenTell() {
    QFETCH(QString, button);
    QFETCH(QStringList, blanked);
    QFETCH(QString, focused);
    QFETCH(QString, message);

    // Starts from inputs that pass, then spoils just those listed, so the message can only come
    // from them.
    harness_->FillValidInputs();
    for (const QString& input : blanked) {
      Blank(*harness_, input);
    }
    // Gives the result box a known content; a refused action has to leave the previous result
    // standing.
    harness_->Memo("memResult")->setPlainText(QStringLiteral("earlier result"));
    // The server lives for the whole run and may hold requests of earlier tests, so the count is
    // compared with itself instead of with zero.
    const auto requestsBefore = server_->Requests().size();

    harness_->Click(qPrintable(button));

    QCOMPARE(harness_->dialogs.messages, QStringList{message});
    // Recorded inside ShowMessage, so it shows the focus as the box opened and not after it
    // closed. It is a QPointer and may be null, hence this check before it is used.
    QVERIFY(harness_->dialogs.focusAtMessage);
    QCOMPARE(harness_->dialogs.focusAtMessage->objectName(), focused);
    // The content must be selected, so that typing replaces it. Blank() put two spaces in the
    // edit, which makes this a real comparison: with an empty text both sides would be equal
    // without any selection. For the message and the list the cast gives null and the check does
    // not apply.
    if (auto* edit = qobject_cast<QLineEdit*>(harness_->dialogs.focusAtMessage.data())) {
      QCOMPARE(edit->selectedText(), edit->text());
    }
    QCOMPARE(harness_->Result(), QStringLiteral("earlier result"));
    QCOMPARE(server_->Requests().size(), requestsBefore);
    QCOMPARE(harness_->dialogs.errors, QStringList());
  }

  void addNumberKeepsTheTextAsTyped_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("spaces kept") << std::optional<QString>("  0912  ") << QStringList{"0912", "  0912  "};
    QTest::newRow("only spaces added too") << std::optional<QString>("   ") << QStringList{"0912", "   "};
    // The "+" button keeps a number the list already holds, unlike a paste, which leaves it out.
    QTest::newRow("duplicate added") << std::optional<QString>("0912") << QStringList{"0912", "0912"};
    // With no answer set, the recording dialog returns the start text, which is checked below to
    // be empty. Cancel and an emptied box thus reach the window alike, as a text without
    // characters, and neither may add a row.
    QTest::newRow("cancel adds nothing") << std::optional<QString>() << QStringList{"0912"};
    QTest::newRow("empty text adds nothing") << std::optional<QString>("") << QStringList{"0912"};
  }

  void addNumberKeepsTheTextAsTyped() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(QStringList, rows);

    harness_->Recipients()->addItem(QStringLiteral("0912"));
    harness_->dialogs.inputAnswer = answer;
    harness_->Click("btnAddNumber");

    QCOMPARE(harness_->dialogs.inputBoxes.size(), 1);
    const auto& box = harness_->dialogs.inputBoxes.front();
    QCOMPARE(box.caption, QString::fromUtf8("شماره را وارد نماييد"));
    QCOMPARE(box.prompt, QString::fromUtf8("شماره گيرنده"));
    QCOMPARE(box.startText, QString());
    QStringList shown;
    for (int row = 0; row < harness_->Recipients()->count(); ++row) {
      shown << harness_->Recipients()->item(row)->text();
    }
    QCOMPARE(shown, rows);
  }

  void deleteNumberRemovesTheSelectedRowOnly_data() {
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("middle row") << 1 << QStringList{"a", "c"};
    QTest::newRow("last row") << 2 << QStringList{"a", "b"};
    QTest::newRow("no selection changes nothing") << -1 << QStringList{"a", "b", "c"};
  }

  void deleteNumberRemovesTheSelectedRowOnly() {
    QFETCH(int, selectedRow);
    QFETCH(QStringList, rows);

    auto* list = harness_->Recipients();
    list->addItems({"a", "b", "c"});
    // The value -1 from the table means that nothing is selected; item(-1) would be null.
    if (selectedRow >= 0) {
      list->item(selectedRow)->setSelected(true);
    }
    harness_->Click("btnDeleteNumber");

    QStringList shown;
    for (int row = 0; row < list->count(); ++row) {
      shown << list->item(row)->text();
    }
    QCOMPARE(shown, rows);
  }

  // Qt moves the selection to the next row after a delete; a second "-" must not take it.
  void deleteLeavesNoRowSelected_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("the - button") << false;
    QTest::newRow("the Delete key") << true;
  }

  void deleteLeavesNoRowSelected() {
    QFETCH(bool, byKey);
    auto* list = harness_->Recipients();
    list->addItems({"a", "b", "c"});
    list->setFocus();
    // In this selection mode, making a row current selects it too, so the first press has "a" to
    // remove.
    list->setCurrentRow(0);
    for (int press = 0; press < 2; ++press) {
      if (byKey) {
        QTest::keyClick(list, Qt::Key_Delete);
      } else {
        harness_->Click("btnDeleteNumber");
      }
    }
    // The first press removes "a" and the second finds nothing selected. Had the selection moved
    // on to "b", the second press would have left only "c".
    QCOMPARE(Rows(list), (QStringList{"b", "c"}));
    QCOMPARE(list->selectedItems().size(), 0);
    QCOMPARE(list->currentRow(), -1);
  }

  void pastedNumbersBecomeOneCheckedRowEach() {
    auto* list = harness_->Recipients();
    list->addItem(QStringLiteral("09121234567"));
    list->setFocus();
    // Five pieces, split at commas, semicolons, line ends, tabs and spaces. The first becomes
    // 09121234567, which the list already holds, and the last becomes 09351234567, just added by
    // the second piece; both are left out. The short 0912 and "abc" stay as rows, to be marked
    // wrong.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(
        "+989121234567, ۰۹۳۵۱۲۳۴۵۶۷;0912\r\n\tabc  00989351234567"));

    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(Rows(list), (QStringList{"09121234567", "09351234567", "0912", "abc"}));
    for (int row : {0, 1}) {
      QCOMPARE(list->item(row)->toolTip(), QString());
      // A row without trouble has no foreground of its own, so it follows the list's palette. Only
      // the wrong rows below carry a colour.
      QVERIFY(!list->item(row)->data(Qt::ForegroundRole).isValid());
    }
    QCOMPARE(list->item(2)->toolTip(),
             QString::fromUtf8("این شماره کمتر از 11 رقم دارد؛ شماره همراه 11 رقمی است"));
    QCOMPARE(list->item(3)->toolTip(), QString::fromUtf8("این شماره نویسه‌ای جز رقم دارد"));
    for (int row : {2, 3}) {
      QVERIFY(list->item(row)->data(Qt::ForegroundRole).isValid());
    }
  }

  void rowsAddedByPlusAreCheckedButKeptAsTyped() {
    // The space in front is kept, and it is the one character that is not a digit, so a row that
    // looks right at a glance is still marked.
    harness_->dialogs.inputAnswer = QStringLiteral(" 09121234567");
    harness_->Click("btnAddNumber");
    auto* list = harness_->Recipients();
    QCOMPARE(Rows(list), QStringList{" 09121234567"});
    QCOMPARE(list->item(0)->toolTip(), QString::fromUtf8("این شماره نویسه‌ای جز رقم دارد"));
  }

  // The window's own keyboard layout types Persian digits, which the service cannot read;
  // anything else typed stays as it is, to be seen red.
  void plusTakesPersianDigitsAsAsciiAndNothingElse_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("wrong");
    QTest::newRow("Persian digits") << QString::fromUtf8("۰۹۱۲۱۲۳۴۵۶۷") << "09121234567" << false;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٠٩١٢١٢٣٤٥٦٧") << "09121234567" << false;
    // Only the two Persian digits change: «+۹۸» becomes "+98", while the plus sign and the spaces
    // stay and make the row wrong. Turning such a row into 0912… is left to the context menu's
    // mending action.
    QTest::newRow("spaced with +98, kept") << QString::fromUtf8("+۹۸ 912 765 4321") << "+98 912 765 4321"
                                           << true;
    QTest::newRow("+98 kept") << "+989127654321" << "+989127654321" << true;
  }

  void plusTakesPersianDigitsAsAsciiAndNothingElse() {
    QFETCH(QString, typed);
    QFETCH(QString, row);
    QFETCH(bool, wrong);
    harness_->dialogs.inputAnswer = typed;
    harness_->Click("btnAddNumber");
    auto* list = harness_->Recipients();
    QCOMPARE(Rows(list), QStringList{row});
    QCOMPARE(list->item(0)->toolTip().isEmpty(), !wrong);
  }

  // "+98 912 765 4321" in a right-to-left row read "4321 765 912 98+", another number.
  void rowsReadLeftToRightWhateverTheWindowsDirection() {
    auto* list = harness_->Recipients();
    list->addItems({"+98 912 765 4321", "0912-123 4567"});
    // A selected row, a current row or the focus would be drawn into the pictures. With all three
    // taken away, only the text of the rows is left to compare.
    list->clearSelection();
    list->setCurrentRow(-1);
    harness_->Edit("edUserName")->setFocus();
    const auto drawn = [list](Qt::LayoutDirection direction) {
      list->setLayoutDirection(direction);
      // Lets the layout and events that follow the change of direction take place before the
      // picture is taken.
      QCoreApplication::processEvents();
      return list->viewport()->grab().toImage();
    };
    const QImage leftToRight = drawn(Qt::LeftToRight);
    const QImage rightToLeft = drawn(Qt::RightToLeft);
    QCOMPARE(rightToLeft.size(), leftToRight.size());
    // Pixel for pixel, so both the order of the groups within a row and the side at which it
    // starts have to stay the same.
    QVERIFY(rightToLeft == leftToRight);
    list->setLayoutDirection(Qt::LeftToRight);
  }

  void contextMenuMendsRowsThatReadAsMobileNumbers() {
    auto* list = harness_->Recipients();
    list->addItems({"+98 912 765 4321", "0098-935-123-4567", "09121234567", " 09121234567", "abc", "0912"});
    // Opens the context menu, triggers the mending action if it is enabled, and returns whether it
    // was. The second call below relies on that result, since an action that stays enabled with
    // nothing to mend would only be seen there.
    const auto mend = [list] {
      bool enabled = false;
      // The menu is expected to run its own event loop inside sendEvent below, which returns only
      // once the menu closes. The timer is therefore set first: it fires within that loop, when
      // the menu is the active popup.
      QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // In a lambda this returns from the lambda only, and the test goes on. Here enabled then
        // stays false, and the caller's check of the result fails as well.
        QVERIFY(menu);
        for (QAction* item : menu->actions()) {
          if (item->text() == QString::fromUtf8("اصلاح شماره‌ها")) {
            enabled = item->isEnabled();
            if (enabled) item->trigger();
          }
        }
        menu->close();
      });
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(list->viewport(), &event);
      return enabled;
    };
    QVERIFY(mend());
    // The spaced row became a number the list held: it went, as a paste would leave it out.
    QCOMPARE(Rows(list), (QStringList{"09127654321", "09351234567", "09121234567", "abc", "0912"}));
    QVERIFY(list->item(0)->toolTip().isEmpty());
    QVERIFY(!list->item(3)->toolTip().isEmpty());
    QVERIFY(!mend());  // nothing left that reads as a mobile number
    QCOMPARE(Rows(list), (QStringList{"09127654321", "09351234567", "09121234567", "abc", "0912"}));
  }

  void historyAndOptOutsWithoutAJournalSayWhy() {
    for (const char* button : {"btnHistory", "btnOptOuts"}) {
      harness_->Click(button);
    }
    const QString why = QString::fromUtf8("این فهرست در دفتر ارسال نگه داشته می‌شود و دفتر ارسال به کار نیامد");
    QCOMPARE(harness_->dialogs.messages, (QStringList{why, why}));
    // A list window opened in spite of the missing journal would be found here as a child of the
    // main window.
    QVERIFY(harness_->Window().findChildren<QDialog*>().isEmpty());
  }

  void contextMenuPastesAndDeletes() {
    auto* list = harness_->Recipients();
    list->addItem(QStringLiteral("09121234567"));
    QGuiApplication::clipboard()->setText(QStringLiteral("09351234567"));
    QStringList actions;
    // Has to be queued before the event is sent, since the open menu holds up the lines after it.
    // Capturing actions by reference is sound because the menu closes before the function goes on.
    QTimer::singleShot(0, [&actions] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      for (QAction* action : menu->actions()) {
        actions << action->text();
      }
      // The first entry is the paste; its effect shows in the rows compared at the end, after the
      // menu has closed.
      menu->actions().front()->trigger();
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->viewport(), &event);
    QCOMPARE(actions, (QStringList{QString::fromUtf8("چسباندن"), QString::fromUtf8("حذف"),
                                   QString::fromUtf8("پاک کردن همه"),
                                   QString::fromUtf8("حذف شماره‌های نادرست"),
                                   QString::fromUtf8("اصلاح شماره‌ها")}));
    QCOMPARE(Rows(list), (QStringList{"09121234567", "09351234567"}));
  }

  // Each row clicks rows of a b c d e with a modifier (-1: Ctrl+A), then presses Delete.
  void deleteKeyRemovesEverySelectedRow_data() {
    QTest::addColumn<QList<int>>("clicked");
    QTest::addColumn<Qt::KeyboardModifier>("modifier");
    QTest::addColumn<QStringList>("left");
    // Ctrl adds single rows: a, c and e go. With Shift the second click selects from the anchor,
    // so clicks on 1 and 3 take b, c and d. Without a modifier the second click replaces the
    // first, and only d goes.
    QTest::newRow("Ctrl+click") << QList<int>{0, 2, 4} << Qt::ControlModifier
                                << QStringList{"b", "d"};
    QTest::newRow("Shift+click") << QList<int>{1, 3} << Qt::ShiftModifier
                                 << QStringList{"a", "e"};
    QTest::newRow("Ctrl+A") << QList<int>{-1} << Qt::NoModifier << QStringList{};
    QTest::newRow("a click alone") << QList<int>{1, 3} << Qt::NoModifier
                                   << QStringList{"a", "b", "c", "e"};
  }

  void deleteKeyRemovesEverySelectedRow() {
    QFETCH(QList<int>, clicked);
    QFETCH(Qt::KeyboardModifier, modifier);
    QFETCH(QStringList, left);
    auto* list = harness_->Recipients();
    list->addItems({"a", "b", "c", "d", "e"});
    list->setFocus();
    for (qsizetype at = 0; at < clicked.size(); ++at) {
      if (clicked[at] < 0) {
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        continue;
      }
      // The first click sets the anchor; the modifier holds from the second on.
      const QPoint where = list->visualItemRect(list->item(clicked[at])).center();
      // Mouse events for rows go to the viewport, whose coordinates visualItemRect uses, and not
      // to the list widget around it.
      QTest::mouseClick(list->viewport(), Qt::LeftButton,
                        at == 0 ? Qt::KeyboardModifiers() : Qt::KeyboardModifiers(modifier), where);
    }
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(Rows(list), left);
    QCOMPARE(list->selectedItems().size(), 0);
  }

  void minusRemovesOneSelectedRowAPress() {
    auto* list = harness_->Recipients();
    list->addItems({"a", "b", "c", "d"});
    list->item(1)->setSelected(true);
    list->item(3)->setSelected(true);
    harness_->Click("btnDeleteNumber");
    // Of the selected rows b and d only the upper one goes, where the Delete key would take both.
    // The selection is then dropped, so another press does not go on to d.
    QCOMPARE(Rows(list), (QStringList{"a", "c", "d"}));
    QCOMPARE(list->selectedItems().size(), 0);
  }

  void contextMenuClearsOrRemovesWrongRows_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("clear all") << QString::fromUtf8("پاک کردن همه") << QStringList{};
    QTest::newRow("remove wrong numbers") << QString::fromUtf8("حذف شماره‌های نادرست")
                                          << QStringList{"09121234567", "09351234567"};
  }

  void contextMenuClearsOrRemovesWrongRows() {
    QFETCH(QString, action);
    QFETCH(QStringList, left);
    auto* list = harness_->Recipients();
    // Three of the five are wrong: 0912 is too short, "abc" has no digits, and the last starts
    // with a space.
    list->addItems({"0912", "09121234567", "abc", "09351234567", " 09121234568"});
    bool enabled = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu);
      for (QAction* item : menu->actions()) {
        if (item->text() == action) {
          // Read before the trigger, because emptying or cleaning the list may change whether the
          // action is enabled.
          enabled = item->isEnabled();
          item->trigger();
        }
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->viewport(), &event);
    QVERIFY(enabled);
    QCOMPARE(Rows(list), left);
  }

  void insertOnTheListOpensThePlusDialog() {
    auto* list = harness_->Recipients();
    list->setFocus();
    harness_->dialogs.inputAnswer = QStringLiteral("0912");
    QTest::keyClick(list, Qt::Key_Insert);
    QCOMPARE(harness_->dialogs.inputBoxes.size(), 1);
    QCOMPARE(harness_->dialogs.inputBoxes.front().caption, QString::fromUtf8("شماره را وارد نماييد"));
    QCOMPARE(Rows(list), QStringList{"0912"});

    // Shift+Insert stays the paste it is on this desktop.
    QGuiApplication::clipboard()->setText(QStringLiteral("09351234567"));
    QTest::keyClick(list, Qt::Key_Insert, Qt::ShiftModifier);
    // Still one: the count from the plain Insert must not grow, or Shift+Insert would have opened
    // the box in addition to pasting.
    QCOMPARE(harness_->dialogs.inputBoxes.size(), 1);
    QCOMPARE(Rows(list), (QStringList{"0912", "09351234567"}));
  }

  // The empty list has no row to draw the focus on; the user must still see it there.
  void emptyRecipientsListShowsItsFocus() {
    auto* list = harness_->Recipients();
    harness_->Edit("edSmsId")->setFocus();
    const QImage unfocused = list->grab().toImage();
    // The focus is given to the check box first, so that the list gets it by a Tab press. Many
    // styles draw a focus frame only when the keyboard moved the focus. It relies on the list
    // coming right after chkFlash in the tab order.
    harness_->Find<QCheckBox>("chkFlash")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list);
    QVERIFY(list->grab().toImage() != unfocused);
  }

  void droppedTextFileAddsItsNumbers() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("numbers.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The literal is split in two because a hex escape takes as many hex digits as follow it:
    // joined, \xBF would swallow the number's digits. The mark must not end up in the first row,
    // where it would count as a character that is no digit.
    file.write("\xEF\xBB\xBF"  // a byte order mark
               "09121234567\n09351234567\n09121234567\n");
    // Writes out what QFile still buffers; the window reads the file by its name during the drop.
    file.close();

    // Both events only point at this object and do not own it, so it has to outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file.fileName())});
    auto* list = harness_->Recipients();
    const QPoint at = list->viewport()->rect().center();
    // The drag is announced first, as a real one would be, and must be accepted before the drop is
    // sent. Both go to the viewport, where an item view receives its drags. The third line of the
    // file repeats the first, so two rows are expected.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);

    QCOMPARE(Rows(list), (QStringList{"09121234567", "09351234567"}));
  }

  void costLabelFollowsEveryEdit() {
    auto* label = harness_->Find<QLabel>("lblMessageCost");
    QVERIFY(label);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    // bottom() is the last row the label covers, so this keeps it within the upper 174 rows, 0 to
    // 173, which is the height of pnlInfo.
    QVERIFY(label->geometry().bottom() < 174);
    QCOMPARE(LabelText(label), QString::fromUtf8("0 نویسه · لاتین · 0 پیامک × 0 گیرنده = 0 پیامک"));

    // These letters need the Unicode encoding, where a single SMS holds 70 characters and a part
    // of a longer one 67. So 71 is the smallest length that takes two parts, and 2 × 12 recipients
    // make 24.
    harness_->Memo("memMessage")->setPlainText(QString(71, QChar(0x0633)));
    for (int row = 0; row < 12; ++row) {
      // Nine fixed digits and the row padded to two give 11-digit numbers from 09121234500 to
      // 09121234511, all different and none of them marked wrong.
      harness_->Recipients()->addItem(QStringLiteral("091212345%1").arg(row, 2, 10, QChar(u'0')));
    }
    QCOMPARE(LabelText(label), QString::fromUtf8("71 نویسه · یونیکد · 2 پیامک × 12 گیرنده = 24 پیامک"));

    // A wrong number still counts as a recipient in the first line, 13 instead of 12, and is
    // reported in a second line besides.
    harness_->Recipients()->addItem(QStringLiteral("0912"));
    harness_->Memo("memMessage")->setPlainText(QStringLiteral("salam"));
    QCOMPARE(LabelText(label), QString::fromUtf8("5 نویسه · لاتین · 1 پیامک × 13 گیرنده = 13 پیامک\n"
                                                 "1 شماره نادرست"));
    // Deleting an item takes it out of its list. The label must follow this route too, although no
    // button or key of the window was involved.
    delete harness_->Recipients()->item(12);
    QCOMPARE(LabelText(label), QString::fromUtf8("5 نویسه · لاتین · 1 پیامک × 12 گیرنده = 12 پیامک"));
  }

  void costLabelWarnsOverTheBatchLimit_data() {
    QTest::addColumn<int>("recipients");
    QTest::addColumn<QString>("text");
    QTest::newRow("100: one batch") << 100 << QString::fromUtf8("5 نویسه · لاتین · 1 پیامک × 100 گیرنده = 100 پیامک");
    QTest::newRow("101: too many for one")
        << 101 << QString::fromUtf8("5 نویسه · لاتین · 1 پیامک × 101 گیرنده = 101 پیامک\n"
                                    "بیش از 100 گیرنده؛ با «ارسال به فهرست…» بفرستید");
  }

  void costLabelWarnsOverTheBatchLimit() {
    QFETCH(int, recipients);
    QFETCH(QString, text);
    harness_->Memo("memMessage")->setPlainText(QStringLiteral("salam"));
    QStringList numbers;
    for (int row = 0; row < recipients; ++row) {
      // Padding to three digits keeps each number at 11 digits, from 09121234000 up, so no warning
      // about wrong numbers mixes with the one about the limit.
      numbers << QStringLiteral("09121234%1").arg(row, 3, 10, QChar(u'0'));
    }
    harness_->Recipients()->addItems(numbers);
    auto* label = harness_->Find<QLabel>("lblMessageCost");
    QCOMPARE(LabelText(label), text);
    // Read from the raw rich text, since the colour is lost in LabelText.
    QCOMPARE(label->text().contains(QStringLiteral("color:")), recipients > 100);
  }

  // Three warnings take more than the label's one line: the cut paste gives way, in the
  // label only.
  void costLabelKeepsTheWeightierWarningsWhenTheyCannotAllShow() {
    QStringList numbers;
    // These numbers have 5 to 7 digits, so all 101 are wrong and their count is also one over the
    // limit. Together with the paste of 501 characters that gives three warnings at once.
    for (int row = 0; row < 101; ++row) numbers << QStringLiteral("0912%1").arg(row);
    harness_->Recipients()->addItems(numbers);
    auto* message = harness_->Memo("memMessage");
    message->setFocus();
    QGuiApplication::clipboard()->setText(QString(501, u'a'));
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);

    auto* label = harness_->Find<QLabel>("lblMessageCost");
    const QString wrong = QString::fromUtf8("101 شماره نادرست");
    const QString over = QString::fromUtf8("بیش از 100 گیرنده؛ با «ارسال به فهرست…» بفرستید");
    const QString cut = QString::fromUtf8("متن چسبانده‌شده بیش از 500 نویسه بود و کوتاه شد");
    // Everything after the first line break, that is, without the cost line. The tooltip below
    // still has to hold all three warnings, one to a line.
    QCOMPARE(LabelText(label).section(u'\n', 1), wrong + QString::fromUtf8(" · ") + over);
    QCOMPARE(label->toolTip(), (QStringList{wrong, over, cut}.join(u'\n')));
  }

  void costLabelWarnsOfACutPasteUntilTheNextEdit() {
    auto* message = harness_->Memo("memMessage");
    message->setFocus();
    QGuiApplication::clipboard()->setText(QString(501, u'a'));
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    auto* label = harness_->Find<QLabel>("lblMessageCost");
    // The paste of 501 is cut to 500. In the Latin encoding a part of a long SMS holds 153
    // characters, so three parts carry 459 and a fourth is needed. At 499 the cost is the same,
    // and only the warning goes.
    QCOMPARE(LabelText(label), QString::fromUtf8("500 نویسه · لاتین · 4 پیامک × 0 گیرنده = 0 پیامک\n"
                                                 "متن چسبانده‌شده بیش از 500 نویسه بود و کوتاه شد"));
    QVERIFY(label->text().contains(QStringLiteral("color:")));
    QTest::keyClick(message, Qt::Key_Backspace);
    QCOMPARE(LabelText(label), QString::fromUtf8("499 نویسه · لاتین · 4 پیامک × 0 گیرنده = 0 پیامک"));
  }

  void costLabelIsNotInTheTabOrder() {
    QSet<QWidget*> visited;
    // One press more than the 19 stops of the full circle, so every control that Tab reaches in
    // this window is visited.
    for (int press = 0; press < 20; ++press) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited.insert(QApplication::focusWidget());
    }
    QVERIFY(!visited.contains(harness_->Find<QLabel>("lblMessageCost")));
  }

  void messageTakesAtMost500TypedCharacters_data() {
    QTest::addColumn<QString>("character");
    QTest::newRow("Latin") << "a";
    QTest::newRow("Persian") << kLetter;
    QTest::newRow("outside the basic plane") << kEmoji;
  }

  void messageTakesAtMost500TypedCharacters() {
    QFETCH(QString, character);
    auto* message = harness_->Memo("memMessage");
    message->setFocus();
    Type(message, character.repeated(499));
    QCOMPARE(message->toPlainText(), character.repeated(499));

    // One more fits and the second is dropped. For the emoji, 499 of them are already 998 UTF-16
    // units, so a limit on size() would have stopped the typing far earlier.
    Type(message, character.repeated(2));
    QCOMPARE(message->toPlainText(), character.repeated(500));
    // A line break counts as a character: refused when the message is full, accepted as the 500th
    // once Backspace has made room. For the emoji, Backspace must remove the whole pair.
    QTest::keyClick(message, Qt::Key_Return);
    QCOMPARE(message->toPlainText(), character.repeated(500));

    QTest::keyClick(message, Qt::Key_Backspace);
    QTest::keyClick(message, Qt::Key_Return);
    QCOMPARE(message->toPlainText(), character.repeated(499) + u'\n');
    Type(message, character);
    QCOMPARE(message->toPlainText(), character.repeated(499) + u'\n');
  }

  void pasteIsCutToFit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("fits whole") << "ab" << "cd" << "abcd";
    QTest::newRow("cut at the limit") << QString(490, u'a') << kLetter.repeated(20)
                                      << QString(490, u'a') + kLetter.repeated(10);
    QTest::newRow("full edit takes nothing") << QString(500, u'a') << "x" << QString(500, u'a');
    // There is room for two more characters, which are four UTF-16 units here, so the result is
    // 500 characters but 502 units long.
    QTest::newRow("surrogate pairs count once") << QString(498, u'a') << kEmoji.repeated(3)
                                                << QString(498, u'a') + kEmoji.repeated(2);
    // Counted in units there would be room for one, and the cut would fall in the middle of the
    // first pair. Counted in characters the whole emoji fits.
    QTest::newRow("a pair is never split") << QString(499, u'a') << kEmoji + kEmoji
                                           << QString(499, u'a') + kEmoji;
  }

  void pasteIsCutToFit() {
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    auto* message = harness_->Memo("memMessage");
    message->setPlainText(before);
    message->setFocus();
    // Setting the text leaves the cursor at the start, where the paste would go in front of the
    // existing characters.
    message->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(pasted);

    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(message->toPlainText(), after);
  }

  void pasteReplacingASelectionCountsWhatItReplaces() {
    auto* message = harness_->Memo("memMessage");
    message->setPlainText(QString(500, u'a'));
    message->setFocus();
    message->selectAll();
    // The message is full, yet the selection covers all of it, so the room is the full 500 and not
    // 0. A limit that ignored the selection would take nothing, or too little, of the 600.
    QGuiApplication::clipboard()->setText(kLetter.repeated(600));
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(message->toPlainText(), kLetter.repeated(500));
  }

  void inputMethodTextIsCutToFit() {
    auto* message = harness_->Memo("memMessage");
    message->setPlainText(QString(499, u'a'));
    message->setFocus();
    message->moveCursor(QTextCursor::End);
    // Input methods deliver finished text in an event of their own, with neither a key press nor a
    // paste, so the limit has to hold on this route as well. At 499 characters there is room for
    // the first of the two letters.
    QInputMethodEvent composed;
    composed.setCommitString(kLetter + kLetter);
    QApplication::sendEvent(message, &composed);
    QCOMPARE(message->toPlainText(), QString(499, u'a') + kLetter);
  }

 private:
  // Declared before the harness, so that it is destroyed after it: members go in reverse order,
  // and the window must not outlive the server it talks to.
  std::unique_ptr<sms::testing::ScriptedServer> server_;
  std::unique_ptr<WindowHarness> harness_;
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
