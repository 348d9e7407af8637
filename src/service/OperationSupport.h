// What every operation of TSendSmsWS shares: the argument checks before the exchange,
// the guarded region around it, and reads whose refusal is a failure.
#pragma once

#include <new>
#include <optional>
#include <string>

#include "ExchangeFailure.h"
#include "uSmsUtils.h"

namespace sms {

inline constexpr char kUserNameEmpty[] = "وب سرويس -> نام کاربري خالي است";
inline constexpr char kPasswordEmpty[] = "وب سرويس -> کلمه عبور خالي است";
inline constexpr char kMessageTextEmpty[] = "وب سرويس -> متن پيامک خالي است";
inline constexpr char kNoRecipients[] = "وب سرويس -> گيرنده اي وجود ندارد";

// Throws ServiceArgumentError(message) when the argument is blank; the value sent is
// always the argument as passed.
void RequireArgument(const std::string& argument, const char* message);

// Runs one exchange and its reads. An exchange failure in it stops it there, tells the
// context's failure notice and returns false; whatever the body stored before stays stored.
// When the request went out but no reply came, sentWithoutReplyWarning (if any) ends the
// detail. Any other exception is a fault of the program and passes through.
template <class Body>
bool RunGuarded(const ServiceContext& context, Body&& body,
                const char* sentWithoutReplyWarning = nullptr) {
  const auto fail = [&](std::string detail, bool requestSentWithoutReply) {
    if (requestSentWithoutReply && sentWithoutReplyWarning != nullptr) {
      detail += "; ";
      detail += sentWithoutReplyWarning;
    }
    if (context.failureNotice) {
      context.failureNotice(ExchangeFailureReport{.message = kExchangeFailureMessage,
                                                  .detail = std::move(detail),
                                                  .requestSentWithoutReply =
                                                      requestSentWithoutReply});
    }
    return false;
  };
  try {
    body();
    return true;
  } catch (const ExchangeFailure& failure) {
    return fail(failure.what(), failure.requestSentWithoutReply());
  } catch (const std::bad_alloc&) {
    return fail("the reply needs more memory than there is", false);
  }
}

// A conversion that refuses its text fails the exchange.
template <class T>
T Required(std::optional<T> converted, const char* what) {
  if (!converted) throw ExchangeFailure(std::string("the reply holds ") + what);
  return *converted;
}

}  // namespace sms
