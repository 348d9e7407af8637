// The texts the programs show for the service's result and state codes, UTF-8, as the
// service's users know them. One home for both the window and the command line.
// The Persian texts are written with Arabic Yeh (U+064A), letter for letter as shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sms {

// The empty text for a code not listed.
std::string_view SendResultText(std::int32_t code);      // SendBatchSms
std::string_view DeliveryResultText(std::int32_t code);  // GetBatchDelivery
std::string_view DeliveryStateText(std::int32_t code);   // one recipient's state

// GetCredit's -1 and -2 (GetInboxCount's -1 reads as the first).
std::string_view WrongCredentialsText();
std::string_view InactiveUserText();

// GetCredit answers -1 or -2 in place of a credit when it refuses the account: that code's
// text, or nothing for a credit.
std::optional<std::string_view> CreditRefusalText(double credit);

}  // namespace sms
