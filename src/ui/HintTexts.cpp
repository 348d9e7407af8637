#include "HintTexts.h"

#include "CodeTexts.h"
#include "SendJournalLines.h"

QString CharactersHint(std::size_t characters) {
  return QStringLiteral("%1 نویسه").arg(characters);
}

QString EncodingHint(sms::MessageEncoding encoding) {
  return encoding == sms::MessageEncoding::Ucs2 ? QStringLiteral("یونیکد")
                                                : QStringLiteral("لاتین");
}

QString CostHint(std::size_t parts, int recipients) {
  return QStringLiteral("%1 پیامک × %2 گیرنده = %3 پیامک")
      .arg(parts)
      .arg(recipients)
      .arg(parts * static_cast<std::size_t>(recipients));
}

QString WrongRowsHint(int wrongRows) { return QStringLiteral("%1 شماره نادرست").arg(wrongRows); }

QString PasteCutHint(int maxLength) {
  return QStringLiteral("متن چسبانده‌شده بیش از %1 نویسه بود و کوتاه شد").arg(maxLength);
}

QString MoreRecipientsHint(std::int32_t batchSmsId) {
  return QStringLiteral("شاید گیرندگان بیشتری هم باشند؛ همه را با smsdesk-cli delivery %1 --all ببینید")
      .arg(batchSmsId);
}

QString OverBatchLimitHint(int limit) {
  return QStringLiteral("بیش از %1 گیرنده؛ با «ارسال به فهرست…» بفرستید").arg(limit);
}

QString WrongRowsQuestion(int wrongRows) {
  return QStringLiteral("%1 گیرنده شبیه شماره همراه نیست و ارسال به آن هم هزینه دارد.\n"
                        "با این حال پیامک به همه گیرندگان فرستاده شود؟")
      .arg(wrongRows);
}

QString OpenRepeatQuestion(std::int64_t journalRow) {
  return QStringLiteral("همین پیامک از همین فرستنده به همین گیرندگان پیش تر ارسال شد و هنوز معلوم نیست "
                        "که به سرویس دهنده رسیده است یا نه (ردیف %1 دفتر ارسال)؛ ارسال دوباره شاید "
                        "آن را دو بار بفرستد.\nدوباره فرستاده شود؟")
      .arg(journalRow);
}

QString WrongRowsMendQuestion(int wrongRows, int mendable) {
  return QStringLiteral("%1 گیرنده شبیه شماره همراه نیست و ارسال به آن هم هزینه دارد؛ "
                        "%2 از آنها با برداشتن +98، 0098، فاصله و خط تیره شماره همراه می‌شود.\n"
                        "با این حال پیامک به همه گیرندگان فرستاده شود، یا نخست شماره‌ها اصلاح شود؟")
      .arg(wrongRows)
      .arg(mendable);
}

QString SendAnywayAnswer() { return QStringLiteral("بله"); }

QString MendAndSendAnswer() { return QStringLiteral("اصلاح و ارسال"); }

QString DontSendAnswer() { return QStringLiteral("خیر"); }

QString CloseDuringCampaignQuestion() {
  return QStringLiteral("ارسال به فهرست در جریان است؛ پس از دستهٔ در راه متوقف شود؟");
}

QString CampaignStatusText(const QString& name, const QString& progress) {
  return QStringLiteral("ارسال به فهرست «%1»\n%2").arg(name, progress);
}

QString CampaignStartingText() { return QStringLiteral("آغاز ارسال…"); }

QString StoppingBeforeCloseText() {
  return QStringLiteral("دسته در راه به پایان می‌رسد و ثبت می‌شود، سپس پنجره بسته می‌شود");
}

QStringList HistoryColumns() {
  return {QStringLiteral("ردیف"),     QStringLiteral("زمان"),     QStringLiteral("وضعیت"), QStringLiteral("نتیجه"),
          QStringLiteral("فرستنده"), QStringLiteral("گیرندگان"), QStringLiteral("متن")};
}

QString BatchStateText(smsdesk::sending::BatchState state, bool reconciled) {
  using smsdesk::sending::BatchState;
  QString text;
  switch (state) {
    case BatchState::Sending: text = QStringLiteral("در حال ارسال"); break;
    case BatchState::Accepted: text = QStringLiteral("پذیرفته شد"); break;
    case BatchState::Refused: text = QStringLiteral("پذیرفته نشد"); break;
    case BatchState::NotSent: text = QStringLiteral("ارسال نشد"); break;
    case BatchState::Unknown: text = QStringLiteral("نامعلوم"); break;
  }
  return reconciled ? text + QStringLiteral(" (بنا بر فهرست سرویس)") : text;
}

QString BatchOutcomeText(const smsdesk::sending::JournalBatch& batch) {
  if (batch.batchId) return QStringLiteral("SmsId = %1").arg(*batch.batchId);
  if (batch.code) {
    const std::string_view text = sms::SendResultText(*batch.code);
    return QStringLiteral("%1 (کد %2)").arg(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))).arg(*batch.code);
  }
  return QString::fromStdString(batch.detail);
}

