#include "uMain.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <smsdesk/CampaignCounts.h>
#include <smsdesk/Client.h>
#include <smsdesk/SendingDesk.h>

#include "AccessibleTexts.h"
#include "AsciiDigitsValidator.h"
#include "CampaignDialog.h"
#include "CampaignTexts.h"
#include "CampaignWorker.h"
#include "DueCampaigns.h"
#include "KeptPasswordBox.h"
#include "PhoneBookDialog.h"
#include "CodeTexts.h"
#include "Dialogs.h"
#include "ErrorBoxText.h"
#include "FixedColours.h"
#include "GeneralNumberFormat.h"
#include "HintTexts.h"
#include "HistoryDialog.h"
#include "InboxDialog.h"
#include "InboxTexts.h"
#include "IntegerText.h"
#include "MessageBlock.h"
#include "OptOutDialog.h"
#include "RecipientList.h"
#include "SendJournalLines.h"
#include "ServiceCallRunner.h"
#include "ui_uMain.h"
#include "uSmsUtils.h"
#include "WindowTemplates.h"

namespace {

constexpr int kMessageMaxLength = 500;
constexpr int kRecipientRowHeight = 13;

// The page that the delivery and message-list actions ask for.
constexpr std::int32_t kFirstIndex = 1;
constexpr std::int32_t kPageSize = 10;
constexpr std::int32_t kListedMessageType = 2;
// Between a delivery report's code and its listing: 34 hyphens.
const QString kDeliveryRule = QStringLiteral("----------------------------------");

// What a send did on the worker: the send's own outcome, and its journal's part.
struct SendAttempt {
  smsdesk::sending::SendOutcome sent;
  // Batches an earlier run left open, settled before this one went.
  std::vector<smsdesk::sending::SettledRow> earlier;
  std::string journalProblem;  // why the batch is not journalled, if it is not
};

// Below a send's result: earlier batches settled first, and a send the journal missed.
void WriteEarlierLines(ResultArea& result, const SendAttempt& attempt) {
  for (const smsdesk::sending::SettledRow& earlier : attempt.earlier) {
    if (earlier.finding) result.Append(EarlierBatchLine(earlier.before, *earlier.finding));
  }
  if (!attempt.journalProblem.empty()) result.Append(NotJournalledLine(attempt.journalProblem));
}

}  // namespace

// A send whose reply was lost, while the service's list is asked: the failure box's detail
// follows the check, and its line goes into the result area once the box is closed.
struct TfrmMain::LostReplyCheck {
  LiveText detail{QString()};
  QString failureDetail;  // what went wrong, below the verdict
  bool resultWritten = false;
  std::optional<smsdesk::sending::SendOutcome> settled;  // found while the box was open
};

