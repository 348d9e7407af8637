// Writes the documentation's pictures of the window, rendered offscreen, into a folder:
// window.png as it first shows and, given the address of a sandbox serving the demo
// accounts, paste.png (a pasted list, checked, and the cost label), send.png (its send),
// delivery.png (its report), failure.png (the failure box with its details open), dark.png
// (the send in a dark colour scheme), scale2.png (the send at scale 2), campaign-plan.png (the
// campaign dialog with a CSV list planned), campaign-report.png (its report once sent),
// campaign-sends.png, campaign-sends-dark.png (its sends tab mid-run, in a light and a dark
// colour scheme), and in the light and dark schemes campaign-window.png (the window's line of
// a campaign mid-run), history.png (what was sent) and opt-out.png (the opt-out list), each
// dark one with "-dark"; campaign-schedule.png (a later time and daily hours picked under a
// Persian locale) and campaign-scheduled.png (the sends tab listing it with its time); and,
// without a sandbox too, phone-book.png (the phone book, a group chosen and a name typed),
// phone-book-import.png (a list's import preview) and phone-book-edit.png (a contact edited); and
// inbox.png (the received messages under a Persian locale, the conversation of a campaign's
// send and its reply beside them) and campaign-group.png (the campaign dialog on a group of the
// phone book, with a template).
#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>

#include <smsdesk/CampaignPlan.h>
#include <smsdesk/CampaignRun.h>
#include <smsdesk/CampaignStore.h>
#include <smsdesk/ContactsDesk.h>
#include <smsdesk/RecipientTable.h>
#include <smsdesk/SendJournal.h>

#include "CampaignDialog.h"
#include "ContactEditDialog.h"
#include "ContactImportDialog.h"
#include "PhoneBookDialog.h"
#include "CampaignSendsModel.h"
#include "FixedColours.h"
#include "HistoryDialog.h"
#include "InboxDialog.h"
#include "InboxSync.h"
#include "InboxTableModel.h"
#include "OptOutDialog.h"
#include "QtDialogs.h"
#include "SendGate.h"
#include "uMain.h"

