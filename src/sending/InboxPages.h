// The account's received pages asked one after another on a thread of their own, a few
// kept waiting while the caller stores those before them: a slow commit then holds back no
// request, and the service is still asked one page at a time, in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include <smsdesk/Client.h>

namespace smsdesk::sending {

class InboxPages {
 public:
  using Fetch = std::function<sms::Outcome<sms::ArrayOfMessageInfoRec>(std::int32_t index)>;

  struct Page {
    // Empty once nothing more is asked: the last page allowed was asked, or a stop came.
    std::optional<sms::Outcome<sms::ArrayOfMessageInfoRec>> read;
    std::exception_ptr error;  // what the fetch threw
  };

  // Asks from index 1, at most maxPages pages, and none after an empty one, a failed one or
  // a stop. maxPages must be at least 1.
  InboxPages(Fetch fetch, int maxPages, std::stop_token stop);
  // Asks nothing more; waits for a request on its way.
  ~InboxPages();
  InboxPages(const InboxPages&) = delete;
  InboxPages& operator=(const InboxPages&) = delete;

  // The next page, in order, once it has come.
  Page Next();

 private:
  static constexpr std::size_t kPagesAhead = 2;

  void Run(std::stop_token quit);
  bool Push(Page page, std::stop_token quit);

  Fetch fetch_;
  int maxPages_;
  std::stop_token stop_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<Page> pages_;
  std::jthread thread_;  // last: stopped and joined before the members it uses go
};

}  // namespace smsdesk::sending