namespace {

// Tahoma where it is installed; elsewhere DejaVu Sans, which has the Persian letters
// with their joining forms and, at 11 px, a 13 px line as Tahoma has (a font made for
// Arabic script alone takes nearly twice that).
QFont TahomaFont(int pixelSize, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

// A text counts as missing when only characters with codes up to 32 make it up.
bool IsBlank(const QString& text) {
  // An empty text never enters the loop and so counts as blank, as does "\r\n" with its codes 13
  // and 10. A no-break space, code 160, counts as content.
  for (const QChar character : text) {
    if (character.unicode() > u' ') {
      return false;
    }
  }
  return true;
}

bool IsEnterKey(const QKeyEvent& event) {
  // The keypad's Enter carries the keypad flag, so that flag is dropped before the test. With
  // Ctrl, Shift or Alt held the key does not count.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
         modifiers == Qt::NoModifier;
}

QString ExchangeFailureText() { return QString::fromUtf8(sms::kExchangeFailureMessage); }

QString WrongCredentialsText() { return QString::fromUtf8(sms::WrongCredentialsText()); }

std::unique_ptr<Ui::TfrmMain> SetUpForm(QWidget& window) {
  // Set before the controls are made, so that none lays its text out in another font first.
  window.setFont(TahomaFont(11));
  auto ui = std::make_unique<Ui::TfrmMain>();
  ui->setupUi(&window);
  return ui;
}

}  // namespace

TfrmMain::TfrmMain(sms::ServiceSettings settings, Dialogs& dialogs, QWidget* parent,
                   sms::ExchangeTrace trace)
    : QWidget(parent),
      ui_(SetUpForm(*this)),
      settings_(std::move(settings)),
      trace_(std::move(trace)),
      dialogs_(dialogs),
      result_(*ui_->memResult),
      messageCost_(*ui_->lblMessageCost),
      calls_(std::make_unique<ServiceCallRunner>(*this)) {
  ApplyAppearance();
  ApplyAccessibleTexts();
  ConnectHandlers();
  UpdateMessageCost();
  keptPassword_ = std::make_unique<KeptPasswordBox>(*ui_->edUserName, *ui_->edPassword, settings_, trace_, dialogs_,
                                                    [this](const QString& line) { result_.Append(line); });
  templates_ = std::make_unique<WindowTemplates>(*ui_->pnlInfo, *ui_->memMessage, dialogs_, *ui_->btnInboxStatus);
  ui_->edUserName->setFocus();
}

TfrmMain::~TfrmMain() {
  delete historyDialog_;
  delete optOutDialog_;
  delete campaignDialog_;
  delete inboxDialog_;
  inboxSync_.reset();
  dueCampaigns_.reset();
  campaigns_.reset();
  templates_.reset();
  calls_.reset();
  // The controls go after this object's own parts: what they signal then is not for us.
  disconnect(ui_->lbxToNumbers->model(), nullptr, this, nullptr);
  disconnect(ui_->memMessage, nullptr, this, nullptr);
}

void TfrmMain::UseSendJournal(std::shared_ptr<smsdesk::sending::SendJournal> journal,
                              std::string unusable, smsdesk::sending::ReconcileOptions options) {
  journal_ = std::move(journal);
  journalUnusable_ = std::move(unusable);
  journalOffered_ = true;
  checkOptions_ = options;
  templates_->UseJournal(journal_, journalUnusable_);
  if (!journal_) return;
  std::size_t open = 0;
  try {
    for (const auto& batch : journal_->InStates(
             {smsdesk::sending::BatchState::Sending, smsdesk::sending::BatchState::Unknown})) {
      open += batch.batch.endpoint == settings_.endpointUrl ? 1 : 0;
    }
  } catch (const smsdesk::sending::JournalError&) {
    // the next send says so
  }
  if (open > 0) result_.Append(UnsettledAtStartLine(open));
  UseCampaigns();
  UseInbox();
}

void TfrmMain::UseCampaigns() {
  namespace sending = smsdesk::sending;
  sending::CampaignRunOptions options;
  options.reconcile = checkOptions_;
  campaigns_ = std::make_unique<CampaignWorker>(settings_, trace_, journal_->File().parent_path(), options);
  connect(campaigns_.get(), &CampaignWorker::started, this, &TfrmMain::ShowCampaignStarted);
  connect(campaigns_.get(), &CampaignWorker::progressed, this, &TfrmMain::ShowCampaignProgress);
  connect(campaigns_.get(), &CampaignWorker::finished, this, &TfrmMain::ShowCampaignEnd);
  dueCampaigns_ = std::make_unique<DueCampaigns>(*campaigns_, settings_.endpointUrl, [this] {
    return DueCampaigns::Account{UserName(), sms::SecretText(Password())};
  }, this);
  QStringList unfinished;
  try {
    sending::CampaignStore store(*journal_);
    for (const sending::CampaignRecord& campaign : sending::UnfinishedCampaigns(store, settings_.endpointUrl)) {
      unfinished << QString::fromStdString(campaign.name);
    }
  } catch (const sending::JournalError&) {
    return;  // the dialog says so
  }
  if (!unfinished.isEmpty()) result_.Append(UnfinishedCampaignsLine(unfinished));
}

void TfrmMain::UseTimeZone(std::string zone) { timeZone_ = std::move(zone); }

bool TfrmMain::CallInProgress() const { return calls_->Busy(); }

bool TfrmMain::CampaignInProgress() const { return campaigns_ && campaigns_->Running(); }

void TfrmMain::PrefillAccount(const QString& userName, const QString& senderNumber) {
  if (!userName.isEmpty()) {
    ui_->edUserName->setText(userName);
    ui_->edPassword->setFocus();  // what is left to type
    keptPassword_->FillFromKeyring();
  }
  if (!senderNumber.isEmpty()) ui_->edSenderNumber->setText(WithAsciiDigits(senderNumber));
}

void TfrmMain::ApplyAppearance() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(size());

  ui_->btnAddNumber->setFont(TahomaFont(12, true));
  ui_->btnDeleteNumber->setFont(TahomaFont(12, true));
  ui_->Label1->setFont(TahomaFont(13, true));
  QPalette labelPalette = ui_->Label1->palette();
  labelPalette.setColor(QPalette::WindowText, ResultHeadingTextOn(labelPalette));
  ui_->Label1->setPalette(labelPalette);

