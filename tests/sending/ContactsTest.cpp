// Contacts, groups and templates kept in a journal in a fresh folder: imports merged by the
// rules users expect and written whole or not at all, search folding Persian as it is typed,
// campaigns planned from groups with each contact's own fields, and exports read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CampaignPlan.h"
#include "CampaignStore.h"
#include "ContactSearch.h"
#include "ContactsDesk.h"
#include "JournalFolder.h"
#include "Sqlite.h"

namespace {

using namespace smsdesk::sending;

RecipientTable Csv(const std::string& text) { return ReadCsvList(text, "people.csv"); }

class Contacts : public JournalFolder {
 protected:
  void SetUp() override {
    JournalFolder::SetUp();
    journal_.emplace(Open());
    desk_.emplace(*journal_);
  }

  ImportResult Import(const std::string& csv, std::vector<std::string> groups, bool update = false) {
    ImportOptions options;
    options.groups = std::move(groups);
    options.update = update;
    options.source = "people.csv";
    return desk_->Import(Csv(csv), "people.csv", options);
  }

  Contact Kept(const std::string& number) {
    std::optional<Contact> contact = desk_->Find(number);
    EXPECT_TRUE(contact) << number;
    return contact.value_or(Contact{});
  }

  static std::string Field(const Contact& contact, const std::string& name) {
    for (const ContactField& field : contact.fields) {
      if (field.name == name) return field.value;
    }
    return "(none)";
  }

