// «ذخیره کلمه عبور در کیف کلید» beside the window's password: checked, the typed password is
// kept in the desktop's keyring once the service has accepted it (a credit asked on a thread
// of its own); checked off, it is forgotten. At start, with the user name preset, a kept
// password fills the password box. The keyring is asked only off the GUI thread.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

#include <smsdesk/ServiceSettings.h>

#include "BackgroundJob.h"

class Dialogs;
class QCheckBox;
class QLineEdit;

class KeptPasswordBox final : public QObject {
  Q_OBJECT

 public:
  // The checkbox is made a child of the password box's parent, beside it; line tells the
  // window's result area what was done.
  KeptPasswordBox(QLineEdit& userName, QLineEdit& password, sms::ServiceSettings settings, sms::ExchangeTrace trace,
                  Dialogs& dialogs, std::function<void(const QString&)> line, QObject* parent = nullptr);

  QCheckBox& CheckBox() const { return *check_; }
  bool Busy() const { return job_.Busy(); }

  // The password kept for this user name, if any, into an empty password box.
  void FillFromKeyring();

 private:
  void Keep();
  void Forget();

  QLineEdit& userName_;
  QLineEdit& password_;
  sms::ServiceSettings settings_;
  sms::ExchangeTrace trace_;
  Dialogs& dialogs_;
  std::function<void(const QString&)> line_;
  QCheckBox* check_ = nullptr;
  BackgroundJob job_{*this};  // last: its thread ends before the rest goes
};
