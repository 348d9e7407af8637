#include "AccessibleTexts.h"

#include <QList>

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
      {"memResult", QStringLiteral("نتیجه"),
       QStringLiteral("نتیجه هر کار اینجا نوشته و خوانده می‌شود")},
      {"lblMessageCost", QStringLiteral("هزینه پیامک"), QString()},
  };
  return texts;
}

QString MessageDescription(const QString& costText) {
  return QStringLiteral("حداکثر 500 نویسه. ") + costText;
}
