// The program's one window: the inputs of the service operations, the recipients
// list, one button per operation and the result area.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "InboxSync.h"
#include "MessageCostLabel.h"
#include "ResultArea.h"
#include <smsdesk/Client.h>
#include <smsdesk/CampaignRun.h>
#include <smsdesk/Reconciliation.h>
#include <smsdesk/SendingDesk.h>

class CampaignDialog;
class PhoneBookDialog;
class CampaignWorker;
class Dialogs;
class DueCampaigns;
class KeptPasswordBox;
class HistoryDialog;
class InboxDialog;
class OptOutDialog;
class ServiceCallRunner;
class WindowTemplates;

namespace Ui {
class TfrmMain;
}

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  // trace, when set, is shown every exchange the window's actions make, on the thread
  // that runs the call.
  TfrmMain(sms::ServiceSettings settings, Dialogs& dialogs, QWidget* parent = nullptr,
           sms::ExchangeTrace trace = {});
  // A call still running is abandoned; the worker ends before the window goes.
  ~TfrmMain() override;

  // Texts of the service's codes; the empty text for a code not listed.
  static QString GetSendResultText(std::int32_t code);
  static QString GetDeliveryResultText(std::int32_t code);
  static QString GetDeliveryStateText(std::int32_t code);
  // A state as the service client keeps it, past 32 bits too: one past them is not listed.
  static QString GetDeliveryStateText(sms::DeliveryState code);

  // Fills the user name and sender number boxes with what the settings hold; an empty
  // text leaves its box as it is. The password is always typed.
  void PrefillAccount(const QString& userName, const QString& senderNumber);

  // The send journal SendSMS writes each batch to, opened by the program; without one
  // (unusable says why) a send goes as before, with a line saying it is not journalled.
  // Writes a line when earlier batches of this endpoint are still unknown.
  void UseSendJournal(std::shared_ptr<smsdesk::sending::SendJournal> journal,
                      std::string unusable, smsdesk::sending::ReconcileOptions options);

  // The zone the campaign dialog reads scheduled times and send windows in; without one,
  // this machine's.
  void UseTimeZone(std::string zone);

  // The keywords and pace of the received messages' sync (every 2 minutes unless told), which
  // starts with the journal.
  void UseInboxSync(InboxSync::Choices choices);

  // Whether a service call runs; the window then ignores clicks and keys.
  bool CallInProgress() const;
  // Whether a campaign is being sent; the window takes clicks and keys meanwhile.
  bool CampaignInProgress() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void btnAddNumberClick();
  void btnDeleteNumberClick();
  void btnSendSMSClick();
  void btnGetCreditClick();
  void btnGetDeliveryClick();
  void btnGetInboxCountClick();
  void btnGetMessagesClick();
  void btnSendToListClick();
  void btnHistoryClick();
  void btnOptOutsClick();
  // The line of the campaign running: the campaign dialog, opened on it.
  void btnCampaignStatusClick();
  void btnPhoneBookClick();
  // «پیام‌های دریافتی…» and the unread line: the inbox dialog, opened or raised.
  void btnInboxClick();

  // The campaign dialog, opened or raised, with the phone book's group as its list; false when
  // OpenCampaignDialog would stop. A slot, for the phone book's campaignToGroupAsked.
  bool OpenCampaignDialogOnGroup(const QString& group);

 private:
  enum class RequiredInput { UserName, Password, SenderNumber, MessageText, Recipients, SmsId };
  struct InputCheck {
    QWidget* control;  // focused when the text is missing
    QString text;
    QString message;
  };
  // The part of an action that talks to the service: on the worker thread, with copies of
  // the inputs, never touching a control. It gives one call's Outcome, or what a send and
  // its journal did.
  template <class R>
  using ServiceCall = std::function<R(const sms::Client& client)>;
  // The rest of the action, back on the GUI thread with what the call gave.
  template <class R>
  using Presenter = std::function<void(const R& result)>;

  void ApplyAppearance();
  void ApplyAccessibleTexts();
  void ConnectHandlers();

  InputCheck CheckFor(RequiredInput input) const;
  // Checks the inputs in order; the first one missing gets the focus and its message.
  bool InputsPresent(std::initializer_list<RequiredInput> inputs);

  // Asks before sending to rows that do not look like mobile numbers.
  bool WrongRowsConfirmed();
  // Asks before sending again a batch the journal shows accepted within 10 minutes.
  bool RepeatConfirmed();
  smsdesk::sending::OneBatch BatchAsTyped() const;

  QStringList RecipientNumbers() const;
  std::string UserName() const;
  std::string Password() const;
  QString MessageText() const;

  void UpdateMessageCost();

  // Shows an error that escapes a handler in the standard error box.
  void RunHandler(const std::function<void()>& handler);
  template <class R>
  void RunServiceCall(ServiceCall<R> call, Presenter<R> present);
  // The message box of a failed exchange, before the result says anything.
  void ShowFailure(const sms::Failure& failure);

  std::unique_ptr<Ui::TfrmMain> ui_;
  sms::ServiceSettings settings_;
  sms::ExchangeTrace trace_;
  Dialogs& dialogs_;
  ResultArea result_;
  MessageCostLabel messageCost_;
  bool messagePasteCut_ = false;
  // After a send whose answer did not come: the service's list of sent messages, asked on
  // the worker while the failure box is open; its verdict goes into the box's detail, and its
  // line into the result area once the box is closed.
  struct LostReplyCheck;
  void CheckLostReply(const smsdesk::sending::SendOutcome& sent, std::shared_ptr<LostReplyCheck> check);
  // The campaign worker, on the journal's folder; a line for campaigns left unfinished.
  void UseCampaigns();
  // The campaign dialog, opened or raised; false when an input check or the journal stopped it.
  bool OpenCampaignDialog();
  // The status line follows the worker's run: its name and progress, then how it ended.
  void ShowCampaignLine(const QString& state);
  void ShowCampaignStarted();
  void ShowCampaignProgress(const smsdesk::sending::CampaignProgress& progress);
  void ShowCampaignEnd(const smsdesk::sending::CampaignRunResult& result, const QString& problem);
  // Closing while a campaign runs asks first; true when the window may close now.
  bool CloseConfirmed();
  // Whether the history and opt-out dialogs have the journal they read; when not, the user
  // is told why.
  bool JournalUsable();

  std::shared_ptr<smsdesk::sending::SendJournal> journal_;
  std::string journalUnusable_;
  bool journalOffered_ = false;  // UseSendJournal was called
  smsdesk::sending::ReconcileOptions checkOptions_;
  // Campaigns run here, so that their dialog may close; it needs the journal.
  std::unique_ptr<CampaignWorker> campaigns_;
  QPointer<CampaignDialog> campaignDialog_;
  QPointer<HistoryDialog> historyDialog_;
  QPointer<OptOutDialog> optOutDialog_;
  // Scheduled campaigns and the keyring's password: the worker runs due campaigns while the
  // window is open, and the password box may keep its password in the desktop's keyring.
  std::string timeZone_;
  std::unique_ptr<KeptPasswordBox> keptPassword_;
  std::unique_ptr<DueCampaigns> dueCampaigns_;
  // The user asked to close while a campaign ran: the window closes once its batch is in.
  bool closeAfterCampaign_ = false;
  QPointer<PhoneBookDialog> phoneBook_;
  // The received messages: synced while the window is open, its line the unread count (or why
  // the last sync failed), and their dialog.
  void UseInbox();
  void ShowInboxLine();
  InboxSync::Choices inboxChoices_;
  std::unique_ptr<InboxSync> inboxSync_;
  QPointer<InboxDialog> inboxDialog_;
  // The template chooser beside the message, and its button.
  std::unique_ptr<WindowTemplates> templates_;
  std::unique_ptr<ServiceCallRunner> calls_;  // last: abandoned and joined first
};