namespace {

constexpr int kDeadlineMs = 20000;
const QString kPastedList = QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷\n+989000000007, 0935123456\t09121234567");
const QString kBlockedLine = QStringLiteral("شماره = 09000000007, وضعيت = مسدود شده توسط مقصد");
// A customer list as a spreadsheet program writes it: a duplicate and a wrong row among them,
// and the sandbox's test numbers that end not delivered (2) and blocked (7).
const QByteArray kCustomerList = QStringLiteral(
    "name,mobile,city\r\nسارا,09121234567,تهران\r\nعلی,09351234567,شیراز\r\nمریم,09191234567,تبریز\r\n"
    "رضا,09000000002,اصفهان\r\nنگار,09000000007,مشهد\r\nسارا,09121234567,تهران\r\nحسین,0912123,کرج\r\n")
                                     .toUtf8();

// Runs the event loop until done() holds or the deadline passes.
bool WaitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(kDeadlineMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

// The real boxes, but the question before sending to the pasted list's wrong row is
// answered yes: the pictures show the send.
class PictureDialogs final : public Dialogs {
 public:
  explicit PictureDialogs(QtDialogs& real) : real_(real) {}
  void ShowMessage(const QString& text) override { real_.ShowMessage(text); }
  void ShowFailure(const QString& text, const QString& detail) override {
    real_.ShowFailure(text, detail);
  }
  QString InputBox(const QString& caption, const QString& prompt,
                   const QString& startText) override {
    return real_.InputBox(caption, prompt, startText);
  }
  void ShowError(const QString& text) override { real_.ShowError(text); }
  bool Ask(const QString&) override { return true; }

 private:
  QtDialogs& real_;
};

class Scenes {
 public:
  Scenes(QDir folder, Dialogs& dialogs) : folder_(std::move(folder)), dialogs_(dialogs) {}

  bool FirstShow() {
    TfrmMain window(sms::BuiltInServiceSettings(), dialogs_);
    return Save(window, "window.png");
  }

  bool SendAndDelivery(const QString& endpoint) {
    TfrmMain window(SettingsFor(endpoint), dialogs_);
    FillDemoAccount(window);
    PasteMessageAndList(window);

    if (!Save(window, "paste.png")) return false;
    if (!Press(window, "btnSendSMS") || !Save(window, "send.png")) return false;
    const auto* result = Find<QPlainTextEdit>(window, "memResult");
    const bool reported = WaitFor([&] {
      return Press(window, "btnGetDelivery") && result->toPlainText().contains(kBlockedLine);
    });
    return reported && Save(window, "delivery.png");
  }

  // The send, in a dark colour scheme and drawn at twice the pixels of a scale 1 screen.
  bool DarkAndScaled(const QString& endpoint) {
    const QPalette light = QApplication::palette();
    QApplication::setPalette(ExampleDarkPalette());
    bool saved = false;
    {
      TfrmMain window(SettingsFor(endpoint), dialogs_);
      FillDemoAccount(window);
      PasteMessageAndList(window);
      saved = Press(window, "btnSendSMS") && Save(window, "dark.png");
    }
    QApplication::setPalette(light);
    TfrmMain window(SettingsFor(endpoint), dialogs_);
    FillDemoAccount(window);
    PasteMessageAndList(window);
    return saved && Press(window, "btnSendSMS") && SaveAtScale(window, "scale2.png", 2);
  }

  // The campaign dialog with a customer list planned, then its report once the campaign went.
  bool Campaign(const QString& endpoint) {
    QTemporaryDir state;
    TfrmMain window(SettingsFor(endpoint), dialogs_);
    CampaignDialog* dialog = PlannedDialog(window, state, kCustomerList,
                                           QStringLiteral("{name} عزیز، فروشگاه {city} فردا باز است."),
                                           QStringLiteral("بازگشایی"));
    if (!dialog || !Save(*dialog, "campaign-plan.png")) return false;

    dialog->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->click();
    if (!WaitFor([&] { return !window.CampaignInProgress(); })) return false;
    dialog->findChild<QTabWidget*>(QStringLiteral("tabCampaign"))->setCurrentIndex(2);
    const auto* totals = dialog->findChild<QLabel*>(QStringLiteral("lblTotals"));
    const bool final = WaitFor([&] {
      if (dialog->Busy()) return false;
      if (totals->text().endsWith(QStringLiteral("پایانی"))) return true;
      dialog->findChild<QAbstractButton*>(QStringLiteral("btnRefresh"))->click();
      return false;
    });
    return final && Save(*dialog, "campaign-report.png");
  }

  // A campaign set for a later day inside daily hours, under a Persian locale so that its
  // date is picked in the Solar Hijri calendar; then the sends tab that lists it with its time.
  bool ScheduledCampaign(const QString& endpoint) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QTemporaryDir state;
    TfrmMain window(SettingsFor(endpoint), dialogs_);
    window.UseTimeZone("Asia/Tehran");
    CampaignDialog* dialog = PlannedDialog(window, state, kCustomerList,
                                           QStringLiteral("{name} عزیز، فروشگاه {city} فردا باز است."),
                                           QStringLiteral("یادآوری صبح"));
    bool saved = false;
    if (dialog) {
      dialog->findChild<QRadioButton*>(QStringLiteral("rbSendLater"))->setChecked(true);
      dialog->findChild<QDateTimeEdit*>(QStringLiteral("dteSendAt"))
          ->setDateTime(QDateTime(QDate(2027, 1, 5), QTime(9, 0)));
      dialog->findChild<QCheckBox*>(QStringLiteral("chkSendWindow"))->setChecked(true);
      dialog->findChild<QTimeEdit*>(QStringLiteral("tmeWindowFrom"))->setTime(QTime(9, 0));
      dialog->findChild<QTimeEdit*>(QStringLiteral("tmeWindowTo"))->setTime(QTime(18, 0));
      saved = Save(*dialog, "campaign-schedule.png");
      dialog->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->click();
      auto* sends = dialog->findChild<QTableView*>(QStringLiteral("tblCampaigns"));
      sends->scrollTo(sends->model()->index(0, CampaignSendsModel::kWindow));
      saved = saved && Save(*dialog, "campaign-scheduled.png");
    }
    QLocale::setDefault(before);
    return saved;
  }

  // The sends tab while a campaign of 400 (one text, four batches) runs, pictured as the
  // table takes in a batch.
  bool CampaignMidRun(const QString& endpoint, bool dark, const char* file) {
    const QPalette light = QApplication::palette();
    if (dark) QApplication::setPalette(ExampleDarkPalette());
    const std::unique_ptr<const QPalette, void (*)(const QPalette*)> restore(
        &light, [](const QPalette* palette) { QApplication::setPalette(*palette); });
    QByteArray rows = "name,mobile\r\n";
    for (int i = 0; i < 400; ++i) {
      rows += QStringLiteral("مشتری %1,0912%2\r\n").arg(i + 1).arg(i, 7, 10, QLatin1Char('0')).toUtf8();
    }
    QTemporaryDir state;
    TfrmMain window(SettingsFor(endpoint), dialogs_);
    CampaignDialog* dialog = PlannedDialog(window, state, rows, QStringLiteral("حراج زمستانی از فردا در همه شعبه‌ها."),
                                           QStringLiteral("حراج زمستانی"));
    if (!dialog) return false;
    // A batch done, and at best the next one caught in flight.
    bool saved = false;
    bool inFlightShown = false;
    const QAbstractItemModel* sends = dialog->findChild<QTableView*>(QStringLiteral("tblCampaigns"))->model();
    const auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("pbrCampaign"));
    QObject::connect(sends, &QAbstractItemModel::dataChanged, dialog, [&] {
      const bool inFlight = sends->index(0, 8).data().toInt() > 0;
      if (inFlightShown || (saved && !inFlight) || !window.CampaignInProgress() ||
          sends->index(0, 3).data().toInt() == 0 || progress->value() == 0) {
        return;
      }
      saved = dialog->grab().save(folder_.filePath(QString::fromLatin1(file)), "PNG");
      inFlightShown = saved && inFlight;
    });
    dialog->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->click();
    return WaitFor([&] { return !window.CampaignInProgress(); }) && saved;
  }

