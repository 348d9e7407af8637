#include "CampaignPlan.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "CellText.h"
#include "MessageParts.h"
#include "RecipientList.h"

namespace smsdesk::sending {

namespace {

constexpr std::size_t kMostRowsNamed = 10;

// "row 4 (and rows 9, 12 and 3 more)"
std::string RowsText(const std::vector<std::size_t>& rows) {
  std::string text;
  for (std::size_t at = 1; at < rows.size() && at < kMostRowsNamed; ++at) {
    text += (at == 1 ? "" : ", ") + std::to_string(rows[at]);
  }
  if (rows.size() > kMostRowsNamed) text += " and " + std::to_string(rows.size() - kMostRowsNamed) + " more";
  return rows.size() > 1 ? " (so do rows " + text + ")" : "";
}

}  // namespace

MessageTemplate::MessageTemplate(const std::string& text, const std::vector<std::string>& header,
                                 const std::string& fileName) {
  for (const std::string& name : header) names_.push_back(Trimmed(name));
  Piece piece;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
      piece.literal += c;
      ++at;
      continue;
    }
    const std::size_t close = c == '{' ? text.find_first_of("{}", at + 1) : std::string::npos;
    if (close == std::string::npos || text[close] != '}') {
      piece.literal += c;
      continue;
    }
    const std::string_view inside = std::string_view(text).substr(at + 1, close - at - 1);
    std::string name = Trimmed(inside);
    std::optional<std::size_t> column = ColumnNamed(name);
    // "{name|text}", unless a column is named so, bar and all.
    if (const std::size_t bar = inside.find('|'); !column && bar != std::string_view::npos) {
      name = Trimmed(inside.substr(0, bar));
      column = ColumnNamed(name);
      piece.otherwise = Trimmed(inside.substr(bar + 1));
    }
    if (!column) {
      std::string names;
      for (const std::string& known : names_) names += (names.empty() ? "" : ", ") + known;
      throw ListFileError(fileName, std::nullopt,
                          "the text uses {" + name + "}, which is not a column of the list (" +
                              (names.empty() ? "a plain list has none" : "its header has " + names) +
                              "); write {{ and }} for a brace");
    }
    piece.column = column;
    pieces_.push_back(std::move(piece));
    piece = {};
    at = close;
  }
  pieces_.push_back(std::move(piece));
}

std::optional<std::size_t> MessageTemplate::ColumnNamed(const std::string& name) const {
  for (std::size_t index = 0; index < names_.size(); ++index) {
    if (names_[index] == name && !name.empty()) return index;
  }
  return std::nullopt;
}

std::optional<std::string> MessageTemplate::Render(const std::vector<std::string>& cells,
                                                   std::string& missingField) const {
  std::string text;
  for (const Piece& piece : pieces_) {
    text += piece.literal;
    if (!piece.column) continue;
    const std::string value = *piece.column < cells.size() ? Trimmed(cells[*piece.column]) : "";
    if (value.empty() && !piece.otherwise) {
      missingField = names_[*piece.column];
      return std::nullopt;
    }
    text += value.empty() ? *piece.otherwise : value;
  }
  return text;
}

std::size_t CampaignPlan::Parts() const {
  std::size_t parts = 0;
  for (const PlannedBatch& batch : batches) parts += batch.parts * batch.recipients.size();
  return parts;
}

