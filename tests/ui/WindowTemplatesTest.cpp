// The window's template chooser and its save button, offscreen, on a journal in a fresh
// folder: a kept text put in the message as a paste over it would be (the cost, the limit and
// the cut warning following), the list read again when it opens, the message kept under a
// name and read back from the store, and both controls off without a journal, saying why.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include <smsdesk/ContactsDesk.h>
#include <smsdesk/SendJournal.h>

#include "WindowHarness.h"

namespace {

namespace sending = smsdesk::sending;

const QString kLong(600, QChar(0x0633));  // over the message's 500 characters

}  // namespace

class WindowTemplatesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    store_.emplace(sending::SendJournal::Open(folder_->path().toStdString()));
    harness_ = std::make_unique<WindowHarness>(sms::BuiltInServiceSettings());
    QVERIFY(harness_->Activate());
  }
  void cleanup() {
    harness_.reset();
    store_.reset();
    folder_.reset();
  }

  // What a chosen template does to the message and its cost is what typing or pasting the
  // same text does.
  void aChosenTemplateFillsTheMessageAndItsCostAsTheSameTextTypedOrPasted() {
    Contacts().AddTemplate("welcome", "سلام، فروشگاه فردا باز است");
    Contacts().AddTemplate("long", kLong.toStdString());
    UseJournal();
    QComboBox* chooser = Chooser();
    QVERIFY(chooser->isEnabled());
    QCOMPARE(Items(), (QStringList{QStringLiteral("بدون الگو"), QStringLiteral("long"), QStringLiteral("welcome")}));
    QCOMPARE(chooser->currentIndex(), 0);
    QCOMPARE(chooser->accessibleName(), QStringLiteral("الگوی پیام"));

    auto* message = harness_->Memo("memMessage");
    auto* cost = harness_->Find<QLabel>("lblMessageCost");
    harness_->Recipients()->addItems({QStringLiteral("09121234567"), QStringLiteral("09351234567")});
    message->setPlainText(QStringLiteral("سلام، فروشگاه فردا باز است"));
    const QString typedCost = cost->text();
    message->clear();
    Choose(QStringLiteral("welcome"));
    QCOMPARE(message->toPlainText(), QStringLiteral("سلام، فروشگاه فردا باز است"));
    QCOMPARE(cost->text(), typedCost);

    // Too long: cut to the limit with the warning a cut paste gives.
    message->clear();
    QApplication::clipboard()->setText(kLong);
    QTest::keyClick(message, Qt::Key_V, Qt::ControlModifier);
    const QString pastedCost = cost->text();
    QVERIFY2(pastedCost.contains(QStringLiteral("کوتاه شد")), qPrintable(pastedCost));
    message->clear();
    Choose(QStringLiteral("long"));
    QCOMPARE(message->toPlainText(), kLong.left(500));
    QCOMPARE(cost->text(), pastedCost);

    // Changed by hand, the message is no template's; the kept one is as it was.
    QTest::keyClick(message, Qt::Key_Backspace);
    QCOMPARE(chooser->currentIndex(), 0);
    QCOMPARE(Contacts().TemplateText("long"), kLong.toStdString());
  }

  void theListIsReadAgainWhenItOpens() {
    Contacts().AddTemplate("welcome", "سلام");
    UseJournal();
    Choose(QStringLiteral("welcome"));
    Contacts().AddTemplate("autumn", "پاییز");  // by another program meanwhile
    Contacts().RemoveTemplate("welcome");
    QCOMPARE(Items().size(), 2);
    Chooser()->showPopup();
    Chooser()->hidePopup();
    QCOMPARE(Items(), (QStringList{QStringLiteral("بدون الگو"), QStringLiteral("autumn")}));
    QCOMPARE(Chooser()->currentIndex(), 0);  // the chosen one is gone
  }

  void theMessageIsKeptUnderTheNameAskedAndReadBackFromTheStore() {
    UseJournal();
    auto* message = harness_->Memo("memMessage");
    auto& dialogs = harness_->dialogs;
    // Nothing to keep: the message box says so, and no name is asked.
    harness_->Click("btnSaveTemplate");
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("متن پيامک را وارد نماييد")});
    QVERIFY(dialogs.textAsks.isEmpty());

    message->setPlainText(QStringLiteral("سلام {name}\nفردا باز هستیم"));
    dialogs.textAnswers.clear();  // cancelled
    harness_->Click("btnSaveTemplate");
    QCOMPARE(dialogs.textAsks.size(), 1);
    QCOMPARE(dialogs.textAsks.front().prompt, QStringLiteral("نام الگو"));
    dialogs.textAnswers = {QStringLiteral("   ")};  // a name of blanks is no name
    harness_->Click("btnSaveTemplate");
    QVERIFY(Contacts().Templates().empty());

    dialogs.textAnswers = {QStringLiteral("  greeting ")};
    harness_->Click("btnSaveTemplate");
    const std::optional<sending::SavedTemplate> kept = Contacts().FindTemplate("greeting");
    QVERIFY(kept);
    QCOMPARE(QString::fromStdString(kept->text), QStringLiteral("سلام {name}\nفردا باز هستیم"));
    QCOMPARE(Chooser()->currentText(), QStringLiteral("greeting"));

    // A name kept already is refused, and the kept text stays.
    message->setPlainText(QStringLiteral("another"));
    QCOMPARE(Chooser()->currentIndex(), 0);
    dialogs.textAnswers = {QStringLiteral("greeting")};
    harness_->Click("btnSaveTemplate");
    QCOMPARE(dialogs.messages.last(), QStringLiteral("الگویی به نام «greeting» هست؛ نامی دیگر برگزینید"));
    QCOMPARE(Contacts().TemplateText("greeting"), kept->text);
    QCOMPARE(Contacts().Templates().size(), 1u);
  }

  void withoutAJournalBothAreOffAndSayWhy() {
    QVERIFY(!Chooser()->isEnabled());  // before the program gives the window its journal
    harness_->Window().UseSendJournal(nullptr, "sending.sqlite: disk I/O error", {});
    auto* save = harness_->Find<QPushButton>("btnSaveTemplate");
    for (QWidget* control : {static_cast<QWidget*>(Chooser()), static_cast<QWidget*>(save)}) {
      QVERIFY(!control->isEnabled());
      QVERIFY2(control->toolTip().endsWith(QStringLiteral(":\nsending.sqlite: disk I/O error")),
               qPrintable(control->toolTip()));
    }
  }

  // After the window's buttons in the tab order: the window's own controls keep theirs.
  void theyComeLastInTheTabOrder() {
    UseJournal();
    auto* save = harness_->Find<QPushButton>("btnSaveTemplate");
    QCOMPARE(harness_->Find<QWidget>("btnInboxStatus")->nextInFocusChain(), Chooser());
    QCOMPARE(Chooser()->nextInFocusChain(), save);
    QCOMPARE(save->accessibleName(), QStringLiteral("ذخیره به‌عنوان الگو"));
    const struct {
      const char* from;
      const char* to;
    } steps[] = {{"memMessage", "chkFlash"}, {"btnPhoneBook", "btnInbox"}};
    for (const auto& [from, to] : steps) {
      auto* control = harness_->Find<QWidget>(from);
      control->setFocus();
      QTest::keyClick(control, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(to));
    }
  }

 private:
  void UseJournal() {
    harness_->Window().UseSendJournal(std::make_shared<sending::SendJournal>(
                                          sending::SendJournal::Open(folder_->path().toStdString())),
                                      "", {});
  }

  // The store as another program sees it, on a connection of its own.
  sending::ContactsDesk Contacts() { return sending::ContactsDesk(*store_); }

  QComboBox* Chooser() { return harness_->Find<QComboBox>("cbxMessageTemplate"); }

  QStringList Items() {
    QStringList items;
    for (int at = 0; at < Chooser()->count(); ++at) items << Chooser()->itemText(at);
    return items;
  }

  // As a click on the item does.
  void Choose(const QString& name) {
    const int at = Chooser()->findText(name);
    QVERIFY(at > 0);
    Chooser()->setCurrentIndex(at);
    emit Chooser()->activated(at);
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::optional<sending::SendJournal> store_;
  std::unique_ptr<WindowHarness> harness_;
};

QTEST_MAIN(WindowTemplatesTest)
#include "WindowTemplatesTest.moc"
