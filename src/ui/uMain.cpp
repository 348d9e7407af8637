#include "uMain.h"

#include <QFont>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "ActionContext.h"
#include "CodeTexts.h"
#include "Dialogs.h"
#include "ErrorBoxText.h"
#include "GeneralNumberFormat.h"
#include "IntegerText.h"
#include "MessageBlock.h"
#include "ui_uMain.h"

namespace {

constexpr int kMessageMaxLength = 500;
constexpr int kRecipientRowHeight = 13;

// The page that the delivery and message-list actions ask for.
constexpr std::int32_t kFirstIndex = 1;
constexpr std::int32_t kPageSize = 10;
constexpr std::int32_t kListedMessageType = 2;
constexpr QRgb kResultBackground = qRgb(0xD7, 0xE4, 0xF2);  // inactive-caption gradient

// Tahoma where it is installed; Noto Sans Arabic gives the Persian glyphs elsewhere.
QFont TahomaFont(int pixelSize, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Noto Sans Arabic")});
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

class FixedRowHeightDelegate : public QStyledItemDelegate {
 public:
  FixedRowHeightDelegate(int rowHeight, QObject* parent)
      : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight_};
  }

 private:
  int rowHeight_;
};

// A text counts as missing when only characters with codes up to 32 make it up.
bool IsBlank(const QString& text) {
  for (const QChar character : text) {
    if (character.unicode() > u' ') {
      return false;
    }
  }
  return true;
}

QString ExchangeFailureText() { return QString::fromUtf8(sms::kExchangeFailureMessage); }

QString WrongCredentialsText() { return QString::fromUtf8(sms::WrongCredentialsText()); }

std::unique_ptr<Ui::TfrmMain> SetUpForm(QWidget& window) {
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
      result_(*ui_->memResult) {
  ApplyAppearance();
  ConnectHandlers();
  ui_->edUserName->setFocus();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::ApplyAppearance() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(size());

  setFont(TahomaFont(11));
  ui_->btnAddNumber->setFont(TahomaFont(12, true));
  ui_->btnDeleteNumber->setFont(TahomaFont(12, true));
  ui_->Label1->setFont(TahomaFont(13, true));
  QPalette labelPalette = ui_->Label1->palette();
  labelPalette.setColor(QPalette::WindowText, Qt::black);
  ui_->Label1->setPalette(labelPalette);

  // Labels keep their place and widen to fit their text in whatever font stands in
  // for Tahoma.
  for (QLabel* label : findChildren<QLabel*>()) {
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
  }

  ui_->memMessage->setMaxLength(kMessageMaxLength);
  // The layout direction alone leaves a plain-text edit's paragraphs aligned left.
  QTextOption rightToLeft = ui_->memMessage->document()->defaultTextOption();
  rightToLeft.setTextDirection(Qt::RightToLeft);
  rightToLeft.setAlignment(Qt::AlignRight);
  ui_->memMessage->document()->setDefaultTextOption(rightToLeft);

  ui_->lbxToNumbers->setItemDelegate(
      new FixedRowHeightDelegate(kRecipientRowHeight, ui_->lbxToNumbers));

  QPalette resultPalette = ui_->memResult->palette();
  resultPalette.setColor(QPalette::Base, QColor::fromRgb(kResultBackground));
  ui_->memResult->setPalette(resultPalette);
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
}

void TfrmMain::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    dialogs_.ShowError(ErrorBoxText(QString::fromUtf8(error.what())));
  } catch (...) {
    dialogs_.ShowError(ErrorBoxText(QStringLiteral("Unknown error")));
  }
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
      return {ui_->memMessage, ui_->memMessage->toPlainText(),
              QStringLiteral("متن پيامک را وارد نماييد")};
    case RequiredInput::Recipients: {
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

bool TfrmMain::InputsPresent(std::initializer_list<RequiredInput> inputs) {
  for (const RequiredInput input : inputs) {
    const InputCheck check = CheckFor(input);
    if (IsBlank(check.text)) {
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

QStringList TfrmMain::RecipientNumbers() const {
  QStringList numbers;
  for (int row = 0; row < ui_->lbxToNumbers->count(); ++row) {
    numbers << ui_->lbxToNumbers->item(row)->text();
  }
  return numbers;
}

void TfrmMain::btnAddNumberClick() {
  RunHandler([this] {
    const QString number = dialogs_.InputBox(QStringLiteral("شماره را وارد نماييد"),
                                             QStringLiteral("شماره گيرنده"), QString());
    if (!number.isEmpty()) {
      ui_->lbxToNumbers->addItem(number);
    }
  });
}

void TfrmMain::btnDeleteNumberClick() {
  RunHandler([this] {
    const QList<QListWidgetItem*> selected = ui_->lbxToNumbers->selectedItems();
    if (!selected.isEmpty()) {
      delete selected.front();
    }
  });
}

void TfrmMain::btnSendSMSClick() {
  RunHandler([this] {
    if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password,
                        RequiredInput::SenderNumber, RequiredInput::MessageText,
                        RequiredInput::Recipients})) {
      return;
    }
    result_.Clear();
    sms::ArrayOfString toNumbers;
    for (const QString& number : RecipientNumbers()) {
      toNumbers.push_back(number.toStdString());
    }
    const ActionContext action(settings_, dialogs_, trace_);
    std::int32_t batchSmsId = 0;
    const std::int32_t code = sms::TSendSmsWS::SendBatchSms(
        UserName(), Password(), toNumbers, ui_->edSenderNumber->text().toStdString(),
        ui_->memMessage->toPlainText().toStdString(), ui_->chkFlash->isChecked(), batchSmsId,
        action.Context());

    QString text = GetSendResultText(code);
    if (code == 0) {
      text += QStringLiteral("\nSmsId = ") + QString::number(batchSmsId);
    }
    result_.SetText(text);
  });
}

void TfrmMain::btnGetCreditClick() {
  RunHandler([this] {
    if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password})) {
      return;
    }
    result_.Clear();
    const ActionContext action(settings_, dialogs_, trace_);
    const double credit = sms::TSendSmsWS::GetCredit(UserName(), Password(), action.Context());

    if (action.ExchangeFailed()) {
      result_.SetText(ExchangeFailureText());
    } else if (credit == -1) {
      result_.SetText(WrongCredentialsText());
    } else if (credit == -2) {
      result_.SetText(QString::fromUtf8(sms::InactiveUserText()));
    } else {
      result_.SetText(QStringLiteral("مانده اعتبار : ") + FormatGeneral(credit) +
                      QStringLiteral(" پيامک"));
    }
  });
}

