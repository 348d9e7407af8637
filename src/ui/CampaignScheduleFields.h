// The campaign dialog's «زمان ارسال» and «بازه مجاز ارسال»: now, or a date and time (in the
// Solar Hijri calendar under a Persian locale), and optional daily hours, all read in the
// campaign's time zone.
#pragma once

#include <QDateTime>
#include <QWidget>

#include <string>

#include <smsdesk/CampaignSchedule.h>

class QCheckBox;
class QDateTimeEdit;
class QFormLayout;
class QRadioButton;
class QTimeEdit;

// A date-time box showing the locale's calendar, a minute's precision shown.
QDateTimeEdit* NewScheduleTimeEdit(const QString& objectName);
// The moment the box holds, read as a local time in zone.
smsdesk::sending::UtcTime MomentIn(const QDateTimeEdit& edit, const std::string& zone);
// The box set to a moment as local time in zone.
void ShowMomentIn(QDateTimeEdit& edit, smsdesk::sending::UtcTime moment, const std::string& zone);

class CampaignScheduleFields final : public QObject {
  Q_OBJECT

 public:
  // Adds its rows to form; zone is the one its times are read in.
  CampaignScheduleFields(QFormLayout& form, std::string zone, QObject* parent = nullptr);

  // Empty when it is to go now, at any hour. Throws ScheduleError (a window of no hours).
  smsdesk::sending::CampaignSchedule Schedule() const;
  // Whether it goes later than now, so that it is stored and not started.
  bool Later(smsdesk::sending::UtcTime now) const;

 private:
  std::string zone_;
  QRadioButton* now_ = nullptr;
  QRadioButton* later_ = nullptr;
  QDateTimeEdit* at_ = nullptr;
  QCheckBox* window_ = nullptr;
  QTimeEdit* from_ = nullptr;
  QTimeEdit* to_ = nullptr;
};
