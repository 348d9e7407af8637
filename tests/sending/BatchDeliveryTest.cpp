/*
 * Checks how CollectBatchDelivery pages through one batch's delivery report, with fake fetch
 * functions standing in for the service. ScriptedReport serves slices of its own lists and logs
 * each request. Some tests pass its function straight in, some wrap it to shrink pages or record
 * what was asked, and others return fixed pages or failures. The tests compare the collected
 * recipients, totals or failure with what was served, and several also check the number and order
 * of requests, since paging mistakes show up there first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <smsdesk/BatchDelivery.h>

namespace smsdesk::sending {
namespace {

// A service holding one batch's report, paging it as the service does (index from 1),
// and keeping every request it was asked.
struct ScriptedReport {
  std::int32_t code = 0;
  std::vector<std::string> numbers;
  std::vector<std::int32_t> states;
  struct Request {
    std::int32_t batchId, index, count;
  };
  std::vector<Request> requests;

  // The returned function holds this, so the report must outlive it and must not be moved. Lists
  // or codes changed after the call are still seen by the function.
  DeliveryPageFetch Fetch() {
    return [this](std::int32_t batchId, std::int32_t index,
                  std::int32_t count) -> sms::Outcome<sms::DeliveryPage> {
      // Logged before the code is looked at, so a request answered with an error code counts too.
      requests.push_back({batchId, index, count});
      sms::DeliveryPage reply{code, {}, {}};
      if (code != 0) return reply;
      // The 1-based index becomes a 0-based offset. With 105 numbers, index 101 and count 100 give
      // offsets 100 to 104, five entries, and index 106 gives an empty page with code 0.
      for (std::int64_t i = index - 1; i < index - 1 + count && i < std::ssize(numbers); ++i) {
        reply.numbers.push_back(numbers[i]);
        reply.states.push_back(states[i]);
      }
      return reply;
    };
  }
};

// Counting from 1000000 keeps seven digits after the prefix, so the numbers are distinct and all
// eleven digits long: 09121000000, 09121000001 and so on.
std::vector<std::string> Numbers(int count) {
  std::vector<std::string> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back("0912" + std::to_string(1000000 + i));
  return numbers;
}

TEST(CollectBatchDeliveryTest, ReadsEveryPageInOrderUntilAnEmptyOne) {
  ScriptedReport service;
  service.numbers = Numbers(105);
  service.states.assign(105, 1);
  service.states[104] = 2;
  const auto collected = CollectBatchDelivery(service.Fetch(), 77);
  ASSERT_TRUE(collected);
  const BatchDelivery& delivery = collected.value();
  ASSERT_EQ(delivery.recipients.size(), 105u);
  EXPECT_EQ(delivery.recipients.front().number, service.numbers.front());
  EXPECT_EQ(delivery.recipients.back(), (RecipientDelivery{service.numbers.back(), 2}));
  // No size was passed, so only an empty page tells the collector it is done. Index 1 brings 100
  // entries, 101 brings 5 and 106 brings none. The last index is 101 + 5: it moves on by what
  // arrived, not by the 100 asked for.
  ASSERT_EQ(service.requests.size(), 3u);
  EXPECT_EQ(service.requests[0].index, 1);
  EXPECT_EQ(service.requests[1].index, 101);
  EXPECT_EQ(service.requests[2].index, 106);
  EXPECT_EQ(service.requests[0].batchId, 77);
  // State 1 counts as delivered and state 2 as not delivered, and both are final, so the one
  // undelivered number does not keep the batch open.
  EXPECT_TRUE(delivery.Final());
  EXPECT_EQ(delivery.Totals().delivered, 104u);
  EXPECT_EQ(delivery.Totals().notDelivered, 1u);
}

// A service that gives fewer than asked must not cut the report short.
TEST(CollectBatchDeliveryTest, GoesOnAfterAShortPage) {
  ScriptedReport service;
  service.numbers = Numbers(15);
  service.states.assign(15, 1);
  // Ignores the count asked for and passes 10 on, so the first page is short although five entries
  // are left. Taking a short page for the last one would end with 10 recipients instead of 15.
  DeliveryPageFetch tenAtATime = [&service, inner = service.Fetch()](std::int32_t id, std::int32_t index,
                                                                     std::int32_t) {
    return inner(id, index, 10);
  };
  const auto collected = CollectBatchDelivery(tenAtATime, 5);
  ASSERT_TRUE(collected);
  EXPECT_EQ(collected.value().recipients.size(), 15u);
}

// The journal knows a batch's size: a batch that fits a page is one request, a longer one
// as few pages as the page size allows, and a short page is still followed up.
TEST(CollectBatchDeliveryTest, AKnownSizeIsAskedInAsFewPagesAsItFits) {
  struct Case {
    int recipients;
    int pageLimit;  // what the service gives at most per page
    std::vector<std::int32_t> indexes;
    std::vector<std::int32_t> counts;
  };
  // Each request asks for what is still missing, at most 100: 105 recipients are asked as 100 and
  // then 5. With a service limit of 10, 15 are asked, 10 come, and the next request is for 5 at
  // index 11. No empty page is fetched at the end, because the known size has been reached.
  const Case cases[] = {
      {1, 100, {1}, {1}},
      {100, 100, {1}, {100}},
      {105, 100, {1, 101}, {100, 5}},
      {15, 10, {1, 11}, {15, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recipients);
    ScriptedReport service;
    service.numbers = Numbers(c.recipients);
    service.states.assign(c.recipients, 1);
    std::vector<std::int32_t> indexes;
    std::vector<std::int32_t> counts;
    // The count is recorded before it is cut to the limit, so counts shows what the collector
    // asked for rather than what the service gave.
    const DeliveryPageFetch limited = [&, inner = service.Fetch(), limit = c.pageLimit](
                                          std::int32_t id, std::int32_t index, std::int32_t count) {
      indexes.push_back(index);
      counts.push_back(count);
      return inner(id, index, std::min(count, limit));
    };
    const auto collected = CollectBatchDelivery(limited, 9, static_cast<std::size_t>(c.recipients));
    ASSERT_TRUE(collected);
    EXPECT_EQ(collected.value().recipients.size(), static_cast<std::size_t>(c.recipients));
    EXPECT_EQ(indexes, c.indexes);
    EXPECT_EQ(counts, c.counts);
  }
}

// States 5 and 0 both count as pending, and a single pending recipient is enough to make Final()
// false.
TEST(CollectBatchDeliveryTest, PendingStatesLeaveTheBatchOpen) {
  ScriptedReport service;
  service.numbers = Numbers(3);
  service.states = {1, 5, 0};
  const auto collected = CollectBatchDelivery(service.Fetch(), 5);
  ASSERT_TRUE(collected);
  EXPECT_FALSE(collected.value().Final());
  EXPECT_EQ(collected.value().Totals().pending, 2u);
}

// One nonzero result code, whether it settles the batch for good, and how many closed batches the
// totals then show.
struct ResultCase {
  const char* name;
  std::int32_t code;
  bool final;
  std::size_t closedBatches;
};

class BatchResultCodeTest : public ::testing::TestWithParam<ResultCase> {};

// A nonzero code is a successful collection with no recipients, not a failure. It also ends the
// paging: one request is made and no second page is tried.
TEST_P(BatchResultCodeTest, IsKeptWithoutRecipients) {
  const ResultCase& c = GetParam();
  ScriptedReport service;
  service.code = c.code;
  const auto collected = CollectBatchDelivery(service.Fetch(), 9);
  ASSERT_TRUE(collected);
  EXPECT_EQ(collected.value().code, c.code);
  EXPECT_TRUE(collected.value().recipients.empty());
  EXPECT_EQ(collected.value().Final(), c.final);
  EXPECT_EQ(collected.value().Totals().closedBatches, c.closedBatches);
  EXPECT_EQ(collected.value().Totals().AllFinal(), c.final);
  EXPECT_EQ(service.requests.size(), 1u);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Codes, BatchResultCodeTest,
                         ::testing::Values(ResultCase{"TooEarly", -5, false, 0},
                                           ResultCase{"InOperatorQueue", -4, false, 0},
                                           ResultCase{"ReportPeriodOver", -3, true, 1},
                                           ResultCase{"UnknownBatch", -2, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first page arrives and the second exchange fails. The recipient already read is not handed
// out as a partial report, and the failure comes through with its kind and detail unchanged.
TEST(CollectBatchDeliveryTest, AFailedExchangeFailsTheWholeCollection) {
  int calls = 0;
  const DeliveryPageFetch fetch = [&calls](std::int32_t, std::int32_t,
                                           std::int32_t) -> sms::Outcome<sms::DeliveryPage> {
    if (++calls == 1) return sms::Outcome<sms::DeliveryPage>(sms::DeliveryPage{0, {"09120000001"}, {1}});
    return sms::Outcome<sms::DeliveryPage>(sms::Failure{sms::FailureKind::Connect, "connection refused"});
  };
  const auto collected = CollectBatchDelivery(fetch, 3);
  ASSERT_FALSE(collected);
  EXPECT_EQ(collected.failure().kind, sms::FailureKind::Connect);
  EXPECT_EQ(collected.failure().detail, "connection refused");
}

// Numbers and states are matched by position, so lists of unequal length cannot be paired. The
// whole reply is rejected, and the detail gives both lengths.
TEST(CollectBatchDeliveryTest, ListsOfDifferentLengthsAreAFailure) {
  const DeliveryPageFetch fetch = [](std::int32_t, std::int32_t, std::int32_t) {
    return sms::Outcome<sms::DeliveryPage>(sms::DeliveryPage{0, {"09120000001", "09120000002"}, {1}});
  };
  const auto collected = CollectBatchDelivery(fetch, 3);
  ASSERT_FALSE(collected);
  EXPECT_EQ(collected.failure().kind, sms::FailureKind::NotServiceReply);
  EXPECT_NE(collected.failure().detail.find("2 numbers but 1 states"), std::string::npos);
}

// The same single number comes back whatever index is asked, so the empty page that would end the
// paging never arrives. The collector stops after exactly 1000 calls and reports a failure instead
// of the repeated entries.
TEST(CollectBatchDeliveryTest, AServiceThatIgnoresTheIndexDoesNotKeepItAskingForEver) {
  int calls = 0;
  const DeliveryPageFetch fetch = [&calls](std::int32_t, std::int32_t, std::int32_t) {
    ++calls;
    return sms::Outcome<sms::DeliveryPage>(sms::DeliveryPage{0, {"09120000001"}, {1}});
  };
  const auto collected = CollectBatchDelivery(fetch, 3);
  ASSERT_FALSE(collected);
  EXPECT_NE(collected.failure().detail.find("did not end"), std::string::npos);
  EXPECT_EQ(calls, 1000);
}

}  // namespace
}  // namespace smsdesk::sending
