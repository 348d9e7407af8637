#include "InboxPages.h"

namespace smsdesk::sending {

InboxPages::InboxPages(Fetch fetch, int maxPages, std::stop_token stop)
    : fetch_(std::move(fetch)), maxPages_(maxPages), stop_(std::move(stop)),
      thread_([this](std::stop_token quit) { Run(quit); }) {}

InboxPages::~InboxPages() { thread_.request_stop(); }

InboxPages::Page InboxPages::Next() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !pages_.empty(); });
  Page page = std::move(pages_.front());
  pages_.pop_front();
  lock.unlock();
  changed_.notify_all();
  return page;
}

bool InboxPages::Push(Page page, std::stop_token quit) {
  {
    std::unique_lock lock(mutex_);
    if (!changed_.wait(lock, quit, [this] { return pages_.size() < kPagesAhead; })) return false;
    pages_.push_back(std::move(page));
  }
  changed_.notify_all();
  return true;
}

void InboxPages::Run(std::stop_token quit) {
  std::int32_t index = 1;
  for (int asked = 0; asked < maxPages_; ++asked) {
    // A stop asks for no further page; the first is always asked.
    if (asked > 0 && stop_.stop_requested()) break;
    Page page;
    try {
      page.read = fetch_(index);
    } catch (...) {
      page.error = std::current_exception();
    }
    const bool end = page.error || !*page.read || page.read->value().empty();
    if (!end) index += static_cast<std::int32_t>(page.read->value().size());
    if (!Push(std::move(page), quit) || end) return;
  }
  Push(Page{}, quit);
}

}  // namespace smsdesk::sending
