#include "AccessibleTexts.h"

#include <QList>
#include <QWidget>

const QList<AccessibleText>& AccessibleTexts() {
  static const QList<AccessibleText> texts{
      {"pnlInfo", QStringLiteral("پیامک و گیرندگان"), QString()},
      {"pnlActions", QStringLiteral("کارها و نتیجه"), QString()},
      {"edUserName", QStringLiteral("نام کاربری"), QStringLiteral("نام کاربری حساب پیامک")},
      {"edPassword", QStringLiteral("کلمه عبور"),
       QStringLiteral("کلمه عبور حساب؛ با هر کار فرستاده و هرگز نگه داشته نمی‌شود")},
      {"edSenderNumber", QStringLiteral("شماره فرستنده"),
       QStringLiteral("خطی از حساب که پیامک از آن فرستاده می‌شود")},
      {"memMessage", QStringLiteral("متن پیامک"), QString()},
      {"chkFlash", QStringLiteral("ارسال فلش"),
       QStringLiteral("پیامک فلش روی صفحه گوشی نمایش داده می‌شود و در گوشی نمی‌ماند")},
      {"lbxToNumbers", QStringLiteral("گیرندگان"),
       QStringLiteral("هر سطر یک شماره. سطر قرمز شبیه شماره همراه نیست و دلیلش در راهنمای "
                      "سطر است. Insert شماره‌ای می‌افزاید، Delete سطرهای برگزیده را حذف "
                      "می‌کند و Ctrl+V فهرستی را می‌چسباند")},
      {"edSmsId", QStringLiteral("شناسه پیامک SmsId"),
       QStringLiteral("شناسه دسته‌ای که گزارش تحویلش خواسته می‌شود؛ پس از هر ارسال پر می‌شود")},
      {"btnAddNumber", QStringLiteral("افزودن گیرنده"), QString()},
      {"btnDeleteNumber", QStringLiteral("حذف گیرنده برگزیده"), QString()},
      {"btnSendSMS", QStringLiteral("ارسال پیامک"),
       QStringLiteral("متن را در یک دسته به همه گیرندگان می‌فرستد")},
      {"btnGetCredit", QStringLiteral("مانده اعتبار"), QString()},
      {"btnGetDelivery", QStringLiteral("گرفتن وضعیت پیامک"),
       QStringLiteral("گزارش تحویل دسته‌ای که شناسه‌اش در SmsId است")},
      {"btnGetInboxCount", QStringLiteral("تعداد پیامک‌های دریافتی"), QString()},
      {"btnGetMessages", QStringLiteral("پیامک‌های ارسالی و دریافتی"),
       QStringLiteral("ده پیامک تازه‌تر خط فرستنده، با همه ویژگی‌هایشان")},
      {"btnSendToList", QStringLiteral("ارسال به فهرست"),
       QStringLiteral("یک متن به فهرستی از هر اندازه، از فایل یا فهرست گیرندگان، در دسته‌های 100 "
                      "تایی که پس از بسته شدن برنامه هم ادامه می‌یابد")},
      {"btnPhoneBook", QStringLiteral("دفترچه تلفن"),
       QStringLiteral("مخاطبان نگه‌داشته با گروه‌هایشان: جستجو، درون‌ریزی، برون‌بری و افزودن به گیرندگان")},
      {"memResult", QStringLiteral("نتیجه"),
       QStringLiteral("نتیجه هر کار اینجا نوشته و خوانده می‌شود")},
      {"lblMessageCost", QStringLiteral("هزینه پیامک"), QString()},
      {"btnHistory", QStringLiteral("ارسال‌های پیشین"),
       QStringLiteral("دسته‌هایی که فرستاده شد و وضعیت هر یک؛ نامعلوم‌ها را از سرویس‌دهنده می‌پرسد")},
      {"btnOptOuts", QStringLiteral("فهرست لغو اشتراک"),
       QStringLiteral("شماره‌هایی که ارسال به فهرست به آنها نمی‌فرستد")},
      {"btnCampaignStatus", QStringLiteral("ارسال به فهرست در جریان؛ پنجره‌اش را باز می‌کند"), QString()},
      {"pbCampaign", QStringLiteral("پیشرفت ارسال به فهرست"), QString()},
      // The received messages.
      {"btnInbox", QStringLiteral("پیام‌های دریافتی"),
       QStringLiteral("پیام‌های دریافتی نگه‌داشته با گفتگوی هر شماره؛ پاسخ، علامت خوانده‌شده و همگام‌سازی")},
      {"btnInboxStatus", QStringLiteral("پیام‌های دریافتی خوانده‌نشده؛ پنجره‌شان را باز می‌کند"), QString()},
  };
  return texts;
}