  // The window with a campaign held mid-run, its dialog closed; then the history of its
  // batches and the opt-out list, in the scheme the palette gives.
  bool CampaignWindowAndRecords(const QString& endpoint, const QString& suffix) {
    QTemporaryDir state;
    QFile list(state.filePath(QStringLiteral("customers.txt")));
    if (!state.isValid() || !list.open(QIODevice::WriteOnly)) return false;
    for (int i = 0; i < 450; ++i) list.write(QStringLiteral("0912%1\n").arg(i, 7, 10, QLatin1Char('0')).toUtf8());
    list.close();
    SendGate gate;
    gate.Allow(2);
    TfrmMain window(SettingsFor(endpoint), dialogs_, nullptr, gate.Trace());
    FillDemoAccount(window);
    window.UseSendJournal(std::make_shared<smsdesk::sending::SendJournal>(
                              smsdesk::sending::SendJournal::Open(state.path().toStdString())),
                          "", {});
    Find<QPlainTextEdit>(window, "memMessage")->setPlainText(QStringLiteral("تخفیف نوروزی فروشگاه از فردا"));
    Find<QAbstractButton>(window, "btnSendToList")->click();
    auto* dialog = window.findChild<CampaignDialog*>();
    if (!dialog) return false;
    dialog->findChild<QLineEdit*>(QStringLiteral("edCampaignName"))->setText(QStringLiteral("نوروز"));
    dialog->findChild<QLineEdit*>(QStringLiteral("edListFile"))->setText(list.fileName());
    dialog->findChild<QAbstractButton*>(QStringLiteral("btnPlan"))->click();
    if (!WaitFor([&] { return !dialog->Busy(); })) return false;
    dialog->findChild<QAbstractButton*>(QStringLiteral("btnStart"))->click();
    const auto* status = Find<QAbstractButton>(window, "btnCampaignStatus");
    const bool held = WaitFor([&] { return gate.Held() && status->text().contains(QStringLiteral("دسته 2")); });
    dialog->close();
    const bool saved = held && Save(window, qPrintable(QStringLiteral("campaign-window%1.png").arg(suffix)));
    gate.Allow(-1);
    if (!saved || !WaitFor([&] { return !window.CampaignInProgress(); })) return false;

    Find<QAbstractButton>(window, "btnHistory")->click();
    auto* history = window.findChild<HistoryDialog*>();
    if (!history || !Save(*history, qPrintable(QStringLiteral("history%1.png").arg(suffix)))) return false;
    history->close();

    Find<QAbstractButton>(window, "btnOptOuts")->click();
    auto* optOuts = window.findChild<OptOutDialog*>();
    if (!optOuts) return false;
    auto* number = optOuts->findChild<QLineEdit*>(QStringLiteral("edOptOutNumber"));
    for (const char* typed : {"09121234567", "+98 935 123 4567", "0912-000-0007"}) {
      number->setText(QString::fromUtf8(typed));
      optOuts->AddTyped();
    }
    return Save(*optOuts, qPrintable(QStringLiteral("opt-out%1.png").arg(suffix)));
  }

