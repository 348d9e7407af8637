#include "CampaignTexts.h"

#include <QStringList>

#include <vector>

#include "CodeTexts.h"
#include "DateTimeFormat.h"
#include "GeneralNumberFormat.h"
#include "HintTexts.h"
#include "RecipientList.h"
#include "Utf8Text.h"

namespace sending = smsdesk::sending;

QString PlanCountsLine(const sending::CampaignPlan& plan) {
  return QStringLiteral("سطرها: %1، درست: %2، نادرست: %3، تکراری: %4، لغو اشتراک: %5")
      .arg(plan.rows)
      .arg(plan.recipients)
      .arg(plan.invalid.size())
      .arg(plan.duplicates)
      .arg(plan.optedOut);
}

QString WrongRowsText(const sending::CampaignPlan& plan) {
  const std::vector<const sending::LeftOutRow*> rows = sending::WrongRows(plan);
  QStringList lines{QStringLiteral("ردیف‌های نادرست: %1").arg(rows.size())};
  for (const sending::LeftOutRow* row : rows) {
    const sms::RecipientProblem problem = sms::CheckRecipient(sms::NormaliseRecipient(row->number));
    const QString why = row->number.empty()                      ? QStringLiteral("شماره‌ای ندارد")
                        : problem != sms::RecipientProblem::None ? RecipientProblemHint(problem)
                                                                 : QString::fromStdString(row->reason);
    lines << QStringLiteral("ردیف %1: %2 — %3")
                 .arg(row->row)
                 .arg(QString::fromStdString(sms::ClippedUtf8(row->number, 64)), why);
  }
  return lines.join(u'\n');
}

QString PlanCostLine(const sending::CampaignPlan& plan, std::optional<double> credit,
                     const QString& creditProblem) {
  const std::size_t parts = plan.Parts();
  QString line = QStringLiteral("هزینه: %1 پیامک در %2 دسته؛ ").arg(parts).arg(plan.batches.size());
  if (!credit) return line + QStringLiteral("اعتبار خوانده نشد (%1)").arg(creditProblem);
  line += QStringLiteral("مانده اعتبار: ") + FormatGeneral(*credit);
  if (*credit < static_cast<double>(parts)) {
    line += QStringLiteral(" — کمتر از هزینه: ارسال با تمام شدن اعتبار می‌ایستد و بعد ادامه می‌یابد");
  }
  return line;
}

QString CountsLine(const sending::CampaignProgress& progress) {
  return QStringLiteral("دسته %1 از %2، گیرنده %3 از %4")
      .arg(progress.batchesDone)
      .arg(progress.batches)
      .arg(progress.recipientsDone)
      .arg(progress.recipients);
}

QString ProgressLine(const sending::CampaignProgress& progress) {
  return CountsLine(progress) + QStringLiteral("، ") + PaceLine(sending::PaceOf(progress));
}

QString PaceLine(const sending::CampaignPace& pace) {
  QString line = QStringLiteral("%1 دسته در دقیقه").arg(pace.batchesPerMinute, 0, 'f', 1);
  if (!pace.left) return line;
  const auto seconds = pace.left->count();
  const QString left = seconds >= 60 ? QStringLiteral("%1 دقیقه %2 ثانیه").arg(seconds / 60).arg(seconds % 60)
                                     : QStringLiteral("%1 ثانیه").arg(seconds);
  return line + QStringLiteral("، ") + left + QStringLiteral(" مانده");
}

QString JournalFailureText(const sending::JournalError& error) {
  QString text = QStringLiteral("دفتر ارسال به کار نیامد: ") + QString::fromUtf8(error.what());
  const std::optional<sending::SentBeforeFailure>& sent = error.SentBefore();
  if (!sent || sent->batchesSent == 0) return text + QStringLiteral("؛ چیزی فرستاده نشد");
  text += QStringLiteral("؛ پیش از آن %1 دسته فرستاده شد و نتیجهٔ %2 دسته در دفتر ثبت است")
              .arg(sent->batchesSent)
              .arg(sent->batchesRecorded);
  if (sent->batchesRecorded < sent->batchesSent) {
    text += QStringLiteral("؛ بقیه «در حال ارسال» ثبت شده و پس از درست شدن دفتر از فهرست سرویس پرسیده می‌شود");
  }
  return text;
}