  // Labels keep their place and widen to fit their text in whatever font stands in
  // for Tahoma; the cost label wraps inside its own box instead.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label != ui_->lblMessageCost) {
      label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    }
  }
  // The check box keeps its right edge, where its box sits, and widens to the left.
  const int flashWidth = ui_->chkFlash->sizeHint().width();
  if (flashWidth > ui_->chkFlash->width()) {
    ui_->chkFlash->setGeometry(
        ui_->chkFlash->geometry().adjusted(ui_->chkFlash->width() - flashWidth, 0, 0, 0));
  }

  // The sender and SmsId are read as numbers, whatever digits the keyboard writes.
  ui_->edSenderNumber->setValidator(new AsciiDigitsValidator(ui_->edSenderNumber));
  ui_->edSmsId->setValidator(new AsciiDigitsValidator(ui_->edSmsId));

  ui_->memMessage->setMaxLength(kMessageMaxLength);
  // The layout direction alone leaves a plain-text edit's paragraphs aligned left.
  QTextOption rightToLeft = ui_->memMessage->document()->defaultTextOption();
  rightToLeft.setTextDirection(Qt::RightToLeft);
  rightToLeft.setAlignment(Qt::AlignRight);
  ui_->memMessage->document()->setDefaultTextOption(rightToLeft);

  ui_->lbxToNumbers->SetRowHeight(kRecipientRowHeight);

  // The fixed background takes a fixed text colour: a dark scheme's light text is lost on it.
  QPalette resultPalette = ui_->memResult->palette();
  resultPalette.setColor(QPalette::Base, ResultBackground());
  resultPalette.setColor(QPalette::Text, ResultText());
  ui_->memResult->setPalette(resultPalette);
}

void TfrmMain::ApplyAccessibleTexts() {
  NameControls(*this, AccessibleTexts());
  // A label names the box beside it, so a screen reader says the two together.
  ui_->lblUserName->setBuddy(ui_->edUserName);
  ui_->lblPassword->setBuddy(ui_->edPassword);
  ui_->lblSenderNumber->setBuddy(ui_->edSenderNumber);
  ui_->lblSmsId->setBuddy(ui_->edSmsId);
  ui_->lblMessage->setBuddy(ui_->memMessage);
  ui_->lblToNumbers->setBuddy(ui_->lbxToNumbers);
  ui_->Label1->setBuddy(ui_->memResult);
}

void TfrmMain::ConnectHandlers() {
  connect(ui_->btnAddNumber, &QAbstractButton::clicked, this, &TfrmMain::btnAddNumberClick);
  connect(ui_->btnDeleteNumber, &QAbstractButton::clicked, this,
          &TfrmMain::btnDeleteNumberClick);
  connect(ui_->btnSendSMS, &QAbstractButton::clicked, this, &TfrmMain::btnSendSMSClick);
  connect(ui_->btnGetCredit, &QAbstractButton::clicked, this, &TfrmMain::btnGetCreditClick);
  connect(ui_->btnGetDelivery, &QAbstractButton::clicked, this, &TfrmMain::btnGetDeliveryClick);
  connect(ui_->btnGetInboxCount, &QAbstractButton::clicked, this,
          &TfrmMain::btnGetInboxCountClick);
  connect(ui_->btnGetMessages, &QAbstractButton::clicked, this, &TfrmMain::btnGetMessagesClick);
  connect(ui_->btnSendToList, &QAbstractButton::clicked, this, &TfrmMain::btnSendToListClick);
  connect(ui_->btnHistory, &QAbstractButton::clicked, this, &TfrmMain::btnHistoryClick);
  connect(ui_->btnOptOuts, &QAbstractButton::clicked, this, &TfrmMain::btnOptOutsClick);
  connect(ui_->btnCampaignStatus, &QAbstractButton::clicked, this, &TfrmMain::btnCampaignStatusClick);
  connect(ui_->btnPhoneBook, &QAbstractButton::clicked, this, &TfrmMain::btnPhoneBookClick);
  connect(ui_->btnInbox, &QAbstractButton::clicked, this, &TfrmMain::btnInboxClick);
  connect(ui_->btnInboxStatus, &QAbstractButton::clicked, this, &TfrmMain::btnInboxClick);
  connect(ui_->lbxToNumbers, &RecipientsListBox::addRequested, this,
          &TfrmMain::btnAddNumberClick);

  // Enter presses a focused push button; the buttons are no dialog's default buttons.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->installEventFilter(this);
  }

  connect(ui_->memMessage, &QPlainTextEdit::textChanged, this, [this] {
    messagePasteCut_ = false;
    UpdateMessageCost();
  });
  connect(ui_->memMessage, &LengthLimitedTextEdit::pasteCut, this, [this] {
    messagePasteCut_ = true;
    UpdateMessageCost();
  });
  QAbstractItemModel* recipients = ui_->lbxToNumbers->model();
  connect(recipients, &QAbstractItemModel::rowsInserted, this, &TfrmMain::UpdateMessageCost);
  connect(recipients, &QAbstractItemModel::rowsRemoved, this, &TfrmMain::UpdateMessageCost);
  connect(recipients, &QAbstractItemModel::modelReset, this, &TfrmMain::UpdateMessageCost);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // The type test has to stay on the left, as the cast is valid only for a key event.
  if (event->type() == QEvent::KeyPress && IsEnterKey(*static_cast<QKeyEvent*>(event))) {
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
      button->click();
      // Stops the event here, so the button does not handle the same key press again.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The cost label's warning colour is chosen for the scheme's background.
  if (event->type() == QEvent::PaletteChange) UpdateMessageCost();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (!CloseConfirmed()) {
    event->ignore();
    return;
  }
  calls_->Abandon();
  QWidget::closeEvent(event);
}