  // The phone book over the customer list kept in two groups, a name typed with an Arabic yeh.
  bool PhoneBook() {
    QTemporaryDir state;
    if (!state.isValid()) return false;
    const auto journal = KeptCustomers(state);
    TfrmMain window(sms::BuiltInServiceSettings(), dialogs_);
    window.show();
    window.UseSendJournal(journal, "", {});
    Find<QAbstractButton>(window, "btnPhoneBook")->click();
    auto* dialog = window.findChild<PhoneBookDialog*>();
    if (!dialog) return false;
    dialog->findChild<QLineEdit*>(QStringLiteral("edSearch"))->setText(QStringLiteral("علي"));
    if (!Save(*dialog, "phone-book.png")) return false;
    return PhoneBookImportAndEdit(state, *journal, *dialog);
  }

  // The import preview of the customer list, the group «ویژه» chosen and a new one typed; then
  // a contact's edit, with its fields and groups.
  bool PhoneBookImportAndEdit(const QTemporaryDir& state, smsdesk::sending::SendJournal& journal,
                              PhoneBookDialog& phoneBook) {
    QFile file(state.filePath(QStringLiteral("branch.csv")));
    if (!file.open(QIODevice::WriteOnly) || file.write(kCustomerList) < 0) return false;
    file.close();
    const std::vector<std::string> groups{"مشتریان", "ویژه"};
    ContactImportDialog preview(file.fileName().toStdString(), groups, std::string("ویژه"), &phoneBook);
    preview.findChild<QLineEdit*>(QStringLiteral("edNewGroup"))->setText(QStringLiteral("شعبه شیراز"));
    if (!Save(preview, "phone-book-import.png")) return false;
    preview.close();
    smsdesk::sending::ContactChange more;
    more.fields = {{"تولد", "۱۳۷۰/۰۵/۱۲"}};
    const smsdesk::sending::Contact ali = smsdesk::sending::ContactsDesk(journal).Edit("09351234567", more);
    ContactEditDialog edit(journal, dialogs_, groups, ali, std::nullopt, &phoneBook);
    return Save(edit, "phone-book-edit.png");
  }

  // The demo account's received messages and the answer of the sandbox's number that replies
  // to a campaign, one sender kept as a contact, under a Persian locale; that answer chosen.
  bool Inbox(const QString& endpoint) {
    namespace sending = smsdesk::sending;
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    const std::unique_ptr<const QLocale, void (*)(const QLocale*)> restore(
        &before, [](const QLocale* locale) { QLocale::setDefault(*locale); });
    QTemporaryDir state;
    if (!state.isValid()) return false;
    auto journal = std::make_shared<sending::SendJournal>(sending::SendJournal::Open(state.path().toStdString()));
    sending::ContactsDesk(*journal).Import(
        sending::ReadCsvList("name,mobile\r\nسارا,09121110001\r\n", "contacts.csv"), "contacts.csv", {});
    {
      sending::CampaignStore store(*journal);
      sending::PlanOptions options;
      options.text = "تخفیف نوروزی فروشگاه از فردا";
      const sending::RecipientTable list = sending::ReadTextList("09000000099\n", "list.txt");
      const sending::CampaignRecord campaign =
          store.Create({"نوروز", endpoint.toStdString(), "demo", "30001234", false, "list.txt"},
                       sending::MakePlan(list, "list.txt", options));
      const sms::Client client(SettingsFor(endpoint));
      if (sending::RunCampaign(store, *journal, campaign,
                               sending::ClientCampaignService(client, "demo", "demo-pass", campaign), {})
              .end != sending::CampaignRunEnd::Done) {
        return false;
      }
    }
    TfrmMain window(SettingsFor(endpoint), dialogs_);
    FillDemoAccount(window);
    window.UseInboxSync({{"لغو"}, std::chrono::milliseconds(0)});
    window.UseSendJournal(journal, "", {});
    Find<QAbstractButton>(window, "btnInbox")->click();
    auto* dialog = window.findChild<InboxDialog*>();
    auto* sync = window.findChild<InboxSync*>();
    if (!dialog || !sync) return false;
    auto* table = dialog->findChild<QTableView*>(QStringLiteral("tblInbox"));
    // Synced again until the answer has come.
    int answer = -1;
    const bool answered = WaitFor([&] {
      if (sync->Busy()) return false;
      const QModelIndexList found = table->model()->match(table->model()->index(0, InboxTableModel::kFrom),
                                                          Qt::DisplayRole, QStringLiteral("09000000099"), 1,
                                                          Qt::MatchContains);
      if (!found.isEmpty()) answer = found.first().row();
      if (answer < 0) sync->SyncNow();
      return answer >= 0;
    });
    if (!answered) return false;
    dialog->Choose(answer);
    return Save(*dialog, "inbox.png");
  }

