// The inbox's pages asked ahead of the store, against a scripted listing: in order, one at a
// time, each from where the last ended; none after an empty or failed page, past the pages
// allowed or once a stop came; and gone without hanging while pages still wait.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "InboxPages.h"

namespace {

using namespace smsdesk::sending;

sms::ArrayOfMessageInfoRec Records(std::size_t count) { return sms::ArrayOfMessageInfoRec(count); }

// Answers the calls in turn from a script (a page of this many records, or -1 for a
// failure); past its end, an empty page. Notes every index asked and how many were asked at once.
struct Listing {
  std::vector<int> script;
  std::mutex mutex;
  std::vector<std::int32_t> asked;
  std::atomic<int> atOnce{0};
  std::atomic<int> mostAtOnce{0};
  std::function<void(std::size_t call)> during = [](std::size_t) {};

  InboxPages::Fetch Fetch() {
    return [this](std::int32_t index) -> sms::Outcome<sms::ArrayOfMessageInfoRec> {
      const int now = ++atOnce;
      mostAtOnce = std::max(mostAtOnce.load(), now);
      std::size_t call;
      {
        std::scoped_lock lock(mutex);
        call = asked.size();
        asked.push_back(index);
      }
      during(call);
      --atOnce;
      const int size = call < script.size() ? script[call] : 0;
      if (size < 0) return sms::Failure{sms::FailureKind::HttpStatus, "HTTP 500"};
      return Records(static_cast<std::size_t>(size));
    };
  }
};

// What the caller reads, page by page: sizes, -1 a failure, -2 the end of what was asked.
std::vector<int> Read(InboxPages& pages) {
  std::vector<int> read;
  for (;;) {
    InboxPages::Page page = pages.Next();
    if (!page.read) {
      read.push_back(-2);
      return read;
    }
    if (!*page.read) {
      read.push_back(-1);
      return read;
    }
    read.push_back(static_cast<int>(page.read->value().size()));
    if (page.read->value().empty()) return read;
  }
}

TEST(InboxPages, AsksInOrderUntilAnEmptyOrFailedPageOrThePagesAllowed) {
  struct Case {
    const char* name;
    std::vector<int> script;
    int maxPages;
    std::vector<int> read;
    std::vector<std::int32_t> asked;
  };
  const Case cases[] = {
      {"until an empty page", {3, 3, 2}, 10, {3, 3, 2, 0}, {1, 4, 7, 9}},
      {"until a failure", {3, -1, 3}, 10, {3, -1}, {1, 4}},
      {"a first page that fails", {-1}, 10, {-1}, {1}},
      {"the pages allowed", {3, 3, 3, 3}, 2, {3, 3, -2}, {1, 4}},
      {"one page allowed", {3}, 1, {3, -2}, {1}},
  };
  for (const Case& test : cases) {
    Listing listing;
    listing.script = test.script;
    {
      InboxPages pages(listing.Fetch(), test.maxPages, {});
      EXPECT_EQ(Read(pages), test.read) << test.name;
    }
    EXPECT_EQ(listing.asked, test.asked) << test.name;
    EXPECT_EQ(listing.mostAtOnce, 1) << test.name;
  }
}

TEST(InboxPages, AStopAsksNoFurtherPageButTheFirstIsAlwaysAsked) {
  for (const std::size_t stopDuring : {0u, 2u}) {
    Listing listing;
    listing.script = {5, 5, 5, 5, 5, 5};
    std::stop_source stop;
    if (stopDuring == 0) stop.request_stop();
    listing.during = [&](std::size_t call) {
      if (call == stopDuring) stop.request_stop();
    };
    {
      InboxPages pages(listing.Fetch(), 100, stop.get_token());
      std::vector<int> expected(stopDuring + 1, 5);
      expected.push_back(-2);
      EXPECT_EQ(Read(pages), expected) << stopDuring;
    }
    EXPECT_EQ(listing.asked.size(), stopDuring + 1);
  }
}

TEST(InboxPages, AThrowingFetchComesToTheCallerAsItsError) {
  InboxPages pages([](std::int32_t) -> sms::Outcome<sms::ArrayOfMessageInfoRec> { throw std::runtime_error("lost"); },
                   5, {});
  const InboxPages::Page page = pages.Next();
  ASSERT_TRUE(page.error);
  EXPECT_THROW(std::rethrow_exception(page.error), std::runtime_error);
}

TEST(InboxPages, LeftBeforeTheEndItStopsAskingAndDoesNotHang) {
  Listing listing;
  listing.script = std::vector<int>(50, 10);
  {
    InboxPages pages(listing.Fetch(), 100, {});
    ASSERT_EQ(pages.Next().read->value().size(), 10u);
  }  // a store that failed: the caller leaves with pages still waiting
  // A few pages ahead of the one read at most, never the whole listing.
  EXPECT_LE(listing.asked.size(), 4u);
}

}  // namespace