// A batch cut off mid-call is left unknown for the next run to settle: the user may rather
// let it finish, or keep sending; «خیر», keeping the window open, is the default.
bool TfrmMain::CloseConfirmed() {
  if (!CampaignInProgress()) return true;
  if (!closeAfterCampaign_ && dialogs_.Ask(CloseDuringCampaignQuestion())) {
    closeAfterCampaign_ = true;
    campaigns_->Pause();
    ShowCampaignLine(StoppingBeforeCloseText());
  }
  return false;
}

void TfrmMain::UpdateMessageCost() {
  messageCost_.Show(MessageText(), RecipientNumbers(), messagePasteCut_, kMessageMaxLength);
  // The cost is read with the message it describes: the label itself takes no focus.
  ui_->memMessage->setAccessibleDescription(MessageDescription(messageCost_.SpokenText()));
}

// Button handlers and finished calls run through here, because an exception must not travel
// through Qt's event loop. A standard exception shows its own text, anything else a fixed one.
void TfrmMain::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    dialogs_.ShowError(ErrorBoxText(QString::fromUtf8(error.what())));
  } catch (...) {
    dialogs_.ShowError(ErrorBoxText(QStringLiteral("Unknown error")));
  }
}

template <class R>
void TfrmMain::RunServiceCall(ServiceCall<R> call, Presenter<R> present) {
  calls_->Start(
      [call = std::move(call), present = std::move(present), settings = settings_,
       trace = trace_](std::stop_token stop) -> ServiceCallRunner::Continuation {
        const sms::Client client(settings, trace, std::move(stop));
        return [present, result = call(client)] { present(result); };
      },
      [this](const ServiceCallRunner::Continuation& continuation) {
        RunHandler(continuation);
        result_.ShowStart();
      });
}

void TfrmMain::ShowFailure(const sms::Failure& failure) {
  dialogs_.ShowFailure(ExchangeFailureText(), FailureDetailText(failure));
}

TfrmMain::InputCheck TfrmMain::CheckFor(RequiredInput input) const {
  switch (input) {
    case RequiredInput::UserName:
      return {ui_->edUserName, ui_->edUserName->text(),
              QStringLiteral("نام کاربري را وارد نماييد")};
    case RequiredInput::Password:
      return {ui_->edPassword, ui_->edPassword->text(),
              QStringLiteral("کلمه عبور را وارد نماييد")};
    case RequiredInput::SenderNumber:
      return {ui_->edSenderNumber, ui_->edSenderNumber->text(),
              QStringLiteral("شماره فرستنده را وارد نماييد")};
    case RequiredInput::MessageText:
      return {ui_->memMessage, MessageText(), QStringLiteral("متن پيامک را وارد نماييد")};
    case RequiredInput::Recipients: {
      // A line break has code 10, which IsBlank passes over. An empty list and a list of blank
      // rows both count as missing, while a single row with a digit in it is enough.
      QString rows;
      for (const QString& number : RecipientNumbers()) {
        rows += number + u'\n';
      }
      return {ui_->lbxToNumbers, rows, QStringLiteral("گيرندگان را وارد نماييد")};
    }
    case RequiredInput::SmsId:
      return {ui_->edSmsId, ui_->edSmsId->text(), QStringLiteral("را وارد نماييد SmsId")};
  }
  Q_UNREACHABLE();
}

// Checks in the order given and stops at the first blank input, so the user gets one message at a
// time and the order in each handler's list decides which.
bool TfrmMain::InputsPresent(std::initializer_list<RequiredInput> inputs) {
  for (const RequiredInput input : inputs) {
    const InputCheck check = CheckFor(input);
    if (IsBlank(check.text)) {
      // Focus and selection are set before the message is shown, so the user is back in the right
      // field when it closes, with the old text ready to be typed over.
      check.control->setFocus();
      if (auto* edit = qobject_cast<QLineEdit*>(check.control)) {
        edit->selectAll();
      }
      dialogs_.ShowMessage(check.message);
      return false;
    }
  }
  return true;
}