CampaignPlan MakePlan(const RecipientTable& table, const std::string& fileName, const PlanOptions& options) {
  const std::size_t numberColumn = NumberColumn(table, options.column, fileName);
  const MessageTemplate message(options.text, table.header, fileName);
  CampaignPlan plan;
  plan.duplicates = table.duplicatesInRows;

  std::unordered_set<std::string> seen;
  seen.reserve(table.rows.size());
  // Each text's batches, filled as its rows come, in the order of its first row.
  struct TextBatches {
    std::size_t parts = 0;
    std::vector<PlannedBatch> batches;
  };
  std::vector<TextBatches> byText;
  std::unordered_map<std::string, std::size_t> textIndex;
  std::map<std::string, std::vector<std::size_t>> missing;  // field, rows
  std::vector<std::size_t> emptyTexts;
  for (const TableRow& row : table.rows) {
    const std::string cell = numberColumn < row.cells.size() ? Trimmed(row.cells[numberColumn]) : "";
    ++plan.rows;
    std::string number = sms::NormaliseRecipient(cell);
    const sms::RecipientProblem problem = sms::CheckRecipient(number);
    if (problem != sms::RecipientProblem::None) {
      plan.invalid.push_back({row.row, cell, cell.empty() ? "no number" : std::string(sms::RecipientProblemText(problem))});
      if (!options.allowAnyNumber || cell.empty()) continue;
    }
    if (!seen.insert(number).second) {
      ++plan.duplicates;
      continue;
    }
    if (options.optOut.contains(number)) {
      ++plan.optedOut;
      continue;
    }
    std::string field;
    std::optional<std::string> text = message.Render(row.cells, field);
    // A text's parts are counted once, when it first comes: most campaigns send one text
    // to every row, or a few.
    const std::string* kept = nullptr;  // the text as textIndex holds it
    TextBatches* batches = nullptr;
    if (text) {
      const auto [found, added] = textIndex.try_emplace(std::move(*text), byText.size());
      if (added) byText.push_back({sms::CountMessageParts(found->first).parts, {}});
      kept = &found->first;
      batches = &byText[found->second];
    }
    if (!batches || batches->parts == 0) {
      // Left out, the number may still come in a later row that has its values.
      seen.erase(number);
      if (options.skipIncomplete) {
        plan.incomplete.push_back({row.row, cell, batches ? "the text is empty" : "no value for {" + field + "}"});
      } else if (!batches) {
        missing[field].push_back(row.row);
      } else {
        emptyTexts.push_back(row.row);
      }
      continue;
    }
    std::vector<PlannedBatch>& planned = batches->batches;
    if (planned.empty() || planned.back().recipients.size() == kMaxBatchRecipients) {
      planned.push_back({*kept, {}, batches->parts});
      // A text's first batch grows as its rows come; those after it are likely to fill.
      if (planned.size() > 1) planned.back().recipients.reserve(kMaxBatchRecipients);
    }
    std::vector<std::string>& recipients = planned.back().recipients;
    recipients.push_back(std::move(number));
    if (recipients.size() == kMaxBatchRecipients) recipients.shrink_to_fit();
  }
  if (!missing.empty()) {
    const auto& [field, rows] = *missing.begin();
    throw IncompleteRowsError(fileName, rows.front(), "no value for {" + field + "}" + RowsText(rows) + "; nothing was sent",
                              field);
  }
  if (!emptyTexts.empty()) {
    throw ListFileError(fileName, emptyTexts.front(), "the text is empty" + RowsText(emptyTexts) + "; nothing was sent");
  }
  // What only the loop needed goes before the batches are gathered.
  std::unordered_set<std::string>().swap(seen);
  std::unordered_map<std::string, std::size_t>().swap(textIndex);
  std::size_t count = 0;
  for (const TextBatches& text : byText) count += text.batches.size();
  plan.batches.reserve(count);
  for (TextBatches& text : byText) {
    for (PlannedBatch& batch : text.batches) {
      plan.recipients += batch.recipients.size();
      plan.batches.push_back(std::move(batch));
    }
  }
  return plan;
}

std::vector<const LeftOutRow*> WrongRows(const CampaignPlan& plan) {
  std::vector<const LeftOutRow*> rows;
  for (const LeftOutRow& row : plan.invalid) rows.push_back(&row);
  for (const LeftOutRow& row : plan.incomplete) rows.push_back(&row);
  std::stable_sort(rows.begin(), rows.end(), [](const LeftOutRow* a, const LeftOutRow* b) { return a->row < b->row; });
  return rows;
}

std::set<std::string> NumbersOf(const RecipientTable& table) {
  std::set<std::string> numbers;
  for (const TableRow& row : table.rows) {
    if (!row.cells.empty()) numbers.insert(sms::NormaliseRecipient(row.cells.front()));
  }
  return numbers;
}

}  // namespace smsdesk::sending
