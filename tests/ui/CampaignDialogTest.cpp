// The campaign dialog offscreen, without a service: what keeps it from opening, a list it
// refuses before asking anything, and a name for every control a screen reader meets.
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <smsdesk/SendJournal.h>

#include "CampaignDialog.h"
#include "WindowHarness.h"

namespace {

const QString kNeedsJournal = QStringLiteral("ارسال به فهرست جای خود را در دفتر ارسال نگه می‌دارد و بی آن ممکن نیست");

}  // namespace

class CampaignDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    harness_ = std::make_unique<WindowHarness>(sms::BuiltInServiceSettings());
    QVERIFY(harness_->Activate());
    harness_->FillValidInputs();
  }
  void cleanup() {
    harness_.reset();
    folder_.reset();
  }

  void theAccountIsCheckedFirstAsTheActionsCheckIt() {
    UseJournal();
    harness_->Edit("edPassword")->clear();
    harness_->Click("btnSendToList");
    QCOMPARE(harness_->dialogs.messages, QStringList{QStringLiteral("کلمه عبور را وارد نماييد")});
    QCOMPARE(QApplication::focusWidget(), harness_->Edit("edPassword"));
    QVERIFY(!Dialog());
  }

  void withoutAJournalItDoesNotOpenAndSaysWhy() {
    harness_->Window().UseSendJournal(nullptr, "sending.sqlite: disk I/O error", {});
    harness_->Click("btnSendToList");
    QCOMPARE(harness_->dialogs.messages,
             QStringList{kNeedsJournal + QStringLiteral(":\nsending.sqlite: disk I/O error")});
    QVERIFY(!Dialog());
  }

  void aRowWithoutAFieldTheTextUsesIsRefusedNamingItsRow() {
    UseJournal();
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    QFile list(folder_->filePath(QStringLiteral("list.csv")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("mobile,name\n09121234567,Sara\n09351234567,\n");
    list.close();
    dialog->findChild<QLineEdit*>(QStringLiteral("edListFile"))->setText(list.fileName());
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("memTemplate"))->setPlainText(QStringLiteral("Hi {name}"));
    Press(dialog, "btnPlan");
    QTRY_VERIFY(!dialog->Busy());
    const QString refusal = dialog->findChild<QLabel*>(QStringLiteral("lblCounts"))->text();
    QVERIFY2(refusal.startsWith(list.fileName() + QStringLiteral(": row 3: ")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QStringLiteral("name")), qPrintable(refusal));
    QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->isEnabled());
  }

  void aListThatCannotBeReadIsRefusedAndTheChosenFileIsRead() {
    UseJournal();
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    const QString missing = folder_->filePath(QStringLiteral("missing.xlsx"));
    harness_->dialogs.fileAnswer = missing;
    Press(dialog, "btnChooseList");
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("edListFile"))->text(), missing);
    Press(dialog, "btnPlan");
    QTRY_VERIFY(!dialog->Busy());
    QVERIFY2(dialog->findChild<QLabel*>(QStringLiteral("lblCounts"))->text().startsWith(missing + u':'),
             qPrintable(dialog->findChild<QLabel*>(QStringLiteral("lblCounts"))->text()));
    QVERIFY(!dialog->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->isEnabled());
  }

  void everyControlThatTakesTheFocusHasAName() {
    UseJournal();
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    int focusable = 0;
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      // A tab widget's own bar belongs to it, a combo box's list to its popup.
      if (control->focusPolicy() == Qt::NoFocus || control->objectName().startsWith(QStringLiteral("qt_")) ||
          control->window() != dialog) {
        continue;
      }
      ++focusable;
      QVERIFY2(!control->accessibleName().isEmpty(),
               qPrintable(control->metaObject()->className() + QStringLiteral(" ") + control->objectName()));
    }
    QVERIFY(focusable >= 18);
  }

  void aSecondPressRaisesTheDialogOpenAlready() {
    UseJournal();
    CampaignDialog* dialog = Open();
    QVERIFY(dialog);
    harness_->Click("btnSendToList");
    QCOMPARE(harness_->Window().findChildren<CampaignDialog*>().size(), 1);
  }

 private:
  void UseJournal() {
    harness_->Window().UseSendJournal(std::make_shared<smsdesk::sending::SendJournal>(
                                          smsdesk::sending::SendJournal::Open(folder_->path().toStdString())),
                                      "", {});
  }

  CampaignDialog* Dialog() { return harness_->Window().findChild<CampaignDialog*>(); }

  CampaignDialog* Open() {
    harness_->Click("btnSendToList");
    return Dialog();
  }

  static void Press(CampaignDialog* dialog, const char* button) {
    QTest::mouseClick(dialog->findChild<QAbstractButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<WindowHarness> harness_;
};

QTEST_MAIN(CampaignDialogTest)
#include "CampaignDialogTest.moc"