// Rows that do not look like mobile numbers are charged as any other; the user says
// whether they are meant, or, where some read as mobile numbers once put right, has them put
// right first and is asked again about any left. A no leaves the first of them selected, to
// be seen and mended.
bool TfrmMain::WrongRowsConfirmed() {
  const QStringList rows = RecipientNumbers();
  const auto isWrong = [](const QString& row) {
    return sms::CheckRecipient(row.toStdString()) != sms::RecipientProblem::None;
  };
  const auto firstWrong = std::find_if(rows.begin(), rows.end(), isWrong);
  if (firstWrong == rows.end()) return true;
  const auto wrongRows = static_cast<int>(std::count_if(firstWrong, rows.end(), isWrong));
  RecipientsListBox& list = *ui_->lbxToNumbers;
  if (const int mendable = list.MendableRows(); mendable > 0) {
    enum Answer { SendAnyway, MendAndSend, DontSend };
    switch (dialogs_.Choose(WrongRowsMendQuestion(wrongRows, mendable),
                            {SendAnywayAnswer(), MendAndSendAnswer(), DontSendAnswer()})) {
      case SendAnyway:
        return true;
      case MendAndSend:
        list.MendRows();
        return WrongRowsConfirmed();
      default:
        break;
    }
  } else if (dialogs_.Ask(WrongRowsQuestion(wrongRows))) {
    return true;
  }

  list.setFocus();
  list.clearSelection();
  list.setCurrentRow(static_cast<int>(firstWrong - rows.begin()), QItemSelectionModel::ClearAndSelect);
  list.scrollToItem(list.currentItem());
  return false;
}

// A batch the service accepted a moment ago, alike in everything, is most often a second
// press: the user is asked, «خیر» the default. A journal that cannot be read asks nothing.
bool TfrmMain::RepeatConfirmed() {
  if (!journal_) return true;
  namespace sending = smsdesk::sending;
  sending::SendingDesk desk(*journal_, {settings_.endpointUrl, UserName(), {}});
  const sending::OneBatch batch = BatchAsTyped();
  std::optional<sending::JournalBatch> open;
  std::optional<sending::JournalBatch> accepted;
  try {
    open = desk.OpenRepeatOf(batch);
    accepted = desk.AcceptedRepeatOf(batch);
  } catch (const sending::JournalError&) {
    return true;
  }
  if (open) return dialogs_.Ask(OpenRepeatQuestion(open->row));
  if (!accepted) return true;
  const auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const auto minutes = std::chrono::floor<std::chrono::minutes>(now - accepted->writtenUtc);
  return dialogs_.Ask(RepeatQuestion(static_cast<int>(minutes.count()), accepted->batchId.value_or(0)));
}

smsdesk::sending::OneBatch TfrmMain::BatchAsTyped() const {
  std::vector<std::string> recipients;
  for (const QString& number : RecipientNumbers()) recipients.push_back(number.toStdString());
  return {ui_->edSenderNumber->text().toStdString(), std::move(recipients), MessageText().toStdString(),
          ui_->chkFlash->isChecked()};
}

QStringList TfrmMain::RecipientNumbers() const { return ui_->lbxToNumbers->Rows(); }

std::string TfrmMain::UserName() const { return ui_->edUserName->text().toStdString(); }

std::string TfrmMain::Password() const { return ui_->edPassword->text().toStdString(); }

QString TfrmMain::MessageText() const { return ui_->memMessage->textAsTyped(); }

void TfrmMain::btnAddNumberClick() {
  RunHandler([this] {
    const QString number = dialogs_.InputBox(QStringLiteral("شماره را وارد نماييد"),
                                             QStringLiteral("شماره گيرنده"), QString());
    // The one change to what is typed: the service reads ASCII digits only.
    if (!number.isEmpty()) {
      ui_->lbxToNumbers->addItem(WithAsciiDigits(number));
    }
  });
}

void TfrmMain::btnDeleteNumberClick() {
  RunHandler([this] {
    // One row a press, the topmost selected; the Delete key takes every selected row.
    QListWidget& list = *ui_->lbxToNumbers;
    for (int row = 0; row < list.count(); ++row) {
      if (list.item(row)->isSelected()) {
        delete list.takeItem(row);
        // Qt would select the next row, which a second "-" would then delete unasked.
        list.setCurrentRow(-1);
        list.clearSelection();
        return;
      }
    }
  });
}

