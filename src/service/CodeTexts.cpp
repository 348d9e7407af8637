#include "CodeTexts.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "uSmsUtils.h"

namespace sms {

namespace {

struct CodeText {
  std::int32_t code;
  // Points at a string literal, which lives as long as the program, so views handed out from the
  // tables do not dangle.
  std::string_view text;
};

template <std::size_t N>
std::string_view TextOf(std::int32_t code, const CodeText (&table)[N]) {
  // Matched by code and not by position, since the tables hold negative codes: 0 is the second
  // entry of kSendResultTexts. An unlisted code gives an empty view.
  const auto found = std::find_if(std::begin(table), std::end(table),
                                  [code](const CodeText& entry) { return entry.code == code; });
  return found == std::end(table) ? std::string_view() : found->text;
}

constexpr CodeText kSendResultTexts[] = {
    {-1, kExchangeFailureMessage},
    {0, "ارسال با موفقيت انجام شد"},
    {1, "نام کاربر يا کلمه عبور نامعتبر مي باشد"},
    {2, "کاربر مسدود شده است"},
    {3, "ارسال از خطوط عمومي از طريق وب سرويس امکان پذير نمي باشد"},
    {4, "محدوديت در ارسال روزانه"},
    {5, "تعداد گيرندگان حداکثر 100 شماره مي باشد"},
    {6, "خط فرسنتده غيرفعال است"},
    {7, "متن پيامک شامل کلمات فيلتر شده است"},
    {8, "اعتبار کافي نيست"},
    {9, "سامانه در حال بروز رساني است"},
    {10, "وب سرويس غيرفعال است"},
    {11, "پياده سازي نشده است"},
};

// The text for -3 keeps the two spaces before its last word.
constexpr CodeText kDeliveryResultTexts[] = {
    {-5, "براي گرفتن گزارش تحويل حداقل يک دقيقه بعد از ارسال اقدام نماييد"},
    {-4, "به علت اينکه پيام در صف ارسال مخابرات مي باشد، امکان گرفتن گزارش تحويل وجود ندارد"},
    {-3, "به علت اينکه مهلت يک هفته اي گرفتن گزارش پايان يافته است، امکان گرفتن گزارش تحويل  وجود ندارد"},
    {-2, "پيام با اين کد وجود ندارد (SmsId نامعتبر است)"},
    {-1, kExchangeFailureMessage},
    {0, "گزارش وضعيت تحويل انجام شد"},
};

constexpr CodeText kDeliveryStateTexts[] = {
    {-1, kExchangeFailureMessage},
    {0, "ارسال شده به مخابرات"},
    {1, "رسيده به گوشي"},
    {2, "نرسيده به گوشي"},
    {3, "خطاي مخابراتي"},
    {4, "خطاي نامشخص"},
    {5, "رسيده به مخابرات"},
    {6, "نرسيده به مخابرات"},
    {7, "مسدود شده توسط مقصد"},
    {8, "نامشخص"},
    {9, "مخابرات پيام را مردود اعلام کرد"},
    {10, "کنسل شده توسط اپراتور"},
};

}  // namespace

std::string_view SendResultText(std::int32_t code) { return TextOf(code, kSendResultTexts); }

std::string_view DeliveryResultText(std::int32_t code) {
  return TextOf(code, kDeliveryResultTexts);
}

std::string_view DeliveryStateText(std::int32_t code) {
  return TextOf(code, kDeliveryStateTexts);
}

std::string_view WrongCredentialsText() { return "نام کاربري يا کلمه عبور اشتباه مي باشد"; }

std::string_view InactiveUserText() { return "کاربر شما فعال نمي باشد"; }

std::optional<std::string_view> CreditRefusalText(double credit) {
  if (credit == -1) return WrongCredentialsText();
  if (credit == -2) return InactiveUserText();
  return std::nullopt;
}

}  // namespace sms