QString RunEndLine(const sending::CampaignRunResult& result, const QString& problem) {
  // A journal that failed, or a campaign that cannot run here, says so whatever the run's end.
  if (!problem.isEmpty()) return problem;
  const auto codeText = [&] {
    return QString::fromUtf8(sms::SendResultText(result.code.value_or(0))) +
           QStringLiteral(" (کد %1)").arg(result.code.value_or(0));
  };
  switch (result.end) {
    case sending::CampaignRunEnd::Done:
      return QStringLiteral("همه دسته‌ها پذیرفته شد");
    case sending::CampaignRunEnd::Refused:
      return QStringLiteral("همه دسته‌ها فرستاده شد، برخی پذیرفته نشد: ") + codeText();
    case sending::CampaignRunEnd::StoppedByCode:
      return QStringLiteral("ایستاد: ") + codeText() +
             QStringLiteral("؛ جای ارسال نگه داشته شد و «ادامه ارسال» از همان‌جا می‌فرستد");
    case sending::CampaignRunEnd::StoppedByExchange:
      return QStringLiteral("ارتباط با سرویس‌دهنده برقرار نشد (%1)؛ هیچ ارسالی نامعلوم نیست")
          .arg(QString::fromStdString(result.detail));
    case sending::CampaignRunEnd::Unknown:
      return QStringLiteral("برخی دسته‌ها نامعلوم ماند؛ «ادامه ارسال» نخست از فهرست پیامک‌های ارسالی می‌پرسد");
    case sending::CampaignRunEnd::Interrupted:
      return QStringLiteral("متوقف شد؛ دسته در راه ثبت شد و «ادامه ارسال» از همان‌جا می‌فرستد");
    case sending::CampaignRunEnd::Busy:
      return QStringLiteral("برنامه دیگری این فهرست را می‌فرستد");
    case sending::CampaignRunEnd::WindowClosed:
      return QStringLiteral("بازه مجاز ارسال به پایان رسید؛ جای ارسال نگه داشته شد و در آغاز بازه بعدی ادامه می‌یابد");
    case sending::CampaignRunEnd::Expired:
      return QStringLiteral("زمان این ارسال گذشته است؛ آنچه فرستاده نشده بود دیگر فرستاده نمی‌شود");
    case sending::CampaignRunEnd::NotDue:
      return QStringLiteral("اکنون بیرون از بازه مجاز ارسال این فهرست است؛ چیزی فرستاده نشد");
  }
  return {};
}

QString CampaignStateText(const sending::CampaignCounts& counts, bool running) {
  if (running) return QStringLiteral("در حال ارسال");
  return counts.Finished() ? QStringLiteral("پایان یافته") : QStringLiteral("ناتمام");
}

QString TotalsLine(const sending::DeliveryTotals& totals) {
  QString line = QStringLiteral("رسیده به گوشی: %1، نرسیده: %2، در انتظار: %3")
                     .arg(totals.delivered)
                     .arg(totals.notDelivered)
                     .arg(totals.pending);
  if (totals.withoutReport > 0) line += QStringLiteral("، بی‌گزارش: %1").arg(totals.withoutReport);
  if (totals.notSent > 0) line += QStringLiteral("، ارسال نشده: %1").arg(totals.notSent);
  if (totals.unknownBatches > 0) {
    line += QStringLiteral("؛ %1 دسته نامعلوم است و گزارشی ندارد").arg(totals.unknownBatches);
  }
  return line + (totals.AllFinal() ? QStringLiteral("؛ پایانی") : QStringLiteral("؛ هنوز تغییر می‌کند"));
}

QString ReportStateText(sending::DeliveryState state) {
  if (state == sending::kNoStateYet) return QStringLiteral("بی‌وضعیت");
  return QString::fromStdString(sending::StateMeaning(state));
}

QString AllStatesText(std::size_t count) { return QStringLiteral("همه (%1)").arg(count); }

QString AllNotDeliveredText(std::size_t count) { return QStringLiteral("همه نرسیده‌ها (%1)").arg(count); }

QString StateFilterText(sending::DeliveryState state, std::size_t count) {
  return QStringLiteral("%1 (%2)").arg(ReportStateText(state)).arg(count);
}

QString ResendQuestion(std::size_t recipients, const QString& name) {
  return QStringLiteral("پیامک به %1 گیرنده نرسید. در ارسالی تازه به نام «%2» دوباره به آنها فرستاده شود؟")
      .arg(recipients)
      .arg(name);
}

