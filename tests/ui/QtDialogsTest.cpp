// The program's real dialogs, answered the way a user would: each box is inspected
// once it is up, then closed by one of its own buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "QtDialogs.h"

namespace {

// Runs answer on the modal dialog as soon as the dialog's own event loop shows it.
void WhenModalShows(const std::function<void(QWidget&)>& answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      answer(*modal);
    }
  });
  poll->start(0);
}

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

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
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
    const QString text = QStringLiteral("<b>not markup</b>");
    error ? dialogs.ShowError(text) : dialogs.ShowMessage(text);

    QCOMPARE(seen.title, QStringLiteral("Smsdesk"));
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, QStringList{"OK"});
  }

  void inputBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("returned");
    QTest::newRow("OK returns the text untrimmed") << " 0912 " << true << " 0912 ";
    QTest::newRow("Cancel returns the starting text") << "0935" << false << "start";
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

  void inputBoxEscapeReturnsTheStartingText() {
    WhenModalShows([](QWidget& modal) {
      QTest::keyClick(modal.findChild<QLineEdit*>(), Qt::Key_Escape);
    });
    const QString answer = QtDialogs(QStringLiteral("Smsdesk"))
                               .InputBox(QStringLiteral("c"), QStringLiteral("p"),
                                         QStringLiteral("start"));
    QCOMPARE(answer, QStringLiteral("start"));
  }
};

QTEST_MAIN(QtDialogsTest)
#include "QtDialogsTest.moc"