void TfrmMain::btnSendSMSClick() {
  RunHandler([this] {
    if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password,
                        RequiredInput::SenderNumber, RequiredInput::MessageText,
                        RequiredInput::Recipients}) ||
        !WrongRowsConfirmed() || !RepeatConfirmed()) {
      return;
    }
    result_.Clear();
    namespace sending = smsdesk::sending;
    RunServiceCall<SendAttempt>(
        [journal = journal_, journalProblem = journalOffered_ && !journal_ ? journalUnusable_ : "",
         account = sending::Account{settings_.endpointUrl, UserName(), sms::SecretText(Password())},
         options = checkOptions_, batch = BatchAsTyped()](const sms::Client& client) {
          SendAttempt attempt{{}, {}, journalProblem};
          if (journal) {
            sending::SendingDesk desk(journal.get(), client, account, options);
            try {
              attempt.earlier = desk.SettleOpenBatches(client.StopToken());
              // Asked already, before the call: RepeatConfirmed.
              attempt.sent = desk.Send(batch, {.evenIfOpen = true});
              if (attempt.sent.journalFailure) {
                attempt.journalProblem = attempt.sent.journalFailure->what();
                attempt.sent.row = 0;
              }
              return attempt;
            } catch (const sending::JournalError& error) {
              // Nothing went yet: the batch goes without the journal, and the window says so.
              attempt.journalProblem = error.what();
            }
          }
          attempt.sent = sending::SendingDesk(nullptr, client, account).Send(batch);
          return attempt;
        },
        [this](const SendAttempt& attempt) {
          const sending::SendOutcome& sent = attempt.sent;
          if (!sent.code) {
            const sms::Failure failure =
                sent.failure.value_or(sms::Failure{sms::FailureKind::NotServiceReply, sent.detail, true});
            // A lost reply is checked while its box is open, so that the box tells the verdict.
            std::shared_ptr<LostReplyCheck> check;
            if (sent.row != 0 && sent.verdict == sending::Verdict::MaybeSent) {
              check = std::make_shared<LostReplyCheck>();
              check->failureDetail = FailureDetailText(failure);
              check->detail.SetText(LostReplyCheckingText() + u'\n' + check->failureDetail);
              CheckLostReply(sent, check);
              dialogs_.ShowFailure(ExchangeFailureText(), check->detail);
            } else {
              ShowFailure(failure);
            }
            result_.SetText(ExchangeFailureText());
            WriteEarlierLines(result_, attempt);
            if (check) {
              check->resultWritten = true;
              if (check->settled) result_.Append(CheckedSendLine(*check->settled));
            }
            return;
          }
          QString text = GetSendResultText(*sent.code);
          if (*sent.code == 0) {
            const QString batchId = QString::number(sent.batchId.value_or(0));
            text += QStringLiteral("\nSmsId = ") + batchId;
            // The delivery report asks for this batch next.
            ui_->edSmsId->setText(batchId);
          }
          result_.SetText(text);
          WriteEarlierLines(result_, attempt);
        });
  });
}

void TfrmMain::CheckLostReply(const smsdesk::sending::SendOutcome& sent, std::shared_ptr<LostReplyCheck> check) {
  namespace sending = smsdesk::sending;
  RunServiceCall<sending::SendOutcome>(
      [sent, journal = journal_, options = checkOptions_,
       account = sending::Account{settings_.endpointUrl, UserName(), sms::SecretText(Password())}](
          const sms::Client& client) {
        // Its failures are the line's to tell, not a second box.
        return sending::SendingDesk(journal.get(), client, account, options).SettleLost(sent, client.StopToken());
      },
      [this, check](const sending::SendOutcome& settled) {
        check->detail.SetText(CheckedSendLine(settled) + u'\n' + check->failureDetail);
        if (check->resultWritten) {
          result_.Append(CheckedSendLine(settled));
        } else {
          check->settled = settled;  // the box is still open: the line follows it
        }
        if (settled.verdict == sending::Verdict::Accepted) {
          ui_->edSmsId->setText(QString::number(settled.batchId.value_or(0)));
        }
      });
}

void TfrmMain::btnGetCreditClick() {
  RunHandler([this] {
    if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password})) {
      return;
    }
    result_.Clear();
    RunServiceCall<sms::Outcome<double>>(
        [userName = UserName(), password = Password()](const sms::Client& client) {
          return client.GetCredit(userName, password);
        },
        [this](const sms::Outcome<double>& credit) {
          if (!credit) {
            ShowFailure(credit.failure());
            result_.SetText(ExchangeFailureText());
          } else if (const std::optional<std::string_view> refusal = sms::CreditRefusalText(credit.value())) {
            result_.SetText(QString::fromUtf8(*refusal));
          } else {
            result_.SetText(QStringLiteral("مانده اعتبار : ") + FormatGeneral(credit.value()) +
                            QStringLiteral(" پيامک"));
          }
        });
  });
}

void TfrmMain::btnGetInboxCountClick() {
  RunHandler([this] {
    if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password})) {
      return;
    }
    result_.Clear();
    RunServiceCall<sms::Outcome<std::int32_t>>(
        [userName = UserName(), password = Password()](const sms::Client& client) {
          return client.GetInboxCount(userName, password, true);
        },
        [this](const sms::Outcome<std::int32_t>& count) {
          if (!count) {
            ShowFailure(count.failure());
            result_.SetText(ExchangeFailureText());
          } else if (count.value() == -1) {
            result_.SetText(WrongCredentialsText());
          } else {
            result_.SetText(QString::number(count.value()));
          }
        });
  });
}

