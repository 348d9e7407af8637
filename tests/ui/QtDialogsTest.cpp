// The program's real dialogs, answered the way a user would: each box is inspected
// once it is up, then closed by one of its own buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include <unistd.h>

#include "QtDialogs.h"
#include "QtTranslation.h"

namespace {

// Runs answer on the modal dialog as soon as the dialog's own event loop shows it.
void WhenModalShows(const std::function<void(QWidget&)>& answer) {
  // Has to be called before the box is opened, because that call blocks until the box closes. The
  // timer is on the heap so that it outlives this function and fires inside the box's own event
  // loop.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before answering, so the answer runs once even if it lets events through.
      // deleteLater is needed because this lambda, with its copy of answer, belongs to the timer's
      // connection and is still running.
      poll->stop();
      poll->deleteLater();
      answer(*modal);
    }
  });
  // An interval of zero fires on each pass of the event loop, so the box is answered soon after it
  // shows.
  poll->start(0);
}

// Standard error, sent to a file for as long as this object lives.
class StandardErrorCapture {
 public:
  // Works on the descriptor, so it catches anything written to standard error, whichever call
  // wrote it. dup keeps the real target for later, and the flush sends text buffered earlier to
  // that target before the switch.
  StandardErrorCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  // Standard error is put back before the file closes; if Text has already done so, Restore does
  // nothing.
  ~StandardErrorCapture() {
    Restore();
    std::fclose(file_);
  }

  // Ends the capture: later output goes to the real standard error again. The rewind is needed
  // because the duplicated descriptor shares the file's position, which the writes have moved to
  // the end.
  QString Text() {
    Restore();
    std::rewind(file_);
    QByteArray bytes;
    char buffer[512];
    // Reads pieces of up to 512 bytes until none are left. Decoding waits until all are joined,
    // since a Persian letter takes two bytes in UTF-8 and could be split between pieces.
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
      bytes.append(buffer, static_cast<qsizetype>(read));
    }
    return QString::fromUtf8(bytes);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    // Flushed while the descriptor still points at the file, so buffered text lands in the capture
    // and not on the real standard error.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }

  std::FILE* file_;
  // The descriptor of the real standard error, or -1 once it has been put back.
  int saved_;
};

// Copies of what the box held, so that the test can compare them after the box has closed.
struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  Qt::TextFormat format = Qt::AutoText;
};

// Records the box, then presses its only button.
std::function<void(QWidget&)> RecordAndPressOk(BoxSeen& seen) {
  return [&seen](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    if (!box) {
      // Any other dialog is closed unrecorded, so the blocked call returns and the test fails on
      // its comparisons where it would otherwise hang.
      modal.close();
      return;
    }
    seen = {box->windowTitle(), box->text(), box->icon(), {}, box->textFormat()};
    for (QAbstractButton* button : box->buttons()) {
      seen.buttons << button->text();
    }
    box->buttons().front()->click();
  };
}

// The part of an image that holds text: dark pixels on the light background.
QImage Ink(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  // Starts as a null rectangle and grows with each dark pixel to the smallest box around them all.
  // Cutting the margins away lets images of different sizes be compared from the same corner.
  QRect ink;
  for (int y = 0; y < grey.height(); ++y) {
    for (int x = 0; x < grey.width(); ++x) {
      // Greys run from 0 for black to 255 for white, so the pale edges that smoothing leaves
      // around letters don't count.
      if (qGray(grey.pixel(x, y)) < 160) {
        ink |= QRect(x, y, 1, 1);
      }
    }
  }
  // If no pixel was dark the rectangle is still null, and copy then gives the whole image.
  return grey.copy(ink);
}

// The text drawn in one base direction, as the box would draw it.
QImage Drawn(const QString& text, const QFont& font, Qt::TextFlag direction) {
  // The 20 and 10 extra pixels leave a margin, so letters that reach past their measured width
  // aren't cut off.
  QImage image(QFontMetrics(font).horizontalAdvance(text) + 20, QFontMetrics(font).height() + 10,
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // The direction flag fixes the base direction, which Qt would otherwise work out from the text.
  painter.drawText(image.rect(), int(Qt::AlignCenter) | direction, text);
  return image;
}

// How far apart two images of text are, pixel by pixel from their top left corners.
double Difference(const QImage& a, const QImage& b) {
  const int width = std::max(a.width(), b.width());
  const int height = std::max(a.height(), b.height());
  const auto at = [](const QImage& image, int x, int y) {
    // Beyond an image's edge the pixel counts as white, so text of another width or height adds to
    // the difference.
    return x < image.width() && y < image.height() ? qGray(image.pixel(x, y)) : 255;
  };
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      sum += std::abs(at(a, x, y) - at(b, x, y));
    }
  }
  // The mean difference for each pixel: 0 for equal images, up to 255 for black against white.
  return sum / (width * height);
}

