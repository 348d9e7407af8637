#include "CampaignScheduleFields.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCalendar>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeZone>

#include <chrono>

#include "DateTimeFormat.h"

namespace sending = smsdesk::sending;

namespace {

QTimeZone ZoneOf(const std::string& zone) {
  const QTimeZone named(QByteArray::fromStdString(zone));
  return named.isValid() ? named : QTimeZone::utc();
}

int MinutesOf(const QTime& time) { return time.hour() * 60 + time.minute(); }

}  // namespace

QDateTimeEdit* NewScheduleTimeEdit(const QString& objectName) {
  auto* edit = new QDateTimeEdit;
  edit->setObjectName(objectName);
  if (WritesSolarHijri()) edit->setCalendar(QCalendar(QCalendar::System::Jalali));
  edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
  edit->setCalendarPopup(true);
  // ASCII digits in the box, as every number of the window has them; the popup's month
  // names stay the locale's.
  edit->setLocale(QLocale::c());
  edit->calendarWidget()->setLocale(QLocale());
  // Dates and hours read left to right, as the rest of the window's numbers do.
  edit->setLayoutDirection(Qt::LeftToRight);
  return edit;
}

sending::UtcTime MomentIn(const QDateTimeEdit& edit, const std::string& zone) {
  const QDateTime shown = edit.dateTime();
  const QDateTime local(shown.date(), shown.time(), ZoneOf(zone));
  return sending::UtcTime(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

void ShowMomentIn(QDateTimeEdit& edit, sending::UtcTime moment, const std::string& zone) {
  const QDateTime local =
      QDateTime::fromMSecsSinceEpoch(moment.time_since_epoch().count(), Qt::UTC).toTimeZone(ZoneOf(zone));
  edit.setDateTime(QDateTime(local.date(), local.time()));
}

CampaignScheduleFields::CampaignScheduleFields(QFormLayout& form, std::string zone, QObject* parent)
    : QObject(parent), zone_(std::move(zone)) {
  now_ = new QRadioButton(QStringLiteral("اکنون"));
  now_->setObjectName(QStringLiteral("rbSendNow"));
  now_->setChecked(true);
  later_ = new QRadioButton(QStringLiteral("در"));
  later_->setObjectName(QStringLiteral("rbSendLater"));
  auto* group = new QButtonGroup(this);
  group->addButton(now_);
  group->addButton(later_);
  at_ = NewScheduleTimeEdit(QStringLiteral("dteSendAt"));
  constexpr auto kAnHourAhead = std::chrono::hours(1);
  ShowMomentIn(*at_, std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now() + kAnHourAhead),
               zone_);
  at_->setEnabled(false);
  auto* when = new QHBoxLayout;
  when->addWidget(now_);
  when->addWidget(later_);
  when->addWidget(at_, 1);
  form.addRow(QStringLiteral("زمان ارسال"), when);

  window_ = new QCheckBox(QStringLiteral("از"));
  window_->setObjectName(QStringLiteral("chkSendWindow"));
  from_ = new QTimeEdit(QTime(8, 0));
  from_->setObjectName(QStringLiteral("tmeWindowFrom"));
  to_ = new QTimeEdit(QTime(21, 0));
  to_->setObjectName(QStringLiteral("tmeWindowTo"));
  for (QTimeEdit* hour : {from_, to_}) {
    hour->setDisplayFormat(QStringLiteral("HH:mm"));
    hour->setLayoutDirection(Qt::LeftToRight);
    hour->setLocale(QLocale::c());  // ASCII digits, as the date box has them
    hour->setEnabled(false);
  }
  auto* hours = new QHBoxLayout;
  hours->addWidget(window_);
  hours->addWidget(from_);
  hours->addWidget(new QLabel(QStringLiteral("تا")));
  hours->addWidget(to_);
  hours->addWidget(new QLabel(QString::fromStdString(zone_)));
  hours->addStretch();
  form.addRow(QStringLiteral("بازه مجاز ارسال"), hours);

  connect(later_, &QAbstractButton::toggled, at_, &QWidget::setEnabled);
  connect(window_, &QAbstractButton::toggled, from_, &QWidget::setEnabled);
  connect(window_, &QAbstractButton::toggled, to_, &QWidget::setEnabled);
}

sending::CampaignSchedule CampaignScheduleFields::Schedule() const {
  sending::CampaignSchedule schedule;
  schedule.timeZone = zone_;
  if (later_->isChecked()) schedule.at = MomentIn(*at_, zone_);
  if (window_->isChecked()) {
    if (from_->time() == to_->time()) throw sending::ScheduleError("بازه مجاز ارسال ساعتی ندارد");
    schedule.window = sending::SendWindow{std::chrono::minutes(MinutesOf(from_->time())),
                                          std::chrono::minutes(MinutesOf(to_->time()))};
  }
  return schedule;
}

bool CampaignScheduleFields::Later(sending::UtcTime now) const {
  return later_->isChecked() && MomentIn(*at_, zone_) > now;
}