void TfrmMain::btnGetDeliveryClick() {
  RunHandler([this] {
    if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password,
                        RequiredInput::SmsId})) {
      return;
    }
    result_.Clear();
    const std::int32_t batchSmsId = IntegerFromText(ui_->edSmsId->text());
    RunServiceCall<sms::Outcome<sms::DeliveryPage>>(
        [batchSmsId, userName = UserName(), password = Password()](const sms::Client& client) {
          return client.GetBatchDelivery(userName, password, batchSmsId, kFirstIndex, kPageSize);
        },
        [this, batchSmsId](const sms::Outcome<sms::DeliveryPage>& report) {
          if (!report) {
            ShowFailure(report.failure());
            // A report cut short while its lists were read is no report; one that failed
            // before its code reads as the failure's code.
            if (report.failure().valueReadInPart) {
              result_.SetText(ExchangeFailureText());
            } else {
              result_.Append(ExchangeFailureText());
              result_.Append(kDeliveryRule);
            }
            return;
          }
          const sms::DeliveryPage& page = report.value();
          result_.Append(GetDeliveryResultText(page.code));
          result_.Append(kDeliveryRule);
          if (page.code == 0) {
            QString listing;
            for (std::size_t i = 0; i < page.states.size(); ++i) {
              listing += QStringLiteral("شماره = ") + QString::fromStdString(page.numbers[i]) +
                         QStringLiteral(", وضعيت = ") + GetDeliveryStateText(page.states[i]) +
                         u'\n';
            }
            result_.Append(listing);
            if (page.states.size() >= static_cast<std::size_t>(kPageSize)) {
              result_.Append(MoreRecipientsHint(batchSmsId));
            }
          }
        });
  });
}

void TfrmMain::btnGetMessagesClick() {
  RunHandler([this] {
    if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password,
                        RequiredInput::SenderNumber})) {
      return;
    }
    result_.Clear();
    RunServiceCall<sms::Outcome<sms::ArrayOfMessageInfoRec>>(
        [userName = UserName(), password = Password(),
         fromNumbers = sms::ArrayOfString{ui_->edSenderNumber->text().toStdString()}](
            const sms::Client& client) {
          return client.GetMessages(userName, password, kListedMessageType, fromNumbers,
                                    kFirstIndex, kPageSize);
        },
        [this](const sms::Outcome<sms::ArrayOfMessageInfoRec>& messages) {
          // Records the exchange never finished reading are not messages. A failure before
          // any was read leaves nothing to list, and the area stays empty.
          if (!messages) {
            ShowFailure(messages.failure());
            if (messages.failure().valueReadInPart) result_.SetText(ExchangeFailureText());
            return;
          }
          for (std::size_t i = 0; i < messages.value().size(); ++i) {
            result_.Append(MessageBlock(static_cast<int>(i + 1), messages.value()[i]));
          }
        });
  });
}

// The phone book keeps its contacts in the send journal's file, on a connection of its own.
void TfrmMain::btnPhoneBookClick() {
  RunHandler([this] {
    if (phoneBook_) {
      phoneBook_->raise();
      phoneBook_->activateWindow();
      return;
    }
    if (!journal_) {
      dialogs_.ShowMessage(PhoneBookNeedsJournalText(journalUnusable_));
      return;
    }
    auto* dialog = new PhoneBookDialog(journal_->File().parent_path(), dialogs_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &PhoneBookDialog::numbersChosen, this,
            [this](const QStringList& numbers) { ui_->lbxToNumbers->AddNumbersFrom(numbers.join(u'\n')); });
    connect(dialog, &PhoneBookDialog::campaignToGroupAsked, this, &TfrmMain::OpenCampaignDialogOnGroup);
    phoneBook_ = dialog;
    dialog->show();
  });
}

void TfrmMain::btnSendToListClick() {
  RunHandler([this] { OpenCampaignDialog(); });
}

bool TfrmMain::OpenCampaignDialog() {
  if (campaignDialog_) {
    campaignDialog_->raise();
    campaignDialog_->activateWindow();
    return true;
  }
  if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password, RequiredInput::SenderNumber})) {
    return false;
  }
  if (!campaigns_) {
    dialogs_.ShowMessage(CampaignsNeedJournalText(journalUnusable_));
    return false;
  }
  CampaignAccount account{UserName(), sms::SecretText(Password()), ui_->edSenderNumber->text().toStdString(), MessageText(),
                          ui_->chkFlash->isChecked(), RecipientNumbers(), timeZone_};
  auto* dialog = new CampaignDialog(*campaigns_, dialogs_, settings_, trace_, std::move(account), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  campaignDialog_ = dialog;
  dialog->show();
  return true;
}

bool TfrmMain::OpenCampaignDialogOnGroup(const QString& group) {
  bool opened = false;
  RunHandler([&] {
    opened = OpenCampaignDialog();
    if (opened) campaignDialog_->UseGroup(group);
  });
  return opened;
}

void TfrmMain::btnCampaignStatusClick() {
  RunHandler([this] {
    if (OpenCampaignDialog()) campaignDialog_->ShowWorkersCampaign();
  });
}

// A screen reader reads the line's words as its description; its name says what it is.
void TfrmMain::ShowCampaignLine(const QString& state) {
  const QString line = CampaignStatusText(campaigns_->CampaignName(), state);
  ui_->btnCampaignStatus->setText(line);
  ui_->btnCampaignStatus->setAccessibleDescription(line);
}

