// Name resolution runs inside the connect timeout: a resolver that hangs cannot stretch a
// call, a found address is connected to, and an IP literal is never looked up.
#include "HostResolution.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stop_token>
#include <thread>

#include "ExchangeFailure.h"
#include "HttpTransport.h"
#include "ServiceFixtures.h"
#include "SoapEnvelope.h"

namespace sms {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;
using testing::ScriptedServer;
using testing::SettingsFor;

constexpr auto kDeadline = 10s;

// A resolver that hangs until the test lets it go, as a resolver waiting on a dead name
// server does; it says when it has started and when it has returned.
struct HangingResolver {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  std::promise<void> returned;

  static HostResolver For(const std::shared_ptr<HangingResolver>& self) {
    return [self](const std::string&, std::uint16_t) {
      self->started.set_value();
      self->released.wait();
      self->returned.set_value();
      return Resolution{{}, "released"};
    };
  }
};

ServiceSettings SettingsAt(const ScriptedServer& server, const std::string& host) {
  ServiceSettings settings = SettingsFor(server);
  settings.endpointUrl =
      "http://" + host + ":" + std::to_string(server.Port()) + build_values::kServicePath;
  return settings;
}

std::string Post(const ServiceSettings& settings, const HostResolver& resolver,
                 std::stop_token stop = {}) {
  return PostSoapRequest(settings, SoapActionOf("GetCredit", settings), "<x/>", {},
                         std::move(stop), resolver);
}

TEST(HostResolution, AHangingResolverEndsAtTheConnectTimeout) {
  ScriptedServer server(std::vector<std::string>{HttpReply(200, "<ok/>")});
  ServiceSettings settings = SettingsAt(server, "sms.example");
  settings.connectTimeout = 300ms;
  const auto resolver = std::make_shared<HangingResolver>();
  std::future<void> returned = resolver->returned.get_future();

  try {
    Post(settings, HangingResolver::For(resolver));
    ADD_FAILURE() << "the call went through";
  } catch (const ExchangeFailure& failure) {
    EXPECT_STREQ(failure.what(), "cannot resolve host sms.example within 300 ms");
    EXPECT_FALSE(failure.requestSentInFull());
  }
  // The call is over while the lookup still hangs: it did not wait for it.
  EXPECT_EQ(returned.wait_for(0s), std::future_status::timeout);
  resolver->release.set_value();
  EXPECT_EQ(returned.wait_for(kDeadline), std::future_status::ready);
  EXPECT_EQ(server.ConnectionCount(), 0u);
}

TEST(HostResolution, AStopEndsTheWaitForAHangingResolver) {
  ScriptedServer server(std::vector<std::string>{HttpReply(200, "<ok/>")});
  ServiceSettings settings = SettingsAt(server, "sms.example");
  settings.connectTimeout = 10min;  // only the stop can end the call in time
  const auto resolver = std::make_shared<HangingResolver>();
  std::future<void> started = resolver->started.get_future();
  std::stop_source stop;
  std::future<std::string> detail = std::async(std::launch::async, [&] {
    try {
      Post(settings, HangingResolver::For(resolver), stop.get_token());
    } catch (const ExchangeFailure& failure) {
      return std::string(failure.what());
    }
    return std::string("no failure");
  });
  ASSERT_EQ(started.wait_for(kDeadline), std::future_status::ready);
  stop.request_stop();
  ASSERT_EQ(detail.wait_for(kDeadline), std::future_status::ready);
  EXPECT_EQ(detail.get(), "the call was abandoned");
  resolver->release.set_value();
}

TEST(HostResolution, ConnectsToTheAddressFoundAndNamesTheHostInTheRequest) {
  ScriptedServer server(std::vector<std::string>{HttpReply(200, "<ok/>")});
  const HostResolver toLoopback = [](const std::string& host, std::uint16_t port) {
    EXPECT_EQ(host, "sms.example");
    return Resolution{LiteralAddress("127.0.0.1", port), {}};
  };
  EXPECT_EQ(Post(SettingsAt(server, "sms.example"), toLoopback), "<ok/>");
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_NE(server.Requests()[0].find("\r\nHost: sms.example:" + std::to_string(server.Port()) + "\r\n"),
            std::string::npos);
}

// localhost may come first as ::1, where nothing listens: the next address is tried.
TEST(HostResolution, TheSystemResolverFindsLocalhost) {
  ScriptedServer server(std::vector<std::string>{HttpReply(200, "<ok/>")});
  EXPECT_EQ(Post(SettingsAt(server, "localhost"), {}), "<ok/>");
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HostResolution, NeverLooksUpAnIpLiteral) {
  ScriptedServer server(std::vector<std::string>{HttpReply(200, "<ok/>")});
  const HostResolver mustNotRun = [](const std::string& host, std::uint16_t) {
    ADD_FAILURE() << "looked up " << host;
    return Resolution{{}, "not expected"};
  };
  EXPECT_EQ(Post(SettingsAt(server, "127.0.0.1"), mustNotRun), "<ok/>");
  EXPECT_EQ(LiteralAddress("::1", 443).size(), 1u);
  EXPECT_TRUE(LiteralAddress("localhost", 443).empty());
  EXPECT_TRUE(LiteralAddress("127.1", 443).empty());
}

}  // namespace
}  // namespace sms
