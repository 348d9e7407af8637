// What every operation shares: the argument checks before the exchange, the guarded region
// around it, and reads whose refusal is a failure.
#pragma once

#include <new>
#include <optional>
#include <string>

#include <smsdesk/Outcome.h>
#include <smsdesk/ServiceTypes.h>

#include "ExchangeFailure.h"
#include "ServiceConversions.h"

namespace sms {

inline constexpr char kUserNameEmpty[] = "وب سرويس -> نام کاربري خالي است";
inline constexpr char kPasswordEmpty[] = "وب سرويس -> کلمه عبور خالي است";
inline constexpr char kMessageTextEmpty[] = "وب سرويس -> متن پيامک خالي است";
inline constexpr char kNoRecipients[] = "وب سرويس -> گيرنده اي وجود ندارد";

// Throws ServiceArgumentError(message) when the argument is blank; the value sent is
// always the argument as passed.
void RequireArgument(const std::string& argument, const char* message);

// Runs one exchange and its reads. An exchange failure in it stops it there and is
// returned; whatever the body stored before stays stored. When the request went out in full,
// whatever came back, sentInFullWarning (if any) ends the detail. Any other exception is
// a fault of the program and passes through.
template <class Body>
std::optional<Failure> Guarded(Body&& body, const char* sentInFullWarning = nullptr) {
  const auto warned = [&](Failure failure) {
    if (failure.requestSentInFull && sentInFullWarning != nullptr) {
      failure.detail += "; ";
      failure.detail += sentInFullWarning;
    }
    return failure;
  };
  try {
    body();
    return std::nullopt;
  } catch (const ExchangeFailure& exchangeFailure) {
    return warned(exchangeFailure.AsFailure());
  } catch (const std::bad_alloc&) {
    // Only a reply grows past the memory there is, and a reply comes after the whole request.
    return warned(ReplyFailure(FailureKind::TooLarge, "the reply needs more memory than there is").AsFailure());
  }
}

// The failure, marked as one that came once part of the value had been read.
inline std::optional<Failure> AfterPartOfTheValue(std::optional<Failure> failure, bool partRead) {
  if (failure) failure->valueReadInPart = partRead;
  return failure;
}

// A conversion that refuses its text fails the exchange.
template <class T>
T Required(std::optional<T> converted, const char* what) {
  if (!converted) {
    throw ReplyFailure(FailureKind::NotServiceReply, std::string("the reply holds ") + what);
  }
  return *converted;
}

}  // namespace sms
