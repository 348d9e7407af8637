// The texts that the window shows for the service's codes.
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "uMain.h"

namespace {

struct CodeText {
  std::int32_t code;
  const char16_t* text;
};

template <std::size_t N>
QString TextOf(std::int32_t code, const CodeText (&table)[N]) {
  const auto found = std::find_if(std::begin(table), std::end(table),
                                  [code](const CodeText& entry) { return entry.code == code; });
  return found == std::end(table) ? QString() : QString::fromUtf16(found->text);
}

constexpr CodeText kSendResultTexts[] = {
    {-1, u"خطا در ارتباط با سرويس دهنده"},
    {0, u"ارسال با موفقيت انجام شد"},
    {1, u"نام کاربر يا کلمه عبور نامعتبر مي باشد"},
    {2, u"کاربر مسدود شده است"},
    {3, u"ارسال از خطوط عمومي از طريق وب سرويس امکان پذير نمي باشد"},
    {4, u"محدوديت در ارسال روزانه"},
    {5, u"تعداد گيرندگان حداکثر 100 شماره مي باشد"},
    {6, u"خط فرسنتده غيرفعال است"},
    {7, u"متن پيامک شامل کلمات فيلتر شده است"},
    {8, u"اعتبار کافي نيست"},
    {9, u"سامانه در حال بروز رساني است"},
    {10, u"وب سرويس غيرفعال است"},
    {11, u"پياده سازي نشده است"},
};

// The text for -3 keeps the two spaces before its last word.
constexpr CodeText kDeliveryResultTexts[] = {
    {-5, u"براي گرفتن گزارش تحويل حداقل يک دقيقه بعد از ارسال اقدام نماييد"},
    {-4, u"به علت اينکه پيام در صف ارسال مخابرات مي باشد، امکان گرفتن گزارش تحويل وجود ندارد"},
    {-3, u"به علت اينکه مهلت يک هفته اي گرفتن گزارش پايان يافته است، امکان گرفتن گزارش تحويل  وجود ندارد"},
    {-2, u"پيام با اين کد وجود ندارد (SmsId نامعتبر است)"},
    {-1, u"خطا در ارتباط با سرويس دهنده"},
    {0, u"گزارش وضعيت تحويل انجام شد"},
};

constexpr CodeText kDeliveryStateTexts[] = {
    {-1, u"خطا در ارتباط با سرويس دهنده"},
    {0, u"ارسال شده به مخابرات"},
    {1, u"رسيده به گوشي"},
    {2, u"نرسيده به گوشي"},
    {3, u"خطاي مخابراتي"},
    {4, u"خطاي نامشخص"},
    {5, u"رسيده به مخابرات"},
    {6, u"نرسيده به مخابرات"},
    {7, u"مسدود شده توسط مقصد"},
    {8, u"نامشخص"},
    {9, u"مخابرات پيام را مردود اعلام کرد"},
    {10, u"کنسل شده توسط اپراتور"},
};

}  // namespace

QString TfrmMain::GetSendResultText(std::int32_t code) { return TextOf(code, kSendResultTexts); }

QString TfrmMain::GetDeliveryResultText(std::int32_t code) {
  return TextOf(code, kDeliveryResultTexts);
}

QString TfrmMain::GetDeliveryStateText(std::int32_t code) {
  return TextOf(code, kDeliveryStateTexts);
}
