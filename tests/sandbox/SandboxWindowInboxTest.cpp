// The window's received messages against the real sandbox and a real journal: the inbox
// dialog after a sync, unread rows in bold until marked read, the search folded as the store
// folds it, «پاسخ» into the recipients, a campaign's send and its reply in one conversation,
// and the periodic sync's unread line, through a stopped service and back.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <string>

#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignRun.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/Client.h>
#include <smsdesk/InboxDesk.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendJournal.h>

#include "InboxDialog.h"
#include "InboxSync.h"
#include "InboxTableModel.h"
#include "QtSandbox.h"
#include "TypedKeys.h"
#include "WindowHarness.h"

namespace {

namespace sending = smsdesk::sending;
using namespace std::chrono_literals;

constexpr int kDeadlineMs = 30000;

QString Plain(QString text) { return text.remove(QChar(0x2066)).remove(QChar(0x2069)); }

// The view's row whose column holds the text; -1 when none does.
int RowWith(const QAbstractItemModel& model, int column, const QString& text) {
  for (int row = 0; row < model.rowCount(); ++row) {
    if (Plain(model.index(row, column).data().toString()) == text) return row;
  }
  return -1;
}

bool Bold(const QAbstractItemModel& model, int row) {
  return model.index(row, InboxTableModel::kText).data(Qt::FontRole).value<QFont>().bold();
}

}  // namespace

class SandboxWindowInboxTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
  }
  void dialogListsTheSyncedMessagesMarksThemReadSearchesAndReplies();
  void conversationShowsACampaignsSendAndThenItsReply();
  void periodicSyncShowsTheUnreadLineAndOneLineWhileTheServiceIsDown();

 private:
  std::shared_ptr<sending::SendJournal> Journal() {
    return std::make_shared<sending::SendJournal>(sending::SendJournal::Open(folder_->path().toStdString()));
  }
  // The window of the demo account, its journal in the test's folder, syncing at this pace.
  std::unique_ptr<WindowHarness> Window(const sms::ServiceSettings& settings, std::chrono::milliseconds every,
                                        bool typePassword = true) {
    auto window = std::make_unique<WindowHarness>(settings);
    if (!window->Activate()) return nullptr;
    window->Edit("edUserName")->setText(QStringLiteral("demo"));
    if (typePassword) window->Edit("edPassword")->setText(QStringLiteral("demo-pass"));
    window->Window().UseInboxSync({{"لغو"}, every});
    journal_ = Journal();
    window->Window().UseSendJournal(journal_, "", {});
    return window;
  }
  static InboxSync* SyncOf(WindowHarness& window) { return window.Window().findChild<InboxSync*>(); }
  // Opens the dialog and waits for the sync its opening starts.
  static InboxDialog* OpenInbox(WindowHarness& window) {
    window.Click("btnInbox");
    auto* dialog = window.Window().findChild<InboxDialog*>();
    if (dialog == nullptr || !QTest::qWaitFor([&] { return !SyncOf(window)->Busy(); }, kDeadlineMs)) return nullptr;
    return dialog;
  }
  static QTableView* Table(InboxDialog* dialog) { return dialog->findChild<QTableView*>(QStringLiteral("tblInbox")); }
  static void Press(InboxDialog* dialog, const char* button) {
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::shared_ptr<sending::SendJournal> journal_;
};