QString ResendAgainQuestion(std::size_t recipients, const QString& name,
                            const std::vector<smsdesk::sending::HeldResend>& earlier) {
  QString held;
  for (const smsdesk::sending::HeldResend& resend : earlier) {
    if (!held.isEmpty()) held += QStringLiteral("؛ ");
    held += QStringLiteral("«%1» (ساخته‌شده در %2) %3 گیرنده از این %4 گیرنده را دارد")
                .arg(QString::fromStdString(resend.campaign.name), QString::fromStdString(resend.campaign.createdUtc))
                .arg(resend.held)
                .arg(resend.planned);
  }
  return QStringLiteral("این گیرنده‌ها پیش‌تر دوباره فرستاده شده‌اند: %1. باز هم در ارسالی تازه به نام «%2» به %3 گیرنده فرستاده شود؟")
      .arg(held, name)
      .arg(recipients);
}

// Between a left-to-right isolate (U+2066) and its end (U+2069): a path's slashes and dots
// would otherwise take the Persian line's direction, "/home/user/a.xlsx" showing as
// "home/user/a.xlsx/".
QString ExportedLine(const QString& file) {
  return QStringLiteral("گزارش نوشته شد: ") + QChar(0x2066) + file + QChar(0x2069);
}

QString DefaultCampaignName(const QString& when) { return QStringLiteral("فهرست ") + when; }

QString CampaignsHeader(int column) {
  static const QStringList headers{QStringLiteral("نام"),      QStringLiteral("فرستنده"),
                                   QStringLiteral("گیرندگان"), QStringLiteral("ارسال شده"),
                                   QStringLiteral("پذیرفته نشده"), QStringLiteral("مانده"),
                                   QStringLiteral("نامعلوم"),  QStringLiteral("وضعیت"),
                                   QStringLiteral("در حال ارسال"), QStringLiteral("زمان ارسال"),
                                   QStringLiteral("بازه مجاز ارسال")};
  return headers.value(column);
}

QString ScheduledTimeText(const sending::CampaignSchedule& schedule) {
  if (!schedule.at) return {};
  return QString::fromStdString(sending::LocalTimeText(*schedule.at, schedule.timeZone, WritesSolarHijri()));
}

QString SendWindowLine(const sending::CampaignSchedule& schedule) {
  if (!schedule.window) return {};
  return QString::fromStdString(sending::SendWindowText(*schedule.window) + " " + schedule.timeZone);
}

QString ScheduledLine(const QString& time) {
  return QStringLiteral("برای %1 نگه داشته شد؛ تا پنجره باز است در آن زمان ارسال می‌شود").arg(time);
}

QString CancelCampaignQuestion(const QString& name) {
  return QStringLiteral("ارسال «%1» لغو شود؟ گیرندگان مانده پیامی نمی‌گیرند").arg(name);
}

QString ReportHeader(int column) {
  static const QStringList headers{QStringLiteral("شماره"), QStringLiteral("نام"), QStringLiteral("وضعیت"),
                                   QStringLiteral("دسته"), QStringLiteral("دیده شده در")};
  return headers.value(column);
}

QString ReportSearchPlaceholder() { return QStringLiteral("جستجوی شماره یا نام"); }

std::string SolarHijriSeenAtHeader() { return "seen at (solar hijri)"; }

QString UnfinishedCampaignsLine(const QStringList& names) {
  return QStringLiteral("%1 ارسال به فهرست ناتمام مانده است (%2)؛ با «ارسال به فهرست…» ادامه‌اش دهید")
      .arg(names.size())
      .arg(names.join(QStringLiteral("، ")));
}

QString CampaignsNeedJournalText(const std::string& detail) {
  QString text = QStringLiteral("ارسال به فهرست جای خود را در دفتر ارسال نگه می‌دارد و بی آن ممکن نیست");
  if (!detail.empty()) text += QStringLiteral(":\n") + QString::fromStdString(detail);
  return text;
}

QString PhoneBookNeedsJournalText(const std::string& detail) {
  QString text = QStringLiteral("دفترچه تلفن مخاطبان را در دفتر ارسال نگه می‌دارد و بی آن ممکن نیست");
  if (!detail.empty()) text += QStringLiteral(":\n") + QString::fromStdString(detail);
  return text;
}

