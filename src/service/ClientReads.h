// The five calls of Client as they run: each checks its arguments, runs its exchange and
// stores what it reads in the caller's variables as it reads it, so a failure part way
// leaves what was read before it in place. Client gives either the whole value or the
// failure; TSendSmsWS hands its callers those variables as they stand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <smsdesk/Client.h>

namespace sms::reads {

// credit is set only once read whole.
std::optional<Failure> Credit(const Client& client, const std::string& userName,
                              const std::string& password, double& credit);

// count is set only once read whole.
std::optional<Failure> InboxCount(const Client& client, const std::string& userName,
                                  const std::string& password, bool isRead, std::int32_t& count);

// The identifier is read and stored first, so it survives a failure on the result.
std::optional<Failure> SendBatch(const Client& client, const std::string& userName,
                                 const std::string& password, const ArrayOfString& to,
                                 const std::string& from, const std::string& text, bool isFlash,
                                 std::int32_t& result, std::int32_t& batchId);

// The lists are resized and filled pairwise only when the result is 0.
std::optional<Failure> BatchDelivery(const Client& client, const std::string& userName,
                                     const std::string& password, std::int32_t batchId,
                                     std::int32_t index, std::int32_t count, std::int32_t& result,
                                     ArrayOfString& numbers, ArrayOfInteger& states);

// messages is left alone when there are none; date, when given, takes the reply's Date header.
std::optional<Failure> Messages(const Client& client, const std::string& userName,
                                const std::string& password, std::int32_t type,
                                const ArrayOfString& fromNumbers, std::int32_t index,
                                std::int32_t count, ArrayOfMessageInfoRec& messages,
                                std::optional<ReplyDate>* date = nullptr);

}  // namespace sms::reads