void SandboxWindowInboxTest::dialogListsTheSyncedMessagesMarksThemReadSearchesAndReplies() {
  Sandbox sandbox({});
  QVERIFY(sandbox.Started());
  auto window = Window(sandbox.Settings(), 0ms);
  QVERIFY(window);
  InboxDialog* dialog = OpenInbox(*window);
  QVERIFY(dialog && dialog->isVisible());
  QVERIFY(!dialog->isModal());
  QTableView* table = Table(dialog);
  const QAbstractItemModel& rows = *table->model();

  // The demo account's four received messages, the one it has not read in bold.
  QCOMPARE(rows.rowCount(), 4);
  const int unread = RowWith(rows, InboxTableModel::kText, QStringLiteral("جلسه ساعت ده است"));
  QVERIFY(unread >= 0);
  QCOMPARE(Plain(rows.index(unread, InboxTableModel::kFrom).data().toString()), QStringLiteral("09121110001"));
  QCOMPARE(rows.index(unread, InboxTableModel::kState).data().toString(), QStringLiteral("خوانده‌نشده"));
  for (int row = 0; row < rows.rowCount(); ++row) QCOMPARE(Bold(rows, row), row == unread);
  QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("lblInboxSync"))->text().startsWith(QStringLiteral("آخرین همگام‌سازی: ")));
  auto* status = window->Find<QPushButton>("btnInboxStatus");
  QTRY_VERIFY(status->isVisible());
  QCOMPARE(status->text(), QStringLiteral("1 پیام خوانده‌نشده"));

  // Unread alone, then everything again.
  auto* unreadOnly = dialog->findChild<QCheckBox*>(QStringLiteral("chkInboxUnreadOnly"));
  unreadOnly->setChecked(true);
  QCOMPARE(rows.rowCount(), 1);
  unreadOnly->setChecked(false);
  QCOMPARE(rows.rowCount(), 4);

  // Marked read in the store: the bold goes, and the window's line with it.
  const int row = RowWith(rows, InboxTableModel::kText, QStringLiteral("جلسه ساعت ده است"));
  table->selectionModel()->select(rows.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  Press(dialog, "btnInboxMarkRead");
  QCOMPARE(sending::InboxDesk(*journal_, {sandbox.Settings().endpointUrl, "demo", {}}).UnreadCount(), std::size_t{0});
  const int marked = RowWith(rows, InboxTableModel::kText, QStringLiteral("جلسه ساعت ده است"));
  QVERIFY(!Bold(rows, marked));
  QCOMPARE(rows.index(marked, InboxTableModel::kState).data().toString(), QStringLiteral("خوانده‌شده"));
  QTRY_VERIFY(!status->isVisible());

  // Typed with Arabic yeh, it finds the Persian one, letter by letter.
  auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("edInboxSearch"));
  search->setFocus();
  TypeKeys(search, QString::fromUtf8("بگيريد"));
  QCOMPARE(rows.rowCount(), 1);
  QCOMPARE(rows.index(0, InboxTableModel::kText).data().toString(), QStringLiteral("لطفاً فردا تماس بگیرید"));
  search->clear();
  QCOMPARE(rows.rowCount(), 4);

  // «پاسخ»: the sender into the window's recipients, and the message text next to type.
  const int fromOther = RowWith(rows, InboxTableModel::kFrom, QStringLiteral("09351110002"));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(rows.index(fromOther, 0)).center());
  Press(dialog, "btnInboxReply");
  QCOMPARE(window->Recipients()->count(), 1);
  QCOMPARE(window->Recipients()->item(0)->text(), QStringLiteral("09351110002"));
  QTRY_COMPARE(QApplication::focusWidget(), window->Memo("memMessage"));
  QVERIFY(window->dialogs.messages.isEmpty());

  // A second press raises the same dialog.
  window->Click("btnInbox");
  QCOMPARE(window->Window().findChildren<InboxDialog*>().size(), 1);
}

