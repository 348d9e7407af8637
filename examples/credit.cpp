// The account's credit. Usage: SMSDESK_PASSWORD=... credit ENDPOINT USER
#include <smsdesk/Client.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  const char* password = std::getenv("SMSDESK_PASSWORD");  // never on the command line
  if (argc != 3 || password == nullptr) {
    std::cerr << "usage: SMSDESK_PASSWORD=... credit ENDPOINT USER\n";
    return 2;
  }
  sms::ServiceSettings settings = sms::BuiltInServiceSettings();
  settings.endpointUrl = argv[1];
  const sms::Client client(settings);

  const sms::Outcome<double> credit = client.GetCredit(argv[2], password);
  if (!credit) {  // the exchange failed: why, in one line
    std::cerr << "credit: " << sms::FailureKindName(credit.failure().kind) << ": "
              << credit.failure().detail << '\n';
    return 1;
  }
  std::cout << credit.value() << '\n';  // -1: wrong user or password, -2: inactive user
}