const QList<AccessibleText>& HistoryAccessibleTexts() {
  static const QList<AccessibleText> texts{
      {"tblHistory", QStringLiteral("ارسال‌های دفتر ارسال"),
       QStringLiteral("هر سطر یک دسته: زمان، وضعیت، نتیجه، فرستنده، گیرندگان و متن")},
      {"lblHistoryShown", QStringLiteral("شمار ارسال‌ها"), QString()},
      {"btnSettle", QStringLiteral("بررسی ارسال‌های نامعلوم"),
       QStringLiteral("دسته‌های نامعلوم همین حساب را از فهرست پیامک‌های ارسالی سرویس‌دهنده می‌پرسد")},
      {"btnReloadHistory", QStringLiteral("خواندن دوباره دفتر ارسال"), QString()},
      {"memVerdicts", QStringLiteral("نتیجه بررسی"), QString()},
  };
  return texts;
}

const QList<AccessibleText>& OptOutAccessibleTexts() {
  static const QList<AccessibleText> texts{
      {"lstOptOuts", QStringLiteral("شماره‌های لغو اشتراک"), QStringLiteral("Delete شماره‌های برگزیده را برمی‌دارد")},
      {"lblOptOutCount", QStringLiteral("شمار شماره‌های لغو اشتراک"), QString()},
      {"edOptOutNumber", QStringLiteral("شماره تازه لغو اشتراک"), QStringLiteral("Enter آن را می‌افزاید")},
      {"btnOptOutAdd", QStringLiteral("افزودن شماره"), QString()},
      {"btnOptOutRemove", QStringLiteral("برداشتن شماره‌های برگزیده"), QString()},
      {"btnOptOutImport", QStringLiteral("افزودن از فایل"), QStringLiteral("متن ساده، CSV یا XLSX")},
      {"lblOptOutLine", QStringLiteral("نتیجه آخرین کار"), QString()},
  };
  return texts;
}

const QList<AccessibleText>& InboxAccessibleTexts() {
  static const QList<AccessibleText> texts{
      {"edInboxSearch", QStringLiteral("جستجو در پیام‌های دریافتی"),
       QStringLiteral("هر واژه‌اش در متن یا شماره فرستنده؛ با هر حرف فهرست را می‌پالاید")},
      {"chkInboxUnreadOnly", QStringLiteral("فقط خوانده‌نشده"), QString()},
      {"tblInbox", QStringLiteral("فهرست پیام‌های دریافتی"),
       QStringLiteral("هر سطر یک پیام: فرستنده، مخاطب، متن، زمان دریافت و وضعیت؛ خوانده‌نشده‌ها پررنگ")},
      {"lstConversation", QStringLiteral("گفتگو با فرستنده برگزیده"),
       QStringLiteral("آنچه به این شماره ارسال شده و از آن دریافت شده، به ترتیب زمان")},
      {"btnInboxReply", QStringLiteral("پاسخ"),
       QStringLiteral("شماره فرستنده را به گیرندگان پنجره می‌افزاید و به متن پیامک می‌رود")},
      {"btnInboxMarkRead", QStringLiteral("علامت خوانده‌شده"), QStringLiteral("پیام‌های برگزیده را خوانده‌شده می‌کند")},
      {"btnInboxSync", QStringLiteral("همگام‌سازی"), QStringLiteral("پیام‌های دریافتی تازه را اکنون از سرویس‌دهنده می‌گیرد")},
      {"lblInboxShown", QStringLiteral("شمار پیام‌های نشان‌داده"), QString()},
      {"lblInboxSync", QStringLiteral("آخرین همگام‌سازی"), QString()},
  };
  return texts;
}

void NameControls(QWidget& root, const QList<AccessibleText>& texts) {
  for (const AccessibleText& text : texts) {
    auto* control = root.findChild<QWidget*>(QString::fromLatin1(text.control));
    Q_ASSERT(control);
    control->setAccessibleName(text.name);
    if (!text.description.isEmpty()) control->setAccessibleDescription(text.description);
  }
}

QString MessageDescription(const QString& costText) {
  return QStringLiteral("حداکثر 500 نویسه. ") + costText;
}
