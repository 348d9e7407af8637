// smsdesk-sandbox: a local stand-in of the SMS service, for the program and its tests.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/system/system_error.hpp>

#include <csignal>
#include <iostream>
#include <mutex>

#include "Accounts.h"
#include "Clock.h"
#include "CommandLine.h"
#include "HashPasswordCommand.h"
#include "HttpServer.h"
#include "RequestLogger.h"
#include "SmsService.h"
#include "SoapEndpoint.h"

int main(int argc, char* argv[]) {
  using namespace sandbox;

  SandboxOptions options;
  AccountsFile accounts;
  try {
    options = ParseCommandLine({argv + 1, argv + argc});
    if (options.help) {
      std::cout << kUsage;
      return 0;
    }
    if (options.hashPassword) {
      if (WritePasswordHashLine(std::cin, std::cout)) return 0;
      std::cerr << "smsdesk-sandbox: --hash-password: no password on standard input\n";
      return 2;
    }
    accounts = LoadAccounts(options.accountsFile);
  } catch (const UsageError& error) {
    std::cerr << "smsdesk-sandbox: " << error.what() << "\n" << kUsage;
    return 2;
  } catch (const AccountsFileError& error) {
    std::cerr << "smsdesk-sandbox: " << error.what() << "\n";
    return 2;
  }
  if (const auto warning = ExposureWarning(options.host)) std::cerr << "smsdesk-sandbox: " << *warning << std::endl;

  // Taken over before any server thread exists and before the address is printed, so that a
  // stop sent as soon as the address appears always ends in the clean shutdown below.
  boost::asio::io_context signals;
  boost::asio::signal_set stopSignals(signals, SIGINT, SIGTERM);

  const ScaledClock clock(options.timeScale, options.clockOffset);
  ServiceOptions serviceOptions;
  serviceOptions.maintenance = options.maintenance;
  serviceOptions.maxListedMessages = options.pageLimit;
  serviceOptions.replyRate = options.replyRate;
  serviceOptions.replySeed = options.seed;
  SmsService service(std::move(accounts), clock, serviceOptions);
  DroppedExchanges drops(
      {options.dropRequests, options.dropReplies, options.seed, options.failAfterActing, options.failAs});
  const SoapEndpoint endpoint(service, &drops, options.failListing);
  RequestLogger logger(std::cout, clock);
  std::mutex warningMutex;
  const ServerWarning warn = [&warningMutex](const std::string& warning) {
    std::lock_guard lock(warningMutex);
    std::cerr << "smsdesk-sandbox: " << warning << std::endl;
  };

  ServerOptions serverOptions{options.host, options.port, options.idleTimeout, 4};
  serverOptions.keepAliveIdle = std::chrono::seconds(5);  // HTTP/1.1 clients may keep their connections
  serverOptions.requestTimeout = options.requestTimeout;
  serverOptions.clock = &clock;
  if (!options.tlsCertificate.empty()) serverOptions.tls = TlsFiles{options.tlsCertificate, options.tlsKey};
  try {
    HttpServer server(endpoint, serverOptions, [&logger](const EndpointAnswer& answer) { logger.Write(answer); },
                      warn);
    // Scripts and tests wait for this line, and read the port from it when they asked for port 0.
    std::cout << "smsdesk-sandbox listening on " << server.Url() << std::endl;

    stopSignals.async_wait([](const boost::system::error_code&, int) {});
    signals.run();
    server.Stop();
  } catch (const TlsSetupError& error) {
    std::cerr << "smsdesk-sandbox: " << error.what() << "\n";
    return 2;
  } catch (const boost::system::system_error& error) {
    std::cerr << "smsdesk-sandbox: cannot listen on " << options.host << ":" << options.port << ": "
              << error.code().message() << "\n";
    return 1;
  }
  std::cout << "smsdesk-sandbox stopped" << std::endl;
  return 0;
}
