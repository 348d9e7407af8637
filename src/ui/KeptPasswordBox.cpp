#include "KeptPasswordBox.h"

#include <QCheckBox>
#include <QLineEdit>

#include <memory>
#include <optional>
#include <utility>

#include <smsdesk/Client.h>

#include "CodeTexts.h"
#include "Dialogs.h"
#include "PasswordKeyring.h"

namespace {

// Under the account's boxes, between the message and the labels' edge, where the panel has
// room: below the sender number, above the batch id.
const QRect kPlace(414, 110, 240, 20);

}  // namespace

KeptPasswordBox::KeptPasswordBox(QLineEdit& userName, QLineEdit& password, sms::ServiceSettings settings,
                                 sms::ExchangeTrace trace, Dialogs& dialogs,
                                 std::function<void(const QString&)> line, QObject* parent)
    : QObject(parent),
      userName_(userName),
      password_(password),
      settings_(std::move(settings)),
      trace_(std::move(trace)),
      dialogs_(dialogs),
      line_(std::move(line)) {
  check_ = new QCheckBox(QStringLiteral("ذخیره کلمه عبور در کیف کلید"), password.parentWidget());
  check_->setObjectName(QStringLiteral("chkKeepPassword"));
  check_->setAccessibleName(QStringLiteral("ذخیره کلمه عبور در کیف کلید"));
  check_->setAccessibleDescription(QStringLiteral("کلمه عبور را در کیف کلید میز کار نگه می‌دارد"));
  check_->setGeometry(kPlace);
  check_->setLayoutDirection(Qt::RightToLeft);
  check_->show();
  connect(check_, &QAbstractButton::clicked, this, [this](bool keep) { keep ? Keep() : Forget(); });
}

void KeptPasswordBox::FillFromKeyring() {
  const std::string userName = userName_.text().trimmed().toStdString();
  if (userName.empty() || job_.Busy()) return;
  auto kept = std::make_shared<std::optional<sms::SecretText>>();
  job_.Start(
      [kept, endpoint = settings_.endpointUrl, userName](std::stop_token) {
        try {
          *kept = smsdesk::KeptPassword(endpoint, userName);
        } catch (const smsdesk::KeyringError&) {
          // No keyring to ask: the password is typed.
        }
      },
      [this, kept, userName](std::exception_ptr) {
        if (!*kept || !password_.text().isEmpty() || userName_.text().trimmed().toStdString() != userName) return;
        password_.setText(QString::fromStdString((*kept)->Text()));
        check_->setChecked(true);
      });
}

void KeptPasswordBox::Keep() {
  const std::string userName = userName_.text().trimmed().toStdString();
  sms::SecretText password(password_.text().toStdString());
  if (userName.empty() || password.Empty() || job_.Busy()) {
    check_->setChecked(false);
    if (!job_.Busy()) dialogs_.ShowMessage(QStringLiteral("نام کاربری و کلمه عبور را وارد کنید"));
    return;
  }
  check_->setEnabled(false);
  auto refusal = std::make_shared<QString>();
  job_.Start(
      [refusal, settings = settings_, trace = trace_, userName, password = std::move(password)](
          std::stop_token stop) {
        const sms::Client client(settings, trace, stop);
        const sms::Outcome<double> credit = client.GetCredit(userName, password.Text());
        if (!credit) {
          *refusal = QString::fromStdString(credit.failure().detail);
          return;
        }
        if (const std::optional<std::string_view> refused = sms::CreditRefusalText(credit.value())) {
          *refusal = QString::fromUtf8(refused->data(), static_cast<qsizetype>(refused->size()));
          return;
        }
        smsdesk::KeepPassword(settings.endpointUrl, userName, password);
      },
      [this, refusal](std::exception_ptr error) {
        check_->setEnabled(true);
        if (error) {
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& thrown) {
            *refusal = QString::fromUtf8(thrown.what());
          }
        }
        if (!refusal->isEmpty()) {
          check_->setChecked(false);
          dialogs_.ShowMessage(QStringLiteral("کلمه عبور در کیف کلید ذخیره نشد: ") + *refusal);
          return;
        }
        line_(QStringLiteral("کلمه عبور در کیف کلید ذخیره شد"));
      });
}

void KeptPasswordBox::Forget() {
  const std::string userName = userName_.text().trimmed().toStdString();
  if (userName.empty() || job_.Busy()) return;
  check_->setEnabled(false);
  auto problem = std::make_shared<QString>();
  job_.Start(
      [problem, endpoint = settings_.endpointUrl, userName](std::stop_token) {
        try {
          smsdesk::ForgetPassword(endpoint, userName);
        } catch (const smsdesk::KeyringError& error) {
          *problem = QString::fromUtf8(error.what());
        }
      },
      [this, problem](std::exception_ptr) {
        check_->setEnabled(true);
        if (!problem->isEmpty()) {
          dialogs_.ShowMessage(QStringLiteral("کلمه عبور از کیف کلید برداشته نشد: ") + *problem);
          return;
        }
        line_(QStringLiteral("کلمه عبور از کیف کلید برداشته شد"));
      });
}
