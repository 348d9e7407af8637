// A fresh state folder per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "SendJournal.h"

// Tests build on this through SetUp, which picks a path of their own for each run, and Open, which
// may be called again on the same path.
class JournalFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name) {
      // Parameterised tests have slashes in their names, which would split the folder's name into
      // nested folders.
      if (c == '/') c = '_';
    }
    root_ = std::filesystem::temp_directory_path() /
            ("smsdesk-journal-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // Left uncreated, so Open starts from a path that does not exist yet.
    folder_ = root_ / "state";
  }
  void TearDown() override {
    std::error_code ignored;
    // Gives access back to the folder in case a test took it away, since the removal below would
    // then fail.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  smsdesk::sending::SendJournal Open() { return smsdesk::sending::SendJournal::Open(folder_); }

  static smsdesk::sending::BatchDraft Draft(std::string text = "hello",
                                            std::vector<std::string> recipients = {"09120000001",
                                                                                   "09350000002"}) {
    return {"http://127.0.0.1:1/SendService.svc", "demo", "30001", std::move(recipients),
            std::move(text), false};
  }

  std::filesystem::path root_;
  std::filesystem::path folder_;
};
