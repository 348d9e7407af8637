#include "HintTexts.h"

QString CharactersHint(std::size_t characters) {
  return QStringLiteral("%1 نویسه").arg(characters);
}

QString EncodingHint(sms::MessageEncoding encoding) {
  return encoding == sms::MessageEncoding::Ucs2 ? QStringLiteral("یونیکد")
                                                : QStringLiteral("لاتین");
}

QString CostHint(std::size_t parts, int recipients) {
  // Each arg call fills the lowest marker left, so the order of the calls matters: 2 parts and 30
  // recipients show 2, 30 and 60. The cast to an unsigned type requires that recipients is not
  // negative.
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
  // Reached only by a value outside the listed enumerators, which gets no hint.
  return {};
}