void TfrmMain::ShowCampaignStarted() {
  ShowCampaignLine(CampaignStartingText());
  ui_->btnCampaignStatus->show();
  ui_->pbCampaign->setRange(0, 0);  // busy until the first batch is told
  ui_->pbCampaign->show();
}

void TfrmMain::ShowCampaignProgress(const smsdesk::sending::CampaignProgress& progress) {
  if (closeAfterCampaign_) return;  // the line says the window closes after this batch
  // The counts alone fit the window's line; the dialog shows the pace beside them.
  ShowCampaignLine(CountsLine(progress));
  ui_->pbCampaign->setRange(0, static_cast<int>(std::max<std::size_t>(progress.recipients, 1)));
  ui_->pbCampaign->setValue(static_cast<int>(progress.recipientsDone));
}

// The line stays, telling how the run ended, and still opens the dialog on it.
void TfrmMain::ShowCampaignEnd(const smsdesk::sending::CampaignRunResult& result, const QString& problem) {
  ShowCampaignLine(RunEndLine(result, problem));
  ui_->pbCampaign->hide();
  if (std::exchange(closeAfterCampaign_, false)) close();
}

bool TfrmMain::JournalUsable() {
  if (journal_) return true;
  dialogs_.ShowMessage(JournalNeededText(journalUnusable_));
  return false;
}

void TfrmMain::btnHistoryClick() {
  RunHandler([this] {
    if (historyDialog_) {
      historyDialog_->ShowBatches();
      historyDialog_->raise();
      historyDialog_->activateWindow();
      return;
    }
    if (!JournalUsable()) return;
    // Settling asks the service as this account: its boxes are read when it starts.
    auto account = [this]() -> std::optional<smsdesk::sending::Account> {
      if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password})) return std::nullopt;
      return smsdesk::sending::Account{settings_.endpointUrl, UserName(), sms::SecretText(Password())};
    };
    auto* dialog = new HistoryDialog(journal_->File().parent_path(), settings_, trace_, checkOptions_,
                                     std::move(account), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    historyDialog_ = dialog;
    dialog->show();
  });
}

void TfrmMain::btnOptOutsClick() {
  RunHandler([this] {
    if (optOutDialog_) {
      optOutDialog_->raise();
      optOutDialog_->activateWindow();
      return;
    }
    if (!JournalUsable()) return;
    // The list of the account in the window's boxes, as its campaigns are made for.
    auto* dialog = new OptOutDialog(journal_->File().parent_path(), settings_.endpointUrl, UserName(), dialogs_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    optOutDialog_ = dialog;
    dialog->show();
  });
}

// The received messages are synced on a journal connection of their own, as campaigns are run.
void TfrmMain::UseInboxSync(InboxSync::Choices choices) {
  inboxChoices_ = std::move(choices);
  if (inboxSync_) inboxSync_->Use(inboxChoices_);
}

void TfrmMain::UseInbox() {
  inboxSync_ = std::make_unique<InboxSync>(
      journal_->File().parent_path(), settings_, trace_,
      [this] { return InboxSync::Account{UserName(), sms::SecretText(Password())}; }, inboxChoices_, this);
  connect(inboxSync_.get(), &InboxSync::changed, this, &TfrmMain::ShowInboxLine);
  inboxSync_->CountUnread();  // what earlier runs kept
}

// Hidden while nothing is unread and the last sync went well; elided to its box, whole in its
// tooltip and read out whole.
void TfrmMain::ShowInboxLine() {
  QStringList parts;
  if (inboxSync_->Unread() > 0) parts << UnreadLine(inboxSync_->Unread());
  if (!inboxSync_->Problem().isEmpty()) parts << inboxSync_->Problem();
  const QString line = parts.join(QStringLiteral("؛ "));
  QPushButton& status = *ui_->btnInboxStatus;
  status.setText(status.fontMetrics().elidedText(line, Qt::ElideRight, status.width() - 10));
  status.setToolTip(line);
  status.setAccessibleDescription(line);
  status.setVisible(!line.isEmpty());
}

void TfrmMain::btnInboxClick() {
  RunHandler([this] {
    if (inboxDialog_) {
      inboxDialog_->raise();
      inboxDialog_->activateWindow();
      return;
    }
    if (!JournalUsable()) return;
    auto* dialog = new InboxDialog(journal_->File().parent_path(), settings_.endpointUrl, UserName(), *inboxSync_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // «پاسخ» adds the number as the phone book adds its chosen ones, and the text is next to type.
    connect(dialog, &InboxDialog::replyTo, this, [this](const QString& number) {
      ui_->lbxToNumbers->AddNumbersFrom(number);
      activateWindow();
      ui_->memMessage->setFocus();
    });
    inboxDialog_ = dialog;
    dialog->show();
    inboxSync_->SyncNow();
  });
}
