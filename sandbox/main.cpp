// smsdesk-sandbox: a local stand-in of the SMS service, for the program and its tests.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/system/system_error.hpp>

#include <csignal>
#include <iostream>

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

  const ScaledClock clock(options.timeScale);
  SmsService service(std::move(accounts), clock, {options.maintenance});
  const SoapEndpoint endpoint(service);
  RequestLogger logger(std::cout, clock);

  try {
    HttpServer server(endpoint, {options.host, options.port, options.idleTimeout, 4},
                      [&logger](const EndpointAnswer& answer) { logger.Write(answer); });
    // Scripts and tests wait for this line, and read the port from it when they asked for port 0.
    std::cout << "smsdesk-sandbox listening on " << server.Url() << std::endl;

    boost::asio::io_context signals;
    boost::asio::signal_set stopSignals(signals, SIGINT, SIGTERM);
    stopSignals.async_wait([](const boost::system::error_code&, int) {});
    signals.run();
    server.Stop();
  } catch (const boost::system::system_error& error) {
    std::cerr << "smsdesk-sandbox: cannot listen on " << options.host << ":" << options.port << ": "
              << error.code().message() << "\n";
    return 1;
  }
  std::cout << "smsdesk-sandbox stopped" << std::endl;
  return 0;
}
