// What the campaign and opt-out commands of smsdesk-cli are asked; the sender, text, flash
// and --allow-any-number are send's own fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

inline constexpr std::int32_t kCampaignNew = 1;
inline constexpr std::int32_t kCampaignRun = 2;
inline constexpr std::int32_t kCampaignStatus = 3;
inline constexpr std::int32_t kCampaignList = 4;
inline constexpr std::int32_t kCampaignReport = 5;
inline constexpr std::int32_t kCampaignDelete = 6;
inline constexpr std::int32_t kCampaignCancel = 7;
inline constexpr std::int32_t kCampaignRunDue = 8;
inline constexpr std::int32_t kOptOutAdd = 1;
inline constexpr std::int32_t kOptOutRemove = 2;
inline constexpr std::int32_t kOptOutList = 3;
inline constexpr std::int32_t kOptOutImport = 4;
inline constexpr std::int32_t kOptOutExport = 5;

struct CampaignArguments {
  std::int32_t action = 0;  // kCampaign... for campaign, kOptOut... for opt-out
  std::optional<std::string> name;
  // new: the list, from --to-file (send's field), --csv or --xlsx; report: the files written
  std::optional<std::string> csv;
  std::optional<std::string> xlsx;
  // new from a report: the campaign, and the final states whose recipients it takes
  std::optional<std::string> fromReport;
  std::optional<std::string> states;
  std::optional<std::string> column;
  std::optional<std::string> sheet;
  std::int32_t headerRow = 0;             // the list's row that is its header; 0: found by itself
  bool skipIncomplete = false;            // rows lacking a value the text uses are left out
  std::optional<std::string> optOutFile;
  bool dryRun = false;
  // new: when it may send (TIME as ParseScheduleTime reads it), its daily hours, its expiry
  std::optional<std::string> at;
  std::optional<std::string> window;
  std::optional<std::string> expire;
  // run
  std::int32_t rate = 0;  // batches a minute at most; 0 sets no limit
  std::int32_t parallel = 1;
  bool now = false;  // run a scheduled campaign before its time
  bool yes = false;  // run, and new --from-report: go on without asking
  bool batches = false;  // status: every batch too
  // new from a campaign: its unsent recipients
  std::optional<std::string> fromCampaign;
  bool unsent = false;
  std::int32_t reportParallel = 0;  // 0: not given, the settings' report-parallel
  // list: the names alone
  bool namesOnly = false;
  // opt-out
  std::vector<std::string> numbers;
  std::optional<std::string> listFile;  // import and export
};

}  // namespace cli