void SandboxWindowInboxTest::conversationShowsACampaignsSendAndThenItsReply() {
  // 09000000099 answers 120 s after it is sent to: a fifth of a second at this pace.
  Sandbox sandbox({QStringLiteral("--time-scale"), QStringLiteral("600")});
  QVERIFY(sandbox.Started());
  auto window = Window(sandbox.Settings(), 0ms);
  QVERIFY(window);
  {
    sending::CampaignStore store(*journal_);
    sending::PlanOptions options;
    options.text = "تخفیف زمستانی";
    const sending::RecipientTable list = sending::ReadTextList("09000000099\n", "list.txt");
    const sending::CampaignRecord campaign =
        store.Create({"winter", sandbox.Settings().endpointUrl, "demo", "30001234", false, "list.txt"},
                     sending::MakePlan(list, "list.txt", options));
    const sms::Client client(sandbox.Settings());
    const sending::CampaignRunResult run = sending::RunCampaign(
        store, *journal_, campaign, sending::ClientCampaignService(client, "demo", "demo-pass", campaign), {});
    QCOMPARE(run.end, sending::CampaignRunEnd::Done);
  }
  InboxDialog* dialog = OpenInbox(*window);
  QVERIFY(dialog);
  const QAbstractItemModel& rows = *Table(dialog)->model();
  InboxSync& sync = *SyncOf(*window);
  // Synced again until the answer has come.
  const auto answered = [&] {
    if (sync.Busy()) return false;
    if (RowWith(rows, InboxTableModel::kFrom, QStringLiteral("09000000099")) >= 0) return true;
    sync.SyncNow();
    return false;
  };
  QTRY_VERIFY_WITH_TIMEOUT(answered(), kDeadlineMs);
  const int reply = RowWith(rows, InboxTableModel::kFrom, QStringLiteral("09000000099"));
  QVERIFY(reply >= 0);
  dialog->Choose(reply);

  auto* conversation = dialog->findChild<QListWidget*>(QStringLiteral("lstConversation"));
  QCOMPARE(conversation->count(), 2);
  const QStringList sent = conversation->item(0)->text().split(u'\n');
  QVERIFY2(sent.at(0).startsWith(QStringLiteral("ارسال شده با ارسال به فهرست «winter»، ")), qPrintable(sent.at(0)));
  QCOMPARE(sent.at(1), QStringLiteral("تخفیف زمستانی"));
  const QStringList received = conversation->item(1)->text().split(u'\n');
  QVERIFY2(received.at(0).startsWith(QStringLiteral("دریافت شده، ")), qPrintable(received.at(0)));
  QCOMPARE(received.at(1), rows.index(reply, InboxTableModel::kText).data().toString());
  // Told apart by where they stand, not by their heading alone.
  QVERIFY(conversation->item(0)->textAlignment() != conversation->item(1)->textAlignment());
}

void SandboxWindowInboxTest::periodicSyncShowsTheUnreadLineAndOneLineWhileTheServiceIsDown() {
  // A port a sandbox listened on, and no longer does.
  auto first = std::make_unique<Sandbox>(QStringList{});
  QVERIFY(first->Started());
  const sms::ServiceSettings settings = first->Settings();
  const QString port = QString::fromStdString(settings.endpointUrl).section(u':', 2).section(u'/', 0, 0);
  first.reset();

  auto window = Window(settings, 50ms, false);
  QVERIFY(window);
  auto* status = window->Find<QPushButton>("btnInboxStatus");
  InboxSync& sync = *SyncOf(*window);

  // No password: nothing asked, and the line says why.
  QTRY_VERIFY(status->isVisible());
  QCOMPARE(status->toolTip(), QStringLiteral("برای گرفتن پیام‌های دریافتی، نام کاربری و کلمه عبور را در پنجره وارد نمایید"));
  QVERIFY(!sync.Busy());

  // The service down: one line, the failure's own, and no box.
  window->Edit("edPassword")->setText(QStringLiteral("demo-pass"));
  QTRY_VERIFY_WITH_TIMEOUT(status->toolTip().startsWith(QStringLiteral("گرفتن پیام‌های دریافتی نشد: ")), kDeadlineMs);
  QVERIFY2(!status->toolTip().contains(u'\n'), qPrintable(status->toolTip()));
  QVERIFY2(status->toolTip().contains(QStringLiteral("127.0.0.1:") + port), qPrintable(status->toolTip()));
  QCOMPARE(status->accessibleDescription(), status->toolTip());
  QVERIFY(window->dialogs.messages.isEmpty());
  QVERIFY(window->dialogs.errors.isEmpty());

  // Back on the same port: the next tick syncs, and the line is the unread count alone.
  Sandbox second({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:") + port});
  QVERIFY(second.Started());
  QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("1 پیام خوانده‌نشده"), kDeadlineMs);
  QCOMPARE(status->toolTip(), status->text());
  QCOMPARE(sync.Problem(), QString());

  // The line opens the dialog.
  QTest::mouseClick(status, Qt::LeftButton);
  QVERIFY(window->Window().findChild<InboxDialog*>());
  QVERIFY(window->dialogs.messages.isEmpty());
}

QTEST_MAIN(SandboxWindowInboxTest)
#include "SandboxWindowInboxTest.moc"