  std::optional<SendJournal> journal_;
  std::optional<ContactsDesk> desk_;
};

TEST_F(Contacts, ImportCountsEachRowAndNamesTheRefusedOnes) {
  const ImportResult result = Import(
      "mobile,name,city\n"
      "+98 912 000 0001,علی,تهران\n"
      "02188776655,office,\n"
      "۰۹۱۲۰۰۰۰۰۰۲,مریم,شیراز\n"
      "09120000001,again,\n"
      ",nobody,\n",
      {"customers"});
  EXPECT_EQ(result.imported, 2u);
  EXPECT_EQ(result.merged, 0u);
  EXPECT_EQ(result.invalid, 2u);
  EXPECT_EQ(result.duplicates, 1u);
  ASSERT_EQ(result.refused.size(), 3u);
  EXPECT_EQ(result.refused[0].row, 3u);
  EXPECT_EQ(result.refused[0].reason, "does not start with 09");
  EXPECT_EQ(result.refused[1].row, 5u);
  EXPECT_EQ(result.refused[1].reason, "the same number as row 2");
  EXPECT_EQ(result.refused[2].reason, "no number");

  const Contact ali = Kept("09120000001");
  EXPECT_EQ(ali.name, "علی");
  EXPECT_EQ(ali.fields, (std::vector<ContactField>{{"city", "تهران"}}));
  EXPECT_EQ(ali.groups, std::vector<std::string>{"customers"});
  EXPECT_EQ(ali.source, "people.csv");
  EXPECT_EQ(Kept("09120000002").name, "مریم");
  EXPECT_EQ(desk_->Groups().front().members, 2u);
}

TEST_F(Contacts, ASecondImportMergesKeptNumbersAndUpdateTakesTheListsValues) {
  Import("mobile,name,city\n09120000001,علی,تهران\n09120000002,,\n", {"customers"});

  ImportResult merged = Import("mobile,name,city,age\n09120000001,Ali,Karaj,30\n09120000002,مریم,شیراز,\n"
                               "09120000003,رضا,,\n",
                               {"vip"});
  EXPECT_EQ(merged.imported, 1u);
  EXPECT_EQ(merged.merged, 2u);
  EXPECT_EQ(merged.updated, 0u);
  Contact ali = Kept("09120000001");
  EXPECT_EQ(ali.name, "علی") << "a kept name stays without update";
  EXPECT_EQ(Field(ali, "city"), "تهران");
  EXPECT_EQ(Field(ali, "age"), "30") << "a field the contact lacked is filled";
  EXPECT_EQ(ali.groups, (std::vector<std::string>{"customers", "vip"}));
  EXPECT_EQ(Kept("09120000002").name, "مریم") << "a blank name is filled";

  const ImportResult updated = Import("mobile,name,city\n09120000001,Ali,Karaj\n09120000003,رضا,\n", {}, true);
  EXPECT_EQ(updated.updated, 1u);
  EXPECT_EQ(updated.merged, 1u) << "nothing of 0912…3 changed";
  ali = Kept("09120000001");
  EXPECT_EQ(ali.name, "Ali");
  EXPECT_EQ(Field(ali, "city"), "Karaj");
  EXPECT_EQ(Field(ali, "age"), "30") << "a field the list does not have is kept";
}

TEST_F(Contacts, AnImportThatFailsPartWayLeavesNothingOfItself) {
  // The file fails on the fourth row, after three were written (as a full disk would).
  journal_->Database().Execute(
      "CREATE TEMP TRIGGER full_disk BEFORE INSERT ON contacts WHEN NEW.number = '09120000004' "
      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  EXPECT_THROW(Import("mobile,name\n09120000001,a\n09120000002,b\n09120000003,c\n09120000004,d\n", {"customers"}),
               JournalError);
  EXPECT_TRUE(desk_->Contacts().empty());
  EXPECT_TRUE(desk_->Groups().empty());

  journal_->Database().Execute("DROP TRIGGER full_disk");
  EXPECT_EQ(Import("mobile,name,groups\n09120000004,d,\"a; b;;\"\n", {}).imported, 1u);
  EXPECT_EQ(Kept("09120000004").groups, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Contacts, AnExportReadsBackAsTheSameContactsWithTheirGroupsAndFormulasMadeInert) {
  Import("mobile,name,note\n09120000001,\"=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\",-5\n"
         "09120000002,\"+cmd|' /C calc'!A0\",@SUM(A1)\n",
         {"a", "b"});
  const std::filesystem::path file = root_ / "out.csv";
  ContactsDesk::Export(file, desk_->Contacts());
  const RecipientTable table = ReadListFile(file, ListFormat::Csv);
  EXPECT_EQ(table.header, (std::vector<std::string>{"number", "name", "note", "groups"}));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0].cells,
            (std::vector<std::string>{"09120000001", "'=HYPERLINK(\"http://x\",\"click\")", "-5", "a; b"}));
  EXPECT_EQ(table.rows[1].cells[1], "'+cmd|' /C calc'!A0");
  EXPECT_EQ(table.rows[1].cells[2], "'@SUM(A1)");

  // Read into another store, the groups column gives the groups back.
  const std::filesystem::path other = root_ / "other";
  SendJournal otherJournal = SendJournal::Open(other);
  ContactsDesk(otherJournal).Import(table, "out.csv", {});
  EXPECT_EQ(ContactsDesk(otherJournal).Find("09120000001")->groups, (std::vector<std::string>{"a", "b"}));
}

struct SearchCase {
  const char* kept;   // a contact's name
  const char* query;  // as typed
  bool found;
};

class PersianSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(PersianSearch, FoldsLettersDigitsAndJoinersAsTyped) {
  Contact contact;
  contact.name = GetParam().kept;
  contact.number = "09121234567";
  contact.fields = {{"city", "Tehran"}};
  const ContactSearch search({contact});
  EXPECT_EQ(!search.Matching(GetParam().query).empty(), GetParam().found) << GetParam().query;
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, PersianSearch,
    ::testing::Values(SearchCase{"علی رضایی", "رضاي", true},             // Arabic yeh for Persian
                      SearchCase{"مصطفی", "مصطفى", true},                // alef maksura
                      SearchCase{"کاظم", "كاظم", true},                  // Arabic kaf
                      SearchCase{"نیک‌نام", "نیکنام", true},            // ZWNJ ignored in the name
                      SearchCase{"نیکنام", "نیک‌نام", true},            // and in the query
                      SearchCase{"محمـــد", "محمد", true},              // tatweel
                      SearchCase{"علی", "۰۹۱۲۱۲۳", true},               // Persian digits
                      SearchCase{"علی", "٠٩١٢", true},                  // Arabic-Indic digits
                      SearchCase{"علی", "+989121234567", true},          // the number written another way
                      SearchCase{"علی", "+98 912 123 4567", true},       // and typed in groups
                      SearchCase{"علی", "tehran", true},                 // a field, any case
                      SearchCase{"علی رضایی", "رضایی علی", true},       // words in any order
                      SearchCase{"علی", "علی 0935", false},              // every word must be there
                      SearchCase{"علی", "4567Tehran", false},            // never across two parts
                      SearchCase{"علی", "", true}));                     // nothing typed: everyone

TEST_F(Contacts, ACampaignFromGroupsReachesTheirNumbersLessTheExceptedAndTheOptedOut) {
  Import("mobile,name,city\n09120000001,علی,تهران\n09120000002,مریم,شیراز\n09120000003,رضا,تبریز\n", {"customers"});
  Import("mobile\n09120000003\n09120000009\n", {"staff"});
  ContactChange joins;
  joins.joinGroups = {"staff"};
  desk_->Edit("09120000002", joins);
  const OptOutAccount account{"http://127.0.0.1:1/SendService.svc", "demo"};
  CampaignStore(*journal_).AddOptOuts(account, {"09120000001"});

  const RecipientTable table = desk_->ListOf({{"customers", "staff"}, {"staff"}});
  PlanOptions options;
  options.text = desk_->TemplateText([&] {
    desk_->AddTemplate("hello", "سلام {name} از {city}");
    return "hello";
  }());
  for (const std::string& number : CampaignStore(*journal_).OptOuts(account)) options.optOut.insert(number);
  const CampaignPlan plan = MakePlan(table, "group customers", options);
  EXPECT_EQ(plan.optedOut, 1u);
  ASSERT_EQ(plan.batches.size(), 0u) << "0912…2 and 0912…3 are staff, 0912…1 opted out";

  const CampaignPlan customers = MakePlan(desk_->ListOf({{"customers"}, {}}), "group customers", options);
  ASSERT_EQ(customers.batches.size(), 2u);
  EXPECT_EQ(customers.batches[0], (PlannedBatch{"سلام مریم از شیراز", {"09120000002"}, 1}));
  EXPECT_EQ(customers.batches[1], (PlannedBatch{"سلام رضا از تبریز", {"09120000003"}, 1}));

  EXPECT_THROW(desk_->ListOf({{"nobody"}, {}}), ContactError);
  options.text = "{age}";
  EXPECT_THROW(MakePlan(desk_->ListOf({{"customers"}, {}}), "group customers", options), ListFileError);
}

// The one path both front doors plan a group's campaign by: its source's name, and a refusal
// naming the contact where a row number would mean nothing.
TEST_F(Contacts, AGroupsCampaignListIsNamedForItsGroupsAndItsRefusalsForTheirContacts) {
  Import("mobile,name,city\n09120000001,علی,تهران\n09120000002,مریم,\n", {"customers"});
  Import("mobile\n09120000009\n", {"staff", "vip"});
  const struct {
    GroupChoice choice;
    std::string source;
  } cases[] = {
      {{{"customers"}, {}}, "group customers"},
      {{{"customers", "vip"}, {"staff"}}, "groups customers, vip except staff"},
      {{{"customers"}, {"staff", "vip"}}, "group customers except staff, vip"},
  };
  for (const auto& [choice, source] : cases) EXPECT_EQ(desk_->CampaignListOf(choice).source, source);

  const GroupList list = desk_->CampaignListOf({{"customers"}, {}});
  PlanOptions options;
  options.text = "{city}";
  try {
    MakePlan(list.table, list.source, options);
    FAIL() << "a contact without a city was planned";
  } catch (const ListFileError& error) {
    EXPECT_EQ(NamingContact(list.table, error),
              "group customers: the contact 09120000002 (row 3 of the group's list): no value for {city}; nothing was sent");
  }
  options.text = "{age}";  // no row of its own: left as the reader wrote it
  try {
    MakePlan(list.table, list.source, options);
    FAIL() << "a field no contact has was planned";
  } catch (const ListFileError& error) {
    EXPECT_EQ(NamingContact(list.table, error), error.what());
  }
  EXPECT_THROW(desk_->CampaignListOf({{"customers"}, {"nobody"}}), ContactError);
}

TEST_F(Contacts, GroupsAreRenamedAndRemovedWithoutTheirContacts) {
  Import("mobile\n09120000001\n09120000002\n", {"old"});
  EXPECT_THROW(desk_->AddGroup("old"), ContactError);
  EXPECT_THROW(desk_->AddGroup(" a;b "), ContactError);
  desk_->AddGroup("other");
  EXPECT_THROW(desk_->RenameGroup("old", "other"), ContactError);
  desk_->RenameGroup("old", "new");
  EXPECT_EQ(Kept("09120000001").groups, std::vector<std::string>{"new"});
  desk_->RemoveGroup("new");
  EXPECT_TRUE(Kept("09120000001").groups.empty());
  EXPECT_EQ(desk_->Contacts().size(), 2u);
  EXPECT_THROW(desk_->RemoveGroup("new"), ContactError);
}

TEST_F(Contacts, AddEditAndRemoveKeepOneContactPerNumber) {
  ContactChange change;
  change.name = "علی";
  change.fields = {{"city", "تهران"}};
  change.joinGroups = {"friends"};
  desk_->Add("+98 912 000 0001", change);
  EXPECT_THROW(desk_->Add("09120000001", {}), ContactError);
  EXPECT_THROW(desk_->Add("02188776655", {}), ContactError);

  ContactChange edit;
  edit.fields = {{"city", ""}, {"age", "40"}};
  edit.leaveGroups = {"friends"};
  const Contact edited = desk_->Edit("09120000001", edit);
  EXPECT_EQ(edited.name, "علی");
  EXPECT_EQ(edited.fields, (std::vector<ContactField>{{"age", "40"}}));
  EXPECT_TRUE(edited.groups.empty());
  edit.leaveGroups = {"nobody"};
  EXPECT_THROW(desk_->Edit("09120000001", edit), ContactError);
  EXPECT_THROW(desk_->Edit("09120000002", {}), ContactError);

  EXPECT_EQ(desk_->Remove({"09120000001", "09120000002"}), std::vector<std::string>{"09120000002"});
  EXPECT_TRUE(desk_->Contacts().empty());
  EXPECT_EQ(desk_->Groups().front().members, 0u);
}

TEST_F(Contacts, TemplatesAreKeptByNameOnce) {
  desk_->AddTemplate("hello", "سلام {name}");
  EXPECT_THROW(desk_->AddTemplate("hello", "other"), ContactError);
  EXPECT_THROW(desk_->AddTemplate("empty", ""), ContactError);
  EXPECT_EQ(desk_->TemplateText(" hello "), "سلام {name}");
  try {
    desk_->TemplateText("bye");
    ADD_FAILURE();
  } catch (const ContactError& error) {
    EXPECT_NE(std::string(error.what()).find("there are hello"), std::string::npos) << error.what();
  }
  desk_->RemoveTemplate("hello");
  EXPECT_TRUE(desk_->Templates().empty());
  EXPECT_THROW(desk_->RemoveTemplate("hello"), ContactError);
}

}  // namespace
