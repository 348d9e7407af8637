// A list's rows planned into batches: merge fields, what is left out, and what is refused
// before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smsdesk/CampaignPlan.h"

namespace smsdesk::sending {

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of PlannedBatch and outside the unnamed one below.
void PrintTo(const PlannedBatch& batch, std::ostream* out) {
  *out << batch.recipients.size() << " to \"" << batch.text << "\" (" << batch.parts << " parts)";
}

namespace {

// Pads the index to seven digits, so 42 gives 09120000042. An index of more than seven digits
// would wrap the unsigned subtraction and make the string constructor throw.
std::string Number(std::size_t index) {
  std::string digits = std::to_string(index);
  return "0912" + std::string(7 - digits.size(), '0') + digits;
}

RecipientTable Table(std::vector<std::string> header, std::vector<std::vector<std::string>> rows) {
  RecipientTable table{std::move(header), {}, 0};
  for (std::size_t at = 0; at < rows.size(); ++at) table.rows.push_back({at + 2, std::move(rows[at])});
  return table;
}

PlanOptions Text(std::string text) {
  PlanOptions options;
  options.text = std::move(text);
  return options;
}

// Returns the refusal's message. If the plan succeeds it returns a fixed sentence instead, so the
// caller's comparison fails with readable text. Exceptions of other types pass through to the
// test.
std::string RefusalOf(const RecipientTable& table, const PlanOptions& options) {
  try {
    MakePlan(table, "l.csv", options);
  } catch (const ListFileError& error) {
    return error.what();
  }
  return "planned without a word";
}

TEST(CampaignPlan, RowsWithTheSameTextShareBatchesOfAtMostAHundred) {
  std::vector<std::vector<std::string>> rows;
  // Every fifth row, starting with row 0, is a VIP: 50 of the 250. The two texts alternate in the
  // list, so grouping has to work across rows that are not neighbours.
  for (std::size_t at = 0; at < 250; ++at) rows.push_back({Number(at), at % 5 == 0 ? "VIP" : "friend"});
  const CampaignPlan plan = MakePlan(Table({"mobile", "kind"}, rows), "l.csv", Text("Dear {kind}, hi"));
  ASSERT_EQ(plan.batches.size(), 3u);  // 200 friends in two batches, 50 VIPs in one
  // Texts come in the order they first appear in the list, not by size: row 0 is a VIP, so the
  // smaller group leads.
  EXPECT_EQ(plan.batches[0].text, "Dear VIP, hi");
  EXPECT_EQ(plan.batches[0].recipients.size(), 50u);
  EXPECT_EQ(plan.batches[0].recipients.front(), Number(0));
  EXPECT_EQ(plan.batches[1].text, "Dear friend, hi");
  EXPECT_EQ(plan.batches[1].recipients.size(), 100u);
  EXPECT_EQ(plan.batches[1].recipients.front(), Number(1));
  EXPECT_EQ(plan.batches[2].recipients.size(), 100u);
  EXPECT_EQ(plan.recipients, 250u);
  // Parts are counted per recipient. Each text here fits one part, so the total is 50 + 100 + 100.
  EXPECT_EQ(plan.Parts(), 250u);
}

TEST(CampaignPlan, EachDifferentTextIsItsOwnBatchAndCountsItsParts) {
  const CampaignPlan plan =
      MakePlan(Table({"name", "mobile"}, {{"علی", "09121234567"}, {"Reza", "09351234567"}}), "l.csv",
               Text("سلام {name}، " + std::string(70, 'x')));
  ASSERT_EQ(plan.batches.size(), 2u);
  // The text has 10 characters before the 70 x's, 80 in all. Persian letters need the 16-bit SMS
  // alphabet, where a single message holds 70 characters, so it takes two parts.
  EXPECT_EQ(plan.batches[0], (PlannedBatch{"سلام علی، " + std::string(70, 'x'), {"09121234567"}, 2}));
  EXPECT_EQ(plan.batches[1].text, "سلام Reza، " + std::string(70, 'x'));
  // Two batches with one recipient each, at two parts apiece.
  EXPECT_EQ(plan.Parts(), 4u);
}

// Numbers are brought to one form before they are compared: spaces go, +98 becomes 0 and a lost
// leading zero is put back. That is how the second row matches the first and the third matches the
// opt-out list.
TEST(CampaignPlan, LeavesOutDuplicatesOptedOutAndInvalidNumbersAndSaysWhich) {
  const RecipientTable table = Table({"mobile"}, {{"0912 123 4567"},
                                                  {"+989121234567"},  // the same number
                                                  {"9351234567"},     // opted out, zero lost
                                                  {"021 1234 5678"},
                                                  {""},
                                                  {"09121234568"}});
  PlanOptions options = Text("hi");
  options.optOut = {"09351234567"};
  const CampaignPlan plan = MakePlan(table, "l.csv", options);
  ASSERT_EQ(plan.batches.size(), 1u);
  EXPECT_EQ(plan.batches[0].recipients, (std::vector<std::string>{"09121234567", "09121234568"}));
  // Each row is accounted for once: 2 planned, 1 duplicate, 1 opted out and 2 invalid make 6.
  EXPECT_EQ(plan.rows, 6u);
  EXPECT_EQ(plan.duplicates, 1u);
  EXPECT_EQ(plan.optedOut, 1u);
  ASSERT_EQ(plan.invalid.size(), 2u);
  EXPECT_EQ(plan.invalid[0].row, 5u);
  EXPECT_EQ(plan.invalid[0].number, "021 1234 5678");
  EXPECT_EQ(plan.invalid[0].reason, "not only digits");
  EXPECT_EQ(plan.invalid[1].reason, "no number");

  // Starting from fresh options also drops the opt-out list, which is why 09351234567 is planned
  // this time. The number that fails the check is sent as written, in its place in the list, while
  // the duplicate is still left out.
  options = Text("hi");
  options.allowAnyNumber = true;
  const CampaignPlan anyNumber = MakePlan(table, "l.csv", options);
  EXPECT_EQ(anyNumber.batches[0].recipients,
            (std::vector<std::string>{"09121234567", "09351234567", "021 1234 5678", "09121234568"}));
  EXPECT_EQ(anyNumber.invalid.size(), 2u);  // still listed; the empty one is never sent
}

TEST(CampaignPlan, ARowWithoutAValueTheTextUsesRefusesTheWholeList) {
  const RecipientTable table =
      Table({"name", "mobile"}, {{"Ali", "09121234561"}, {" ", "09121234562"}, {"", "09121234563"}, {"", "bad"}});
  // A value of just a space counts as missing, so row 3 is named first and row 4 after it. Row 5
  // lacks a name too but is not mentioned, because its number is invalid.
  EXPECT_EQ(RefusalOf(table, Text("Hi {name}")),
            "l.csv: row 3: no value for {name} (so do rows 4); nothing was sent");
  // The same list is accepted when the text uses no field: empty cells matter only for columns the
  // text names.
  EXPECT_EQ(MakePlan(table, "l.csv", Text("Hi")).recipients, 3u);
}

TEST(CampaignPlan, AFieldsDefaultStandsInForAnEmptyValue) {
  const RecipientTable table = Table({"name", "mobile", "a|b"},
                                     {{"Ali", "09121234561", "x"}, {" ", "09121234562", "z"}, {"", "09121234563", "y"}});
  // Spaces around the field name and its default are trimmed, and {name|} has an empty default.
  // For row 3 the name is blank, so the first field gives the default, the second gives nothing,
  // and {a|b} gives z.
  const CampaignPlan plan = MakePlan(table, "l.csv", Text("سلام { name | مشتری گرامی }،{name|}!{a|b}"));
  ASSERT_EQ(plan.batches.size(), 3u);
  EXPECT_EQ(plan.batches[0].text, "سلام Ali،Ali!x");
  EXPECT_EQ(plan.batches[1].text, "سلام مشتری گرامی،!z");  // a column named with a bar is that column
  EXPECT_EQ(plan.batches[2].text, "سلام مشتری گرامی،!y");
  // A default covers an empty value, not an unknown column, so a misspelled field name is still
  // refused.
  EXPECT_NE(RefusalOf(table, Text("{nmae|x}")).find("uses {nmae}, which is not a column"), std::string::npos);
}

TEST(CampaignPlan, RowsLackingAValueAreLeftOutAndNamedWhenAskedAndTheirNumberMayComeAgain) {
  const RecipientTable table = Table({"name", "mobile"}, {{"Ali", "09121234561"},
                                                          {"", "09121234562"},
                                                          {"", "bad"},
                                                          {"Reza", "09121234562"},  // its values this time
                                                          {"", "09121234563"}});
  PlanOptions options = Text("Hi {name}");
  try {
    MakePlan(table, "l.csv", options);
    ADD_FAILURE() << "planned without a word";
  } catch (const IncompleteRowsError& error) {
    // The error carries the first field and row at fault as values. RefusalOf meets this same
    // refusal as a ListFileError, so the type must remain one.
    EXPECT_EQ(error.Field(), "name");
    EXPECT_EQ(error.Row(), 3u);
  }
  options.skipIncomplete = true;
  const CampaignPlan plan = MakePlan(table, "l.csv", options);
  EXPECT_EQ(plan.recipients, 2u);
  ASSERT_EQ(plan.batches.size(), 2u);
  EXPECT_EQ(plan.batches[1], (PlannedBatch{"Hi Reza", {"09121234562"}, 1}));
  // Row 3 was left out, so it does not use up its number, and row 5 with the same number is
  // planned instead of being counted as a duplicate.
  EXPECT_EQ(plan.duplicates, 0u);
  ASSERT_EQ(plan.incomplete.size(), 2u);
  EXPECT_EQ(plan.incomplete[0].row, 3u);
  EXPECT_EQ(plan.incomplete[0].number, "09121234562");
  EXPECT_EQ(plan.incomplete[0].reason, "no value for {name}");
  EXPECT_EQ(plan.incomplete[1].row, 6u);
  EXPECT_EQ(plan.invalid.size(), 1u);  // a bad number is invalid first, whatever its values
}

// A row whose text comes out empty is refused with the list, or left out and named; the
// rows around it still share their batch.
TEST(CampaignPlan, ARowWhoseTextIsEmptyIsRefusedOrLeftOut) {
  // The empty default in {note|} means no value is reported missing, so the check on the finished
  // text is what stops row 3. Its number returns in row 5 with a note and is planned there.
  const RecipientTable table =
      Table({"mobile", "note"}, {{"09121234561", "hi"}, {"09121234562", ""}, {"09121234563", "hi"}, {"09121234562", "hi"}});
  EXPECT_EQ(RefusalOf(table, Text("{note|}")), "l.csv: row 3: the text is empty; nothing was sent");
  PlanOptions options = Text("{note|}");
  options.skipIncomplete = true;
  const CampaignPlan plan = MakePlan(table, "l.csv", options);
  ASSERT_EQ(plan.batches.size(), 1u);
  // All three remaining rows share one batch, although the row left out stood between them.
  EXPECT_EQ(plan.batches[0], (PlannedBatch{"hi", {"09121234561", "09121234563", "09121234562"}, 1}));
  ASSERT_EQ(plan.incomplete.size(), 1u);
  EXPECT_EQ(plan.incomplete[0].row, 3u);
  EXPECT_EQ(plan.incomplete[0].reason, "the text is empty");
  EXPECT_EQ(plan.duplicates, 0u);
}

TEST(CampaignPlan, RefusesAFieldTheHeaderLacksAndReadsDoubledBracesAsBraces) {
  const RecipientTable table = Table({"name", "mobile"}, {{"Ali", "09121234567"}});
  EXPECT_NE(RefusalOf(table, Text("Hi {nmae}"))
                .find("uses {nmae}, which is not a column of the list (its header has name, mobile)"),
            std::string::npos);
  // An empty header stands for a plain list of numbers, which gets its own message because there
  // are no column names to offer.
  EXPECT_NE(RefusalOf(Table({}, {{"09121234567"}}), Text("{x}")).find("a plain list has none"), std::string::npos);
  // A doubled brace gives one literal brace, so {{name}} is not a field, while { name } is filled
  // in. The single brace at the end opens no field and stays as it is.
  EXPECT_EQ(MakePlan(table, "l.csv", Text("{{name}} is { name }, }} {")).batches.at(0).text,
            "{name} is Ali, } {");
}

// No column is chosen at first, and the number comes from home: id holds just 1, and home is the
// first column with a mobile number. Setting column to work overrides that choice.
TEST(CampaignPlan, PicksTheNumberColumnAsTheListReadersDo) {
  const RecipientTable table = Table({"id", "home", "work"}, {{"1", "09121234567", "09351234567"}});
  EXPECT_EQ(MakePlan(table, "l.csv", Text("hi")).batches.at(0).recipients.at(0), "09121234567");
  PlanOptions work = Text("hi");
  work.column = "work";
  EXPECT_EQ(MakePlan(table, "l.csv", work).batches.at(0).recipients.at(0), "09351234567");
}

}  // namespace
}  // namespace smsdesk::sending
