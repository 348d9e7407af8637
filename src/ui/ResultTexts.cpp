// The texts that the window shows for the service's codes, from the shared tables.
#include <QString>

#include <cstdint>
#include <string_view>

#include "CodeTexts.h"
#include "uMain.h"

namespace {

QString FromTable(std::string_view text) {
  return text.empty() ? QString() : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString TfrmMain::GetSendResultText(std::int32_t code) {
  return FromTable(sms::SendResultText(code));
}

QString TfrmMain::GetDeliveryResultText(std::int32_t code) {
  return FromTable(sms::DeliveryResultText(code));
}

QString TfrmMain::GetDeliveryStateText(std::int32_t code) {
  return FromTable(sms::DeliveryStateText(code));
}

QString TfrmMain::GetDeliveryStateText(sms::DeliveryState code) {
  if (code < INT32_MIN || code > INT32_MAX) return {};
  return GetDeliveryStateText(static_cast<std::int32_t>(code));
}
