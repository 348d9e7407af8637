// A campaign's plan: a list's rows turned into batches of at most 100 recipients, each
// batch one text, with what was left out and why, before anything is sent.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <smsdesk/RecipientTable.h>

namespace smsdesk::sending {

inline constexpr std::size_t kMaxBatchRecipients = 100;  // the service takes no more at once

// A message text in which "{column}" is that row's value of the header's column, and
// "{column|text}" the same with text standing in for an empty value; "{{" and "}}" write a
// brace.
class MessageTemplate {
 public:
  // Throws ListFileError when the text uses a name that is not one of the header's.
  MessageTemplate(const std::string& text, const std::vector<std::string>& header, const std::string& fileName);

  // The row's text, or nothing with missingField set to the first field it has no value for.
  std::optional<std::string> Render(const std::vector<std::string>& cells, std::string& missingField) const;

 private:
  std::optional<std::size_t> ColumnNamed(const std::string& name) const;

  struct Piece {
    std::string literal;
    std::optional<std::size_t> column;  // a field after the literal
    std::optional<std::string> otherwise;  // the field's text for an empty value
  };
  std::vector<Piece> pieces_;
  std::vector<std::string> names_;  // of the header's columns
};

struct PlanOptions {
  std::string text;
  std::optional<std::string> column;  // --column: a header name or a 1-based index
  bool allowAnyNumber = false;
  bool skipIncomplete = false;  // rows lacking a value the text uses are left out, not refused
  std::set<std::string> optOut;  // numbers as sms::NormaliseRecipient writes them
};

struct LeftOutRow {
  std::size_t row = 0;
  std::string number;  // as the list holds it
  std::string reason;  // why it does not look like a mobile number, or why it has no text
};

// A list with rows that lack a value its text uses, without skipIncomplete: what() as
// ListFileError says it, naming the first row and field.
class IncompleteRowsError : public ListFileError {
 public:
  IncompleteRowsError(const std::string& file, std::size_t row, const std::string& reason, std::string field)
      : ListFileError(file, row, reason), field_(std::move(field)) {}
  const std::string& Field() const { return field_; }

 private:
  std::string field_;
};

struct PlannedBatch {
  std::string text;
  std::vector<std::string> recipients;
  std::size_t parts = 0;  // SMS parts of the text

  friend bool operator==(const PlannedBatch&, const PlannedBatch&) = default;
};

struct CampaignPlan {
  std::vector<PlannedBatch> batches;  // in the order of each text's first row
  std::size_t rows = 0;               // rows of the list that hold anything
  std::size_t recipients = 0;
  std::size_t duplicates = 0;
  std::size_t optedOut = 0;
  std::vector<LeftOutRow> invalid;  // left out, or sent as they are with allowAnyNumber
  std::vector<LeftOutRow> incomplete;  // left out with skipIncomplete: no value or no text
  // What it costs in SMS parts: each batch's parts times its recipients.
  std::size_t Parts() const;
};

// Throws IncompleteRowsError naming the row when a row lacks a value the text uses, or
// ListFileError when its text comes out empty, unless skipIncomplete leaves such rows out;
// nothing of such a list is planned.
CampaignPlan MakePlan(const RecipientTable& table, const std::string& fileName, const PlanOptions& options);

// The rows left out for their number (plan.invalid) or for a value the text lacks
// (plan.incomplete), in the list's order.
std::vector<const LeftOutRow*> WrongRows(const CampaignPlan& plan);

// The numbers of a plain list (an opt-out file), normalised.
std::set<std::string> NumbersOf(const RecipientTable& table);

}  // namespace smsdesk::sending