void TfrmMain::btnGetInboxCountClick() {
  RunHandler([this] {
    if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password})) {
      return;
    }
    result_.Clear();
    const ActionContext action(settings_, dialogs_, trace_);
    const std::int32_t count =
        sms::TSendSmsWS::GetInboxCount(UserName(), Password(), true, action.Context());

    if (action.ExchangeFailed()) {
      result_.SetText(ExchangeFailureText());
    } else if (count == -1) {
      result_.SetText(WrongCredentialsText());
    } else {
      result_.SetText(QString::number(count));
    }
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
    const ActionContext action(settings_, dialogs_, trace_);
    sms::ArrayOfString numbers;
    sms::ArrayOfInteger states;
    const std::int32_t code = sms::TSendSmsWS::GetBatchDelivery(
        UserName(), Password(), batchSmsId, numbers, states, kFirstIndex, kPageSize,
        action.Context());

    // A report cut short while its lists were read is no report.
    if (action.ExchangeFailed() && code == 0) {
      result_.SetText(ExchangeFailureText());
      return;
    }
    result_.Append(GetDeliveryResultText(code));
    result_.Append(QStringLiteral("----------------------------------"));
    if (code == 0) {
      QString listing;
      for (std::size_t i = 0; i < states.size(); ++i) {
        listing += QStringLiteral("شماره = ") + QString::fromStdString(numbers[i]) +
                   QStringLiteral(", وضعيت = ") + GetDeliveryStateText(states[i]) + u'\n';
      }
      result_.Append(listing);
    }
  });
}

void TfrmMain::btnGetMessagesClick() {
  RunHandler([this] {
    if (!InputsPresent({RequiredInput::UserName, RequiredInput::Password,
                        RequiredInput::SenderNumber})) {
      return;
    }
    result_.Clear();
    const ActionContext action(settings_, dialogs_, trace_);
    const sms::ArrayOfString fromNumbers{ui_->edSenderNumber->text().toStdString()};
    sms::ArrayOfMessageInfoRec messages;
    sms::TSendSmsWS::GetMessages(UserName(), Password(), kListedMessageType, fromNumbers,
                                 kFirstIndex, kPageSize, messages, action.Context());

    // Records the exchange never finished reading are not messages. A failure before they
    // were counted leaves nothing to list, and the area stays empty.
    if (action.ExchangeFailed() && !messages.empty()) {
      result_.SetText(ExchangeFailureText());
      return;
    }
    for (std::size_t i = 0; i < messages.size(); ++i) {
      result_.Append(MessageBlock(static_cast<int>(i + 1), messages[i]));
    }
  });
}

std::string TfrmMain::UserName() const { return ui_->edUserName->text().toStdString(); }

std::string TfrmMain::Password() const { return ui_->edPassword->text().toStdString(); }