const QList<AccessibleText>& CampaignAccessibleTexts() {
  static const QList<AccessibleText> texts{
      {"tabCampaign", QStringLiteral("بخش‌های ارسال به فهرست"), QString()},
      {"rbListFile", QStringLiteral("فهرست از فایل"), QStringLiteral("متن ساده، CSV یا XLSX")},
      {"edListFile", QStringLiteral("فایل فهرست"), QString()},
      {"btnChooseList", QStringLiteral("انتخاب فایل فهرست"), QString()},
      {"rbRecipientsList", QStringLiteral("فهرست گیرندگان پنجره"), QString()},
      {"rbPhoneBook", QStringLiteral("فهرست از دفترچه تلفن"),
       QStringLiteral("مخاطبان یک گروه، با نام و ویژگی‌هایشان برای {name} و دیگر ستون‌ها")},
      {"cbxGroup", QStringLiteral("گروه دفترچه تلفن"), QString()},
      {"cbxExceptGroup", QStringLiteral("به‌جز گروه"), QStringLiteral("مخاطبان این گروه کنار گذاشته می‌شوند")},
      {"cbxPlanTemplate", QStringLiteral("الگوی پیام"),
       QStringLiteral("متن الگو در جعبه متن گذاشته می‌شود و می‌توان آن را ویرایش کرد")},
      {"cbxColumn", QStringLiteral("ستون شماره‌ها"),
       QStringLiteral("خودکار: نخستین ستونی که شبیه شماره همراه است")},
      {"edCampaignName", QStringLiteral("نام ارسال"), QString()},
      {"rbSendNow", QStringLiteral("ارسال اکنون"), QString()},
      {"rbSendLater", QStringLiteral("ارسال در زمانی دیگر"), QString()},
      {"dteSendAt", QStringLiteral("زمان ارسال"), QString()},
      {"chkSendWindow", QStringLiteral("بازه مجاز ارسال"), QStringLiteral("دسته‌ها تنها در این ساعت‌های هر روز ارسال می‌شوند")},
      {"tmeWindowFrom", QStringLiteral("آغاز بازه مجاز ارسال"), QString()},
      {"tmeWindowTo", QStringLiteral("پایان بازه مجاز ارسال"), QString()},
      {"memTemplate", QStringLiteral("متن پیامک"),
       QStringLiteral("{نام ستون} مقدار همان ستون از سطر هر گیرنده را می‌گذارد")},
      {"btnPlan", QStringLiteral("بررسی فهرست"),
       QStringLiteral("شمارش سطرها، نخستین متن‌ها، و هزینه کنار مانده اعتبار")},
      {"btnWrongRows", QStringLiteral("نمایش ردیف‌های نادرست"),
       QStringLiteral("هر سطری که کنار گذاشته شد، با شماره سطر و چرایی آن")},
      {"memPreview", QStringLiteral("نخستین متن‌ها"), QString()},
      {"btnStart", QStringLiteral("شروع ارسال"), QString()},
      {"tblCampaigns", QStringLiteral("ارسال‌ها به فهرست"), QStringLiteral("هر سطر یک ارسال و وضعیتش")},
      {"btnRunOn", QStringLiteral("ادامه ارسال برگزیده"), QString()},
      {"btnRunNow", QStringLiteral("ارسال اکنون"), QStringLiteral("ارسال زمان‌دار برگزیده پیش از زمانش، در بازه مجازش")},
      {"dteMoveTo", QStringLiteral("زمان تازه ارسال برگزیده"), QString()},
      {"btnMoveCampaign", QStringLiteral("تغییر زمان ارسال برگزیده"), QString()},
      {"btnCancelCampaign", QStringLiteral("لغو ارسال برگزیده"), QString()},
      {"btnPause", QStringLiteral("توقف ارسال"),
       QStringLiteral("دسته در راه ثبت می‌شود و جای ارسال نگه داشته می‌شود")},
      {"pbrCampaign", QStringLiteral("پیشرفت ارسال"), QString()},
      {"cbxStateFilter", QStringLiteral("پالایش بر پایه وضعیت"), QString()},
      {"edReportSearch", QStringLiteral("جستجوی گیرنده"), QStringLiteral("شماره یا نام، یا بخشی از آن")},
      {"tblReport", QStringLiteral("گیرندگان و وضعیت تحویل"), QString()},
      {"btnRefresh", QStringLiteral("تازه کردن گزارش"), QStringLiteral("از سرویس‌دهنده می‌پرسد")},
      {"btnExport", QStringLiteral("خروجی گزارش"), QStringLiteral("فایل CSV یا XLSX")},
      {"lblTotals", QStringLiteral("جمع گزارش"), QString()},
      {"btnResend", QStringLiteral("ارسال دوباره به ناموفق‌ها"),
       QStringLiteral("ارسالی تازه به گیرندگانی که پیامک به آنها نرسید")},
  };
  return texts;
}
