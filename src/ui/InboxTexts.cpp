#include "InboxTexts.h"

#include "DateTimeFormat.h"

namespace sending = smsdesk::sending;

namespace {

// A time read left to right inside a right-to-left line, its colons kept with its digits.
QString TimeText(const QDateTime& at) { return QChar(0x2066) + FormatMoment(at) + QChar(0x2069); }

// A failure's technical line, in whatever direction its first letter gives.
QString WhyText(const std::string& why) { return QChar(0x2068) + QString::fromStdString(why) + QChar(0x2069); }

}  // namespace

QStringList InboxColumns() {
  return {QStringLiteral("از"), QStringLiteral("مخاطب"), QStringLiteral("متن"), QStringLiteral("زمان دریافت"),
          QStringLiteral("وضعیت")};
}

QString ReadStateText(bool read) { return read ? QStringLiteral("خوانده‌شده") : QStringLiteral("خوانده‌نشده"); }

QString ConversationHeading(const sending::ConversationEntry& entry) {
  QString who = entry.received ? QStringLiteral("دریافت شده") : QStringLiteral("ارسال شده");
  if (entry.campaign) who += QStringLiteral(" با ارسال به فهرست «%1»").arg(QString::fromStdString(*entry.campaign));
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(entry.at.time_since_epoch().count());
  return who + QStringLiteral("، ") + TimeText(at);
}

QString UnreadLine(std::size_t unread) { return QStringLiteral("%1 پیام خوانده‌نشده").arg(unread); }

QString NotSyncedYetText() { return QStringLiteral("پیام‌های دریافتی هنوز از سرویس‌دهنده گرفته نشده است"); }

QString SyncingText() { return QStringLiteral("در حال گرفتن پیام‌های دریافتی از سرویس‌دهنده…"); }

QString SyncedLine(const QDateTime& at, const sending::InboxSyncResult& result) {
  QString line = QStringLiteral("آخرین همگام‌سازی: %1؛ %2 پیام تازه").arg(TimeText(at)).arg(result.added);
  if (!result.optOutsAdded.empty()) {
    line += QStringLiteral("؛ %1 فرستنده با پاسخشان به فهرست لغو اشتراک رفت").arg(result.optOutsAdded.size());
  }
  return line;
}

QString SyncFailedLine(const QDateTime& at, const std::string& why, const QDateTime& lastSynced) {
  QString line = QStringLiteral("همگام‌سازی %1 نشد: %2").arg(TimeText(at), WhyText(why));
  if (lastSynced.isValid()) line += QStringLiteral("؛ آخرین همگام‌سازی: %1").arg(TimeText(lastSynced));
  return line;
}

QString SyncNeedsAccountText() {
  return QStringLiteral("برای گرفتن پیام‌های دریافتی، نام کاربری و کلمه عبور را در پنجره وارد نمایید");
}

QString SyncFailedStatus(const std::string& why) {
  return QStringLiteral("گرفتن پیام‌های دریافتی نشد: ") + WhyText(why);
}
