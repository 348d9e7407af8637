// Campaigns of 10,000 recipients from CSV and XLSX files made here, run by the real
// smsdesk-cli against the real sandbox, with what the sandbox itself lists as sent to check
// them against.
#pragma once

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <set>

#include "CliHarness.h"
#include <smsdesk/Client.h>

namespace campaign_testing {

using nlohmann::json;

inline constexpr char kLine[] = "30001234";
inline constexpr std::size_t kRecipients = 10000;
inline const std::vector<std::string> kCities{"Tehran", "Shiraz", "Tabriz", "Mashhad"};

inline std::string Number(std::size_t index) {
  const std::string digits = std::to_string(index);
  return "0912" + std::string(7 - digits.size(), '0') + digits;
}

class Campaign : public CliHarness {
 protected:
  // A demo account that can take a whole campaign in one day, or not pay for it.
  void StartSandboxWith(double credit, std::vector<std::string> options = {},
                        std::int64_t dailyLimit = 1000000) {
    const std::filesystem::path accounts = Write(
        "accounts.txt",
        "account demo\n"
        "password-hash pbkdf2-sha256:10000:45695b18c0ee5ce32e0f121b3e15a3ec:"
        "2a8c6ce5119f113e75d346ef7c747ace99b9f6f147bc38a497ce9920ccbd0ccd\n"
        "credit " + std::to_string(static_cast<long long>(credit)) + "\n"
        "tariff 1\ndaily-limit " + std::to_string(dailyLimit) + "\n"
        "line 30001234 private active flash line\n");
    options.insert(options.begin(), {"--accounts", accounts.string()});
    sandbox_ = std::make_unique<test_support::SandboxProcess>(SANDBOX_EXECUTABLE, options);
    environment_["SMSDESK_ENDPOINT"] = sandbox_->EndpointUrl();
    environment_["XDG_STATE_HOME"] = (home_ / "state").string();
    // The sandbox lists a batch the moment it takes it: no need to wait to look again.
    Write(".config/smsdesk/smsdesk.conf", "listing-recheck-ms = 20\n");
    initialCredit_ = Credit();
  }

  sms::Client Client() const {
    sms::ServiceSettings settings = sms::BuiltInServiceSettings();
    settings.endpointUrl = sandbox_->EndpointUrl();
    return sms::Client(settings);
  }

  double Credit() const {
    const auto credit = Client().GetCredit(kDemoUser, kDemoPassword);
    EXPECT_TRUE(credit) << credit.failure().detail;
    return credit ? credit.value() : -1;
  }

  // Every recipient of every batch the sandbox lists as sent, with the parts it charged.
  std::multiset<std::string> Listed(std::size_t& chargedParts) const {
    std::multiset<std::string> numbers;
    chargedParts = 0;
    const sms::Client client = Client();
    for (std::int32_t index = 1;; index += 1000) {
      const auto page = client.GetMessages(kDemoUser, kDemoPassword, 2, {kLine}, index, 1000);
      EXPECT_TRUE(page) << page.failure().detail;
      if (!page) break;
      for (const sms::TMessageInfoRec& record : page.value()) {
        std::size_t start = 0;
        while (true) {
          const std::size_t comma = record.Receiver.find(',', start);
          numbers.insert(record.Receiver.substr(start, comma - start));
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
        chargedParts += static_cast<std::size_t>(record.Pages) * static_cast<std::size_t>(record.Count);
      }
      if (page.value().size() < 1000) break;
    }
    return numbers;
  }

  // The recipients numbered from `first` on.
  std::filesystem::path WriteCsv(std::size_t first = 0) {
    std::string csv = "\xEF\xBB\xBFname;mobile;city\r\n";
    for (std::size_t at = 0; at < kRecipients; ++at) {
      // Written as people write them: some in groups, some without the zero a sheet dropped.
      std::string number = Number(first + at);
      if (at % 3 == 1) number = number.substr(0, 4) + " " + number.substr(4, 3) + " " + number.substr(7);
      if (at % 3 == 2) number = number.substr(1);
      csv += "\"Customer " + std::to_string(at) + "\";" + number + ";" + kCities[at % kCities.size()] + "\r\n";
    }
    return Write("customers-" + std::to_string(first) + ".csv", csv);
  }

  std::filesystem::path WriteXlsx() {
    const std::filesystem::path file = home_ / "customers.xlsx";
    lxw_workbook* workbook = workbook_new(file.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Customers");
    worksheet_write_string(sheet, 0, 0, "city", nullptr);
    worksheet_write_string(sheet, 0, 1, "mobile", nullptr);
    for (std::size_t at = 0; at < kRecipients; ++at) {
      const auto row = static_cast<lxw_row_t>(at + 1);
      worksheet_write_string(sheet, row, 0, kCities[at % kCities.size()].c_str(), nullptr);
      if (at % 2 == 0) {
        worksheet_write_number(sheet, row, 1, std::stod(Number(at)), nullptr);  // its zero lost
      } else {
        worksheet_write_string(sheet, row, 1, Number(at).c_str(), nullptr);
      }
    }
    EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    return file;
  }

  // The list made into a campaign; its plan's cost in parts.
  std::size_t New(const std::vector<std::string>& list, const std::string& name = "spring") {
    std::vector<std::string> arguments{"campaign", "new", name, "--from", kLine};
    arguments.insert(arguments.end(), list.begin(), list.end());
    arguments.insert(arguments.end(), {"--text", "Our {city} shop opens on Friday"});
    const json plan = CliJson(arguments);
    EXPECT_EQ(plan.value("recipients", 0u), kRecipients);
    EXPECT_EQ(plan.value("batches", 0u), kRecipients / 100);
    EXPECT_EQ(plan.value("duplicates", 1u), 0u);
    EXPECT_EQ(plan.value("invalid", 1u), 0u);
    return plan.value("parts", 0u);
  }

  // What the sandbox took is the campaigns (each one's recipients numbered on from the last
  // one's), every recipient once, and what it charged is what it took.
  void ExpectEveryRecipientOnce(const std::vector<std::string>& campaigns = {"spring"}) {
    std::size_t chargedParts = 0;
    const std::multiset<std::string> listed = Listed(chargedParts);
    EXPECT_EQ(listed.size(), kRecipients * campaigns.size());
    std::size_t twice = 0;
    std::size_t missing = 0;
    for (std::size_t at = 0; at < kRecipients * campaigns.size(); ++at) {
      const std::size_t count = listed.count(Number(at));
      twice += count > 1;
      missing += count == 0;
    }
    EXPECT_EQ(twice, 0u) << "recipients who got the message more than once";
    EXPECT_EQ(missing, 0u) << "recipients who never got it";
    EXPECT_EQ(initialCredit_ - Credit(), static_cast<double>(chargedParts));
    for (const std::string& campaign : campaigns) {
      const json status = CliJson({"campaign", "status", campaign});
      EXPECT_EQ(status.value("sent", 0u), kRecipients) << campaign;
      EXPECT_EQ(status.value("pending", 1u) + status.value("unknown", 1u) + status.value("refused", 1u), 0u)
          << campaign;
    }
  }

  double initialCredit_ = 0;
};

}  // namespace campaign_testing
