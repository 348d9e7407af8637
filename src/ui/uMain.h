// The program's one window: the inputs of the service operations, the recipients
// list, one button per operation and the result area.
#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "ResultArea.h"
#include "uSmsUtils.h"

class Dialogs;

namespace Ui {
class TfrmMain;
}

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  // trace, when set, is shown every exchange the window's actions make.
  TfrmMain(sms::ServiceSettings settings, Dialogs& dialogs, QWidget* parent = nullptr,
           sms::ExchangeTrace trace = {});
  ~TfrmMain() override;

  // Texts of the service's codes; the empty text for a code not listed.
  static QString GetSendResultText(std::int32_t code);
  static QString GetDeliveryResultText(std::int32_t code);
  static QString GetDeliveryStateText(std::int32_t code);

 private slots:
  void btnAddNumberClick();
  void btnDeleteNumberClick();
  void btnSendSMSClick();
  void btnGetCreditClick();
  void btnGetDeliveryClick();
  void btnGetInboxCountClick();
  void btnGetMessagesClick();

 private:
  enum class RequiredInput { UserName, Password, SenderNumber, MessageText, Recipients, SmsId };
  struct InputCheck {
    QWidget* control;  // focused when the text is missing
    QString text;
    QString message;
  };

  void ApplyAppearance();
  void ConnectHandlers();

  InputCheck CheckFor(RequiredInput input) const;
  // Checks the inputs in order; the first one missing gets the focus and its message.
  bool InputsPresent(std::initializer_list<RequiredInput> inputs);

  QStringList RecipientNumbers() const;
  std::string UserName() const;
  std::string Password() const;

  // Shows an error that escapes a handler in the standard error box.
  void RunHandler(const std::function<void()>& handler);

  std::unique_ptr<Ui::TfrmMain> ui_;
  sms::ServiceSettings settings_;
  sms::ExchangeTrace trace_;
  Dialogs& dialogs_;
  ResultArea result_;
};