// Records the failure box, opens its details, then presses OK.
struct FailureBoxSeen {
  QString text;
  QString detailedText;
  QMessageBox::StandardButtons standardButtons;
  bool detailsShown = false;
};

// A desktop whose boxes put an icon on each button, as some do: Fusion's icons then stand
// beside «تأیید».
class ButtonIconsStyle final : public QProxyStyle {
 public:
  // The base style is named outright, so the icons don't depend on the desktop the test runs on.
  ButtonIconsStyle() : QProxyStyle(QStringLiteral("Fusion")) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    // Only this hint is overridden, and the rest goes to Fusion. A style that answers 1 makes Qt's
    // dialog buttons carry icons unless the program prevents it.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// The icons on the buttons of the modal dialog shown, then closed by Escape.
std::function<void(QWidget&)> RecordIconsAndEscape(QStringList& withIcons, int& buttons) {
  return [&withIcons, &buttons](QWidget& modal) {
    for (QAbstractButton* button : modal.findChildren<QAbstractButton*>()) {
      // Counted so that the test can tell a box without icons from one where no button was found.
      ++buttons;
      if (!button->icon().isNull()) withIcons << button->text();
    }
    QTest::keyClick(&modal, Qt::Key_Escape);
  };
}

}  // namespace

// Makes the real QtDialogs calls. A call that opens a box blocks until it closes, so a test first
// arms WhenModalShows with an answer, then makes the call, then checks what the answer recorded.
// The _data slots supply rows, and Qt Test runs the slot of the same name once for each.
class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void boxButtonsCarryTheirTextAlone_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("message") << "message";
    QTest::newRow("failure with details") << "failure";
    QTest::newRow("error") << "error";
    QTest::newRow("question") << "question";
    QTest::newRow("input box") << "input";
  }

  void boxButtonsCarryTheirTextAlone() {
    QFETCH(QString, box);
    QStyle* const before = QApplication::style();
    // Only the name is kept across the change, because setStyle deletes the application's previous
    // style and the pointer must not be used after that.
    const QString styleName = before->name();
    QApplication::setStyle(new ButtonIconsStyle);
    QtDialogs dialogs(QStringLiteral("Smsdesk"));
    QStringList withIcons;
    int buttons = 0;
    WhenModalShows(RecordIconsAndEscape(withIcons, buttons));
    if (box == QLatin1String("message")) dialogs.ShowMessage(QStringLiteral("متن"));
    if (box == QLatin1String("failure")) dialogs.ShowFailure(QStringLiteral("متن"), QStringLiteral("detail"));
    if (box == QLatin1String("error")) dialogs.ShowError(QStringLiteral("متن"));
    if (box == QLatin1String("question")) dialogs.Ask(QStringLiteral("متن؟"));
    if (box == QLatin1String("input")) dialogs.InputBox(QStringLiteral("عنوان"), QStringLiteral("متن"), {});
    // Put back before the checks, because a failing check returns at once and would leave the icon
    // style on for the tests that follow.
    QApplication::setStyle(styleName);
    QVERIFY(buttons > 0);
    QCOMPARE(withIcons, QStringList{});
  }

  void boxes_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("message box: no icon") << false << QMessageBox::NoIcon;
    QTest::newRow("error box: stop icon") << true << QMessageBox::Critical;
  }

  void boxes() {
    QFETCH(bool, error);
    QFETCH(QMessageBox::Icon, icon);
    QtDialogs dialogs(QStringLiteral("Smsdesk"));
    BoxSeen seen;
    WhenModalShows(RecordAndPressOk(seen));
    // The text looks like HTML, so a box left to detect the format would show it in bold; the tags
    // must be shown as typed.
    const QString text = QStringLiteral("<b>not markup</b>");
    error ? dialogs.ShowError(text) : dialogs.ShowMessage(text);

    QCOMPARE(seen.title, QStringLiteral("Smsdesk"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.icon, icon);
    // English, because no translator is installed while this test runs.
    QCOMPARE(seen.buttons, QStringList{"OK"});
  }

  void questionBoxDefaultsToNo_data() {
    QTest::addColumn<QString>("answer");  // a button's text, or a key
    QTest::addColumn<bool>("yes");
    // Yes has to be chosen on purpose: both Enter and Escape give no.
    QTest::newRow("Enter takes the default, no") << "Enter" << false;
    QTest::newRow("Escape is no") << "Escape" << false;
    QTest::newRow("yes clicked") << QString::fromUtf8("بله") << true;
    QTest::newRow("no clicked") << QString::fromUtf8("خیر") << false;
  }

  void questionBoxDefaultsToNo() {
    QFETCH(QString, answer);
    QFETCH(bool, yes);
    QtDialogs dialogs(QStringLiteral("Smsdesk"));
    QStringList buttons;
    QString text;
    WhenModalShows([&](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      QVERIFY(box);
      text = box->text();
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      if (answer == "Enter" || answer == "Escape") {
        QTest::keyClick(box, answer == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
        return;
      }
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == answer) button->click();
      }
    });
    // The call returns only after the lambda has answered, so text and buttons are filled in from
    // here on.
    QCOMPARE(dialogs.Ask(QStringLiteral("send?")), yes);
    QCOMPARE(text, QStringLiteral("send?"));
    QCOMPARE(buttons.size(), 2);
    // Checked by content and not by position, since the style decides the order of the buttons.
    QVERIFY(buttons.contains(QString::fromUtf8("بله")) && buttons.contains(QString::fromUtf8("خیر")));
  }

  // The question before sending to wrong rows offers a third answer between yes and no.
  void questionWithThreeAnswersDefaultsToTheLast_data() {
    QTest::addColumn<QString>("answer");  // a button's text, or a key
    // The place of the answer in the list given to Choose, counted from 0.
    QTest::addColumn<int>("chosen");
    QTest::newRow("Enter takes the default, the last") << "Enter" << 2;
    QTest::newRow("Escape is the last") << "Escape" << 2;
    QTest::newRow("the first clicked") << QString::fromUtf8("بله") << 0;
    QTest::newRow("the middle clicked") << QString::fromUtf8("اصلاح و ارسال") << 1;
  }

  void questionWithThreeAnswersDefaultsToTheLast() {
    QFETCH(QString, answer);
    QFETCH(int, chosen);
    QtDialogs dialogs(QStringLiteral("Smsdesk"));
    QStringList buttons;
    WhenModalShows([&](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      QVERIFY(box);
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      if (answer == "Enter" || answer == "Escape") {
        QTest::keyClick(box, answer == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
        return;
      }
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == answer) button->click();
      }
    });
    const QStringList answers{QString::fromUtf8("بله"), QString::fromUtf8("اصلاح و ارسال"), QString::fromUtf8("خیر")};
    // The list has three answers, so Enter and Escape are expected to give index 2, «خیر».
    QCOMPARE(dialogs.Choose(QStringLiteral("send?"), answers), chosen);
    QCOMPARE(buttons.size(), 3);
    for (const QString& text : answers) QVERIFY(buttons.contains(text));
  }

  // A Persian desktop gets Qt's own buttons in Persian; any other keeps them English.
  void qtsOwnTextsFollowAPersianLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("persian");
    QTest::newRow("fa_IR") << QLocale(QLocale::Persian, QLocale::Iran) << true;
    QTest::newRow("fa_AF") << QLocale(QLocale::Persian, QLocale::Afghanistan) << true;
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
    // Arabic shares the script but not the language, so it must get no translation.
    QTest::newRow("ar_SA") << QLocale(QLocale::Arabic, QLocale::SaudiArabia) << false;
  }

  void qtsOwnTextsFollowAPersianLocale() {
    QFETCH(QLocale, locale);
    QFETCH(bool, persian);
    const std::unique_ptr<QTranslator> translation = QtTranslationFor(locale);
    QCOMPARE(translation != nullptr, persian);
    // The rows that aren't Persian end here, with the null result as their whole check.
    if (!translation) return;
    // The application does not take ownership, so the translation must stay alive while the box is
    // up.
    QVERIFY(QCoreApplication::installTranslator(translation.get()));

    QtDialogs dialogs(QStringLiteral("Smsdesk"));
    QStringList buttons;
    WhenModalShows([&buttons](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      QVERIFY(box);
      for (QAbstractButton* button : box->buttons()) buttons << button->text();
      box->button(QMessageBox::Ok)->click();
    });
    // ShowFailure also writes to standard error; the capture keeps that out of the test's own
    // output.
    StandardErrorCapture standardError;
    dialogs.ShowFailure(QStringLiteral("text"), QStringLiteral("detail"));
    // Other tests expect Qt's English texts, such as "OK", so the translation goes as soon as the
    // box has closed.
    QCoreApplication::removeTranslator(translation.get());

    QCOMPARE(buttons.size(), 2);  // OK and Show Details...
    for (const QString& text : buttons) {
      // One letter of the Arabic script, which Persian uses, is enough to pass, so the exact
      // wording of the translation stays open.
      QVERIFY2(std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.script() == QChar::Script_Arabic; }),
               qPrintable(buttons.join(u'|')));
    }
  }

  void failureBoxShowsTheDetailBesideItsText() {
    FailureBoxSeen seen;
    WhenModalShows([&seen](QWidget& modal) {
      auto* box = qobject_cast<QMessageBox*>(&modal);
      QVERIFY(box);
      seen.text = box->text();
      seen.detailedText = box->detailedText();
      seen.standardButtons = box->standardButtons();
      for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
        // Qt gives its details button the action role, so it is found without depending on its
        // text or language.
        if (box->buttonRole(button) == QMessageBox::ActionRole) {
          button->click();  // "Show Details..."
        }
      }
      for (auto* details : box->findChildren<QTextEdit*>()) {
        // Looked at after the click, since the details stay hidden until then. Both the visibility
        // and the content have to be right.
        seen.detailsShown = details->isVisible() && details->toPlainText() == box->detailedText();
      }
      box->button(QMessageBox::Ok)->click();
    });

    StandardErrorCapture standardError;
    QtDialogs(QStringLiteral("Smsdesk"))
        .ShowFailure(QString::fromUtf8("خطا در ارتباط با سرويس دهنده"),
                     QStringLiteral("connection refused by 127.0.0.1:8731"));

    QCOMPARE(seen.text, QString::fromUtf8("خطا در ارتباط با سرويس دهنده"));
    QCOMPARE(seen.detailedText, QStringLiteral("connection refused by 127.0.0.1:8731"));
    // The details button is not one of the standard ones, so OK alone is expected here.
    QCOMPARE(seen.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(seen.detailsShown);
    // The failure also leaves one line on standard error: the title, the text and the detail,
    // joined by colons.
    QCOMPARE(standardError.Text(),
             QString::fromUtf8("Smsdesk: خطا در ارتباط با سرويس دهنده: connection refused by 127.0.0.1:8731\n"));
  }

  // The box's own rendering, set against the text drawn left to right and right to left:
  // a Persian reader must meet "SmsId" first, at the right.
  void smsIdPromptIsLaidOutLeftToRight() {
    // In the string the Persian words come first and SmsId last. A left-to-right base puts SmsId
    // at the right end of the line, a right-to-left base at the left end.
    const QString prompt = QString::fromUtf8("را وارد نماييد SmsId");
    QImage shown;
    QFont font;
    WhenModalShows([&](QWidget& modal) {
      // This is the object name Qt itself gives to the label holding a message box's text.
      auto* label = modal.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      QVERIFY(label);
      shown = label->grab().toImage();
      // The two reference images must use the label's own font, or the difference would measure
      // the font and not the direction.
      font = label->font();
      qobject_cast<QMessageBox*>(&modal)->button(QMessageBox::Ok)->click();
    });
    QtDialogs(QStringLiteral("Smsdesk")).ShowMessage(prompt);

    const QImage inBox = Ink(shown);
    const double fromLeft = Difference(inBox, Ink(Drawn(prompt, font, Qt::TextForceLeftToRight)));
    const double fromRight = Difference(inBox, Ink(Drawn(prompt, font, Qt::TextForceRightToLeft)));
    // The left-to-right drawing must be more than twice as close. Differences of 10 and 25 pass,
    // 10 and 15 don't, which leaves room for small drawing differences without accepting an
    // unclear result.
    QVERIFY2(fromLeft * 2 < fromRight,
             qPrintable(QStringLiteral("left to right %1, right to left %2").arg(fromLeft).arg(fromRight)));
  }

  void inputBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("returned");
    QTest::newRow("OK returns the text untrimmed") << " 0912 " << true << " 0912 ";
    // The typed 0935 is dropped and the starting text comes back.
    QTest::newRow("Cancel returns the starting text") << "0935" << false << "start";
    // 300 characters are typed and the first 255 are kept; the rest are dropped without an error.
    QTest::newRow("at most 255 characters") << QString(300, u'1') << true << QString(255, u'1');
  }

  void inputBox() {
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(QString, returned);

    QString caption;
    QString prompt;
    QString selectedAtStart;
    WhenModalShows([&](QWidget& modal) {
      caption = modal.windowTitle();
      prompt = modal.findChild<QLabel*>()->text();
      auto* edit = modal.findChild<QLineEdit*>();
      selectedAtStart = edit->selectedText();
      QTest::keyClicks(edit, typed);  // replaces the selected starting text
      auto* buttons = modal.findChild<QDialogButtonBox*>();
      // The button is picked by its standard role, so the test doesn't depend on its text.
      buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    const QString answer =
        QtDialogs(QStringLiteral("Smsdesk"))
            .InputBox(QStringLiteral("caption"), QStringLiteral("prompt"), QStringLiteral("start"));

    QCOMPARE(caption, QStringLiteral("caption"));
    QCOMPARE(prompt, QStringLiteral("prompt"));
    QCOMPARE(selectedAtStart, QStringLiteral("start"));
    QCOMPARE(answer, returned);
  }

  // Escape counts as Cancel. A caller of InputBox can't tell this from OK on unchanged text, which
  // is the difference AskText makes with its optional.
  void inputBoxEscapeReturnsTheStartingText() {
    WhenModalShows([](QWidget& modal) {
      QTest::keyClick(modal.findChild<QLineEdit*>(), Qt::Key_Escape);
    });
    const QString answer = QtDialogs(QStringLiteral("Smsdesk"))
                               .InputBox(QStringLiteral("c"), QStringLiteral("p"),
                                         QStringLiteral("start"));
    QCOMPARE(answer, QStringLiteral("start"));
  }

  // The name box: right to left, its own Persian buttons, and a cancel told from an answer.
  void askTextTellsACancelFromAnAnswer_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("how");  // 0 «تأیید», 1 «انصراف», 2 Escape
    QTest::addColumn<std::optional<QString>>("returned");
    QTest::newRow("OK gives the text") << QStringLiteral("مشتریان") << 0 << std::optional<QString>(QStringLiteral("مشتریان"));
    // An empty string is still an answer and must not be confused with the empty optional of a
    // cancel.
    QTest::newRow("OK on an emptied box gives it empty") << QString() << 0 << std::optional<QString>(QString());
    QTest::newRow("Cancel gives nothing") << QStringLiteral("x") << 1 << std::optional<QString>();
    QTest::newRow("Escape gives nothing") << QStringLiteral("x") << 2 << std::optional<QString>();
  }

  void askTextTellsACancelFromAnAnswer() {
    QFETCH(QString, typed);
    QFETCH(int, how);
    QFETCH(std::optional<QString>, returned);
    // Starts as the opposite of what is expected, so the check fails if the box was never looked
    // at.
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QStringList buttonTexts;
    WhenModalShows([&](QWidget& modal) {
      direction = modal.layoutDirection();
      auto* edit = modal.findChild<QLineEdit*>();
      for (const QChar c : typed) {  // as a Persian keyboard sends them, replacing the start text
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
      // The start text is still selected when nothing has been typed, so a single Backspace
      // empties the box.
      if (typed.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
      auto* buttons = modal.findChild<QDialogButtonBox*>();
      for (QAbstractButton* button : buttons->buttons()) buttonTexts << button->text();
      if (how == 2) {
        QTest::keyClick(edit, Qt::Key_Escape);
      } else {
        buttons->button(how == 0 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
      }
    });
    const std::optional<QString> answer = QtDialogs(QStringLiteral("Smsdesk"))
                                              .AskText(QStringLiteral("گروه تازه"), QStringLiteral("نام گروه تازه:"),
                                                       QStringLiteral("start"));
    QCOMPARE(direction, Qt::RightToLeft);
    // Sorted because the style decides the order of the buttons; by character code «انصراف» comes
    // before «تأیید».
    buttonTexts.sort();
    QCOMPARE(buttonTexts, (QStringList{QStringLiteral("انصراف"), QStringLiteral("تأیید")}));
    QCOMPARE(answer, returned);
  }
};

QTEST_MAIN(QtDialogsTest)
#include "QtDialogsTest.moc"
