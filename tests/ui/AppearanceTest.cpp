// The window as it is drawn: every text fits the rectangle it is drawn in, in the fonts the
// package installs and at whatever scale the test runs (ctest runs it at 1 and at 2), and
// text on a colour the window fixes reads on it in a light and in a dark colour scheme.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <memory>

#include "FixedColours.h"
#include "ScriptedServer.h"
#include "WindowHarness.h"

namespace {

constexpr double kReadableContrast = 4.5;

// What a label needs: its text laid out at its width, wrapped when it wraps.
QSize LabelTextSize(const QLabel& label) {
  const QRect contents = label.contentsRect();
  if (label.wordWrap()) {
    return {contents.width(), label.heightForWidth(label.width())};
  }
  return label.sizeHint();
}

// The rectangle the style draws a button's text in: beside a check box's box, inside a
// push button's bevel, inside a tool button's frame.
QRect ButtonTextArea(QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  QStyle* style = button.style();
  if (qobject_cast<QCheckBox*>(&button)) {
    return style->subElementRect(QStyle::SE_CheckBoxContents, &option, &button);
  }
  if (qobject_cast<QPushButton*>(&button)) {
    return style->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  }
  const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
  return button.rect().adjusted(frame, frame, -frame, -frame);
}

}  // namespace

class AppearanceTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    server_ = std::make_unique<sms::testing::ScriptedServer>(
        std::vector<std::string>{sms::testing::HttpReply(500, "")});
    lightPalette_ = QApplication::palette();
  }

  void init() {
    harness_ = std::make_unique<WindowHarness>(sms::testing::SettingsFor(*server_));
    QVERIFY(harness_->Activate());
  }

  void cleanup() {
    harness_.reset();
    QApplication::setPalette(lightPalette_);
  }

  void everyLabelsTextFitsItsRectangle() {
    TfrmMain& window = harness_->Window();
    // The cost label with every warning at once: wrong rows, too many, a paste cut short.
    for (int row = 0; row < 101; ++row) {
      harness_->Recipients()->addItem(QStringLiteral("0912%1").arg(row));
    }
    auto* message = harness_->Memo("memMessage");
    message->setFocus();
    QGuiApplication::clipboard()->setText(QString(501, QChar(0x0633)));
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(harness_->Find<QLabel>("lblMessageCost")->text().contains(QStringLiteral("500")));
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      const QSize needed = LabelTextSize(*label);
      QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
               qPrintable(QStringLiteral("%1 needs %2x%3 and has %4x%5")
                              .arg(label->objectName())
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(label->width())
                              .arg(label->height())));
      QVERIFY2(label->parentWidget()->rect().contains(label->geometry()),
               qPrintable(label->objectName() + QStringLiteral(" leaves its panel")));
    }
  }

  // The flash check box's «ارسال فلش باشد» once lost its last letter here.
  void everyButtonsTextFitsItsRectangle() {
    for (QAbstractButton* button : harness_->Window().findChildren<QAbstractButton*>()) {
      const QRect textArea = ButtonTextArea(*button);
      const QSize needed(button->fontMetrics().horizontalAdvance(button->text()),
                         button->fontMetrics().height());
      QVERIFY2(needed.width() <= textArea.width() && needed.height() <= textArea.height(),
               qPrintable(QStringLiteral("%1 needs %2x%3 and has %4x%5")
                              .arg(button->objectName())
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(textArea.width())
                              .arg(textArea.height())));
      QVERIFY2(button->parentWidget()->rect().contains(button->geometry()),
               qPrintable(button->objectName() + QStringLiteral(" leaves its panel")));
    }
  }

  void textReadsOnEveryColourTheWindowFixes_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light scheme") << false;
    QTest::newRow("dark scheme") << true;
  }

  // A control whose own palette sets a colour the scheme would not: its text on its
  // background, as the style draws them.
  void textReadsOnEveryColourTheWindowFixes() {
    QFETCH(bool, dark);
    if (dark) QApplication::setPalette(ExampleDarkPalette());
    harness_.reset();
    init();

    const auto check = [](QWidget* widget, QPalette::ColorRole text, QPalette::ColorRole back) {
      const QPalette palette = widget->palette();
      const double contrast = ContrastRatio(palette.color(text), palette.color(back));
      QVERIFY2(contrast >= kReadableContrast,
               qPrintable(QStringLiteral("%1: %2 on %3, contrast %4")
                              .arg(widget->objectName(), palette.color(text).name(),
                                   palette.color(back).name())
                              .arg(contrast)));
    };
    check(harness_->Memo("memResult"), QPalette::Text, QPalette::Base);
    check(harness_->Find<QLabel>("Label1"), QPalette::WindowText, QPalette::Window);
    // The heading is drawn on the window's own background: a light patch glared in a dark scheme.
    auto* heading = harness_->Find<QLabel>("Label1");
    QCOMPARE(heading->grab().toImage().pixelColor(0, 0), harness_->Window().palette().color(QPalette::Window));
    if (!dark) QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(Qt::black));

    // Rows that do not look like numbers, in the warning colour on the list's background.
    auto* list = harness_->Recipients();
    list->addItem(QStringLiteral("abc"));
    const QColor warning = list->item(0)->foreground().color();
    const double rowContrast = ContrastRatio(warning, list->palette().color(QPalette::Base));
    QVERIFY2(rowContrast >= kReadableContrast, qPrintable(QString::number(rowContrast)));

    // The cost label's warning line on the window's background.
    auto* cost = harness_->Find<QLabel>("lblMessageCost");
    const QString html = cost->text();
    const qsizetype colourAt = html.indexOf(QStringLiteral("color:"));
    QVERIFY(colourAt >= 0);
    const QColor costWarning(html.mid(colourAt + 6, 7));
    QVERIFY(costWarning.isValid());
    const double costContrast = ContrastRatio(costWarning, cost->palette().color(QPalette::Window));
    QVERIFY2(costContrast >= kReadableContrast, qPrintable(QString::number(costContrast)));
  }

 private:
  std::unique_ptr<sms::testing::ScriptedServer> server_;
  std::unique_ptr<WindowHarness> harness_;
  QPalette lightPalette_;
};

QTEST_MAIN(AppearanceTest)
#include "AppearanceTest.moc"