  // The campaign dialog opened on the phone book's customers, as the phone book asks the
  // window to, less the vip group, with a kept template as the text, planned.
  bool CampaignFromGroup(const QString& endpoint) {
    QTemporaryDir state;
    if (!state.isValid()) return false;
    const auto journal = KeptCustomers(state);
    smsdesk::sending::ContactsDesk(*journal).AddTemplate("بازگشایی", "{name} عزیز، فروشگاه {city} فردا باز است.");
    TfrmMain window(SettingsFor(endpoint), dialogs_);
    FillDemoAccount(window);
    window.UseSendJournal(journal, "", {});
    bool opened = false;
    if (!QMetaObject::invokeMethod(&window, "OpenCampaignDialogOnGroup", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, opened), Q_ARG(QString, QStringLiteral("مشتریان"))) ||
        !opened) {
      return false;
    }
    auto* dialog = window.findChild<CampaignDialog*>();
    dialog->findChild<QLineEdit*>(QStringLiteral("edCampaignName"))->setText(QStringLiteral("بازگشایی"));
    for (const char* name : {"cbxExceptGroup", "cbxPlanTemplate"}) {
      auto* box = dialog->findChild<QComboBox*>(QString::fromLatin1(name));
      const int at = box->count() - 1;  // the vip group; the one template
      box->setCurrentIndex(at);
      emit box->activated(at);
    }
    dialog->findChild<QAbstractButton*>(QStringLiteral("btnPlan"))->click();
    return WaitFor([&] { return !dialog->Busy(); }) && Save(*dialog, "campaign-group.png");
  }

  // The box is modal: it is caught, opened and pictured from inside its own event loop.
  bool FailureBox(const QString& endpoint) {
    TfrmMain window(SettingsFor(endpoint + QStringLiteral("-no-such-service")), dialogs_);
    FillDemoAccount(window);
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The timer may fire before the box is open; the next tick tries again.
      if (!box) return;
      // Stopped first, because processEvents below could otherwise run this handler inside itself.
      poll.stop();
      for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();  // Show Details...
      }
      // Lets the opened box lay itself out before it is grabbed.
      QCoreApplication::processEvents();
      saved = box->grab().save(folder_.filePath(QStringLiteral("failure.png")), "PNG");
      // Ends the box's event loop; until then the click in Press cannot return.
      box->button(QMessageBox::Ok)->click();
    });
    // Must run before Press, which blocks while the box is open. saved is read after Press, so the
    // order of the operands matters.
    poll.start(10);
    return Press(window, "btnGetCredit") && saved;
  }

 private:
  // The window's campaign dialog, with a journal in state and the list (CSV bytes) planned
  // as name with message; null when it did not come to a plan.
  CampaignDialog* PlannedDialog(TfrmMain& window, const QTemporaryDir& state, const QByteArray& list,
                                const QString& message, const QString& name) {
    QFile file(state.filePath(QStringLiteral("customers.csv")));
    if (!state.isValid() || !file.open(QIODevice::WriteOnly) || file.write(list) < 0) return nullptr;
    file.close();
    FillDemoAccount(window);
    window.UseSendJournal(std::make_shared<smsdesk::sending::SendJournal>(
                              smsdesk::sending::SendJournal::Open(state.path().toStdString())),
                          "", {});
    Find<QPlainTextEdit>(window, "memMessage")->setPlainText(message);
    Find<QAbstractButton>(window, "btnSendToList")->click();
    auto* dialog = window.findChild<CampaignDialog*>();
    if (!dialog) return nullptr;
    dialog->findChild<QLineEdit*>(QStringLiteral("edCampaignName"))->setText(name);
    dialog->findChild<QLineEdit*>(QStringLiteral("edListFile"))->setText(file.fileName());
    dialog->findChild<QAbstractButton*>(QStringLiteral("btnPlan"))->click();
    return WaitFor([&] { return !dialog->Busy(); }) ? dialog : nullptr;
  }

  // A journal in state keeping the customer list as the group «مشتریان», one of them also «ویژه».
  static std::shared_ptr<smsdesk::sending::SendJournal> KeptCustomers(const QTemporaryDir& state) {
    auto journal = std::make_shared<smsdesk::sending::SendJournal>(
        smsdesk::sending::SendJournal::Open(state.path().toStdString()));
    smsdesk::sending::ContactsDesk contacts(*journal);
    smsdesk::sending::ImportOptions customers;
    customers.groups = {"مشتریان"};
    contacts.Import(smsdesk::sending::ReadCsvList(kCustomerList.toStdString(), "customers.csv"), "customers.csv",
                    customers);
    smsdesk::sending::ContactChange vip;
    vip.joinGroups = {"ویژه"};
    contacts.Edit("09351234567", vip);
    return journal;
  }

  template <typename Control>
  static Control* Find(TfrmMain& window, const char* name) {
    // Looks the control up by object name, so the names used here must match those set in
    // TfrmMain.
    return window.findChild<Control*>(QString::fromLatin1(name));
  }

  static sms::ServiceSettings SettingsFor(const QString& endpoint) {
    sms::ServiceSettings settings = sms::BuiltInServiceSettings();
    settings.endpointUrl = endpoint.toStdString();
    return settings;
  }

  static void FillDemoAccount(TfrmMain& window) {
    window.show();
    Find<QLineEdit>(window, "edUserName")->setText(QStringLiteral("demo"));
    Find<QLineEdit>(window, "edPassword")->setText(QStringLiteral("demo-pass"));
    Find<QLineEdit>(window, "edSenderNumber")->setText(QStringLiteral("30001234"));
  }

  static void PasteMessageAndList(TfrmMain& window) {
    Find<QPlainTextEdit>(window, "memMessage")->setPlainText(QStringLiteral("سلام، جلسه فردا ساعت 10 است."));
    QApplication::clipboard()->setText(kPastedList);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(Find<QListWidget>(window, "lbxToNumbers"), &paste);
  }

  // Clicks a button and waits for the call it starts to end.
  static bool Press(TfrmMain& window, const char* button) {
    // True means only that no call is running any more, not that the call succeeded.
    Find<QAbstractButton>(window, button)->click();
    return WaitFor([&window] { return !window.CallInProgress(); });
  }

  bool Save(QWidget& window, const char* file) {
    window.show();
    QCoreApplication::processEvents();
    return window.grab().save(folder_.filePath(QString::fromLatin1(file)), "PNG");
  }

  // Every widget drawn again at scale times the pixels: text and lines as a screen of that
  // scale shows them.
  bool SaveAtScale(TfrmMain& window, const char* file, int scale) {
    window.show();
    QCoreApplication::processEvents();
    QImage image(window.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    window.render(&image);
    return image.save(folder_.filePath(QString::fromLatin1(file)), "PNG");
  }

  QDir folder_;
  Dialogs& dialogs_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 2 || arguments.size() > 3) {
    QTextStream(stderr) << "usage: smsdesk-screenshot OUTPUT_FOLDER [SANDBOX_ENDPOINT_URL]\n";
    return 2;
  }
  const QDir folder(arguments.at(1));
  if (!folder.mkpath(QStringLiteral("."))) {
    QTextStream(stderr) << "smsdesk-screenshot: cannot make " << folder.path() << '\n';
    return 1;
  }

  QtDialogs boxes(QStringLiteral("smsdesk"));
  PictureDialogs dialogs(boxes);
  Scenes scenes(folder, dialogs);
  bool written = scenes.FirstShow() && scenes.PhoneBook();
  if (arguments.size() == 3) {
    written = written && scenes.SendAndDelivery(arguments.at(2)) && scenes.FailureBox(arguments.at(2)) &&
              scenes.DarkAndScaled(arguments.at(2)) && scenes.Campaign(arguments.at(2)) &&
              scenes.CampaignFromGroup(arguments.at(2)) &&
              scenes.ScheduledCampaign(arguments.at(2)) &&
              scenes.CampaignMidRun(arguments.at(2), false, "campaign-sends.png") &&
              scenes.CampaignMidRun(arguments.at(2), true, "campaign-sends-dark.png") &&
              scenes.CampaignWindowAndRecords(arguments.at(2), QString()) && scenes.Inbox(arguments.at(2));
    const QPalette light = QApplication::palette();
    QApplication::setPalette(ExampleDarkPalette());
    written = written && scenes.CampaignWindowAndRecords(arguments.at(2), QStringLiteral("-dark"));
    QApplication::setPalette(light);
  }
  if (!written) {
    QTextStream(stderr) << "smsdesk-screenshot: a picture could not be made\n";
  }
  return written ? 0 : 1;
}