QString SettledLine(const smsdesk::sending::SettledRow& row) {
  if (row.finding) return EarlierBatchLine(row.before, *row.finding);
  return QStringLiteral("ردیف %1: برنامه‌ای که آن را می‌فرستد هنوز باز است و پاسخش را می‌گیرد").arg(row.before.row);
}

QString NothingToSettleText() { return QStringLiteral("هیچ ارسال نامعلومی از این حساب نمانده است"); }

QString SettlingText() { return QStringLiteral("از فهرست پیامک‌های ارسالی سرویس‌دهنده پرسیده می‌شود…"); }

QString HistoryShownText(std::size_t shown) {
  return QStringLiteral("%1 ارسال تازه‌تر دفتر ارسال").arg(shown);
}

QString JournalNeededText(const std::string& detail) {
  QString text = QStringLiteral("این فهرست در دفتر ارسال نگه داشته می‌شود و دفتر ارسال به کار نیامد");
  if (!detail.empty()) text += QStringLiteral(":\n") + QString::fromStdString(detail);
  return text;
}

QString OptOutCountText(std::size_t count) {
  return QStringLiteral("%1 شماره در فهرست لغو اشتراک؛ ارسال به فهرست به آنها نمی‌فرستد").arg(count);
}

QString NotAMobileNumberText(const QString& typed) {
  return QStringLiteral("«%1» شماره همراه نیست و افزوده نشد").arg(typed);
}

QString OptOutImportedText(std::size_t added, std::size_t invalid) {
  QString text = QStringLiteral("%1 شماره از فایل افزوده شد").arg(added);
  if (invalid > 0) text += QStringLiteral("؛ %1 سطر شماره همراه نبود و کنار ماند").arg(invalid);
  return text;
}

QString FailureKindSentence(sms::FailureKind kind) {
  switch (kind) {
    case sms::FailureKind::NameLookup:
      return QStringLiteral("نام سرویس‌دهنده پیدا نشد؛ نشانی آن و اتصال به شبکه را بررسی کنید.");
    case sms::FailureKind::Connect:
      return QStringLiteral("اتصال به سرویس‌دهنده برقرار نشد یا در میانه قطع شد.");
    case sms::FailureKind::Tls:
      return QStringLiteral("ارتباط امن با سرویس‌دهنده برقرار نشد یا گواهی آن پذیرفته نشد.");
    case sms::FailureKind::TimedOut:
      return QStringLiteral("سرویس‌دهنده در زمان مقرر پاسخ نداد.");
    case sms::FailureKind::HttpStatus:
      return QStringLiteral("سرویس‌دهنده درخواست را با خطای HTTP پاسخ داد.");
    case sms::FailureKind::NotServiceReply:
      return QStringLiteral("پاسخی که رسید پاسخ سرویس پیامک نبود یا خوانده نشد.");
    case sms::FailureKind::TooLarge:
      return QStringLiteral("پاسخ سرویس‌دهنده از اندازه‌ای که خوانده می‌شود بزرگ‌تر بود.");
    case sms::FailureKind::Abandoned:
      return QStringLiteral("کار پیش از پاسخ سرویس‌دهنده رها شد.");
  }
  return {};
}

QString TechnicalDetailLine(const QString& detail) { return QStringLiteral("جزئیات فنی: ") + detail; }

QString LostReplyCheckingText() {
  return QStringLiteral("درخواست به سرویس‌دهنده رسید ولی پاسخ آن نرسید؛ شاید پیامک ارسال شده باشد.\n"
                        "فهرست پیامک‌های ارسالی سرویس‌دهنده بررسی می‌شود…");
}

QString RepeatQuestion(int minutesAgo, int batchSmsId) {
  const QString when = minutesAgo < 1 ? QStringLiteral("کمتر از یک دقیقه پیش")
                                      : QStringLiteral("%1 دقیقه پیش").arg(minutesAgo);
  return QStringLiteral("همین پیامک از همین فرستنده به همین گیرندگان %1 ارسال شد (SmsId = %2).\n"
                        "دوباره فرستاده شود؟")
      .arg(when)
      .arg(batchSmsId);
}

QString PasteMenuText() { return QStringLiteral("چسباندن"); }

QString DeleteMenuText() { return QStringLiteral("حذف"); }

QString ClearAllMenuText() { return QStringLiteral("پاک کردن همه"); }

QString RemoveWrongRowsMenuText() { return QStringLiteral("حذف شماره‌های نادرست"); }

QString MendRowsMenuText() { return QStringLiteral("اصلاح شماره‌ها"); }

QString RecipientProblemHint(sms::RecipientProblem problem) {
  switch (problem) {
    case sms::RecipientProblem::None:
      return {};
    case sms::RecipientProblem::NotDigits:
      return QStringLiteral("این شماره نویسه‌ای جز رقم دارد");
    case sms::RecipientProblem::NotMobilePrefix:
      return QStringLiteral("شماره همراه با 09 آغاز می‌شود");
    case sms::RecipientProblem::TooShort:
      return QStringLiteral("این شماره کمتر از 11 رقم دارد؛ شماره همراه 11 رقمی است");
    case sms::RecipientProblem::TooLong:
      return QStringLiteral("این شماره بیش از 11 رقم دارد؛ شماره همراه 11 رقمی است");
  }
  return {};
}
