// Recipient lists read from plain text, CSV and XLSX files, and what each refuses.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "RecipientList.h"
#include "ZipBytes.h"
#include "smsdesk/RecipientTable.h"

namespace smsdesk::sending {

// Stands outside the unnamed namespace because gtest finds it through the namespace of TableRow.
// The brackets make blank cells and stray spaces visible in a failure.
void PrintTo(const TableRow& row, std::ostream* out) {
  *out << "row " << row.row << ":";
  for (const std::string& cell : row.cells) *out << " [" << cell << "]";
}

namespace {

using Rows = std::vector<TableRow>;

// One input and the table it must give. The number that opens each expected row is its place in
// the file, counted from 1 with the header included.
struct CsvCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> header;
  Rows rows;
  friend void PrintTo(const CsvCase& c, std::ostream* out) { *out << c.name; }
};

class CsvList : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvList, ReadsTheHeaderAndEveryRow) {
  const RecipientTable table = ReadCsvList(GetParam().bytes, "list.csv");
  EXPECT_EQ(table.header, GetParam().header);
  EXPECT_EQ(table.rows, GetParam().rows);
}

// Rows are counted as records, not as lines: in the quoted case the line break inside
// "two\r\nlines" stays within row 3, so "last" is row 4 although it stands on the fifth line.
// Blank records are dropped but still counted, so after an empty row 2 and a lone comma in row 3,
// Ali is row 4. The separator is the one seen more often in the header: a;b;c,d has two semicolons
// against one comma, so "c,d" stays one name.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvList,
    ::testing::Values(
        CsvCase{"Commas", "name,mobile\nAli,09121234567\n", {"name", "mobile"}, {{2, {"Ali", "09121234567"}}}},
        CsvCase{"Semicolons", "name;mobile\nAli;09121234567", {"name", "mobile"}, {{2, {"Ali", "09121234567"}}}},
        CsvCase{"Tabs", "name\tmobile\nAli, Jr\t09121234567", {"name", "mobile"},
                {{2, {"Ali, Jr", "09121234567"}}}},
        CsvCase{"SeparatorTheHeaderUsesMost", "a;b;c,d\n1;2;3,4", {"a", "b", "c,d"}, {{2, {"1", "2", "3,4"}}}},
        CsvCase{"OneColumn", "mobile\r\n09121234567\r\n", {"mobile"}, {{2, {"09121234567"}}}},
        CsvCase{"ByteOrderMarkAndCrLf", "\xEF\xBB\xBFname,mobile\r\nAli,09121234567\r\n", {"name", "mobile"},
                {{2, {"Ali", "09121234567"}}}},
        CsvCase{"QuotedSeparatorsQuotesAndLineBreaks",
                "name,mobile\n\"Rezaei, \"\"Ali\"\"\",09121234567\n\"two\r\nlines\",09351234567\nlast,09121234568",
                {"name", "mobile"},
                {{2, {"Rezaei, \"Ali\"", "09121234567"}}, {3, {"two\r\nlines", "09351234567"}},
                 {4, {"last", "09121234568"}}}},
        CsvCase{"QuotedHeader", "\"first name\",\"mobile\"\nAli,0912", {"first name", "mobile"}, {{2, {"Ali", "0912"}}}},
        CsvCase{"BlankRowsLeftOutAndRowsStillCounted", "name,mobile\n\n,\nAli,0912\n", {"name", "mobile"},
                {{4, {"Ali", "0912"}}}},
        CsvCase{"ShortRowPadded", "name,mobile,city\nAli,0912", {"name", "mobile", "city"},
                {{2, {"Ali", "0912", ""}}}},
        CsvCase{"EmptyTrailingFieldsPastTheHeader", "name,mobile\nAli,0912,,", {"name", "mobile"},
                {{2, {"Ali", "0912"}}}},
        CsvCase{"QuoteInsideAnUnquotedFieldKept", "name,mobile\n5\" tall,0912", {"name", "mobile"},
                {{2, {"5\" tall", "0912"}}}},
        CsvCase{"PersianText", "نام,موبایل\nعلی,۰۹۱۲۱۲۳۴۵۶۷", {"نام", "موبایل"}, {{2, {"علی", "۰۹۱۲۱۲۳۴۵۶۷"}}}},
        CsvCase{"HeaderOnly", "name,mobile\n", {"name", "mobile"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// An input that must be refused. A row without a value means the error must carry no row number,
// and the reason is a fragment to be found in the message, not the whole of it.
struct RefusalCase {
  const char* name;
  std::string bytes;
  std::optional<std::size_t> row;
  std::string reason;
  friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

// Runs the read and checks the error's row, its "file: " prefix and its reason. An exception of
// another type is not caught here, so it fails the test through gtest instead.
void ExpectRefused(const std::function<void()>& read, const RefusalCase& expected, const std::string& file) {
  try {
    read();
    // Reached when nothing was thrown; without it a reader that accepted the bad input would pass.
    ADD_FAILURE() << "read without a word";
  } catch (const ListFileError& error) {
    EXPECT_EQ(error.Row(), expected.row) << error.what();
    const std::string text = error.what();
    EXPECT_TRUE(text.starts_with(file + ": ")) << text;
    EXPECT_NE(text.find(expected.reason), std::string::npos) << text;
  }
}

class CsvRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CsvRefusal, NamesTheFileTheRowAndTheReason) {
  ExpectRefused([] { ReadCsvList(GetParam().bytes, "list.csv"); }, GetParam(), "list.csv");
}

// The row is where the trouble starts: the quote that is never closed opens in row 3, so 3 is
// named. The NUL case gives its length because a plain literal would end at the NUL: 12 bytes of
// header line, 6 of "Ali,09" and the NUL itself make 19. Its literal is split so that the digits
// after \0 are not read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvRefusal,
    ::testing::Values(
        RefusalCase{"Empty", "", 1, "names no column"},
        RefusalCase{"BlankRowsAboveAHeaderOfNumbers", "\n09121234567\n", 2, "names no column"},
        RefusalCase{"QuoteNeverClosed", "name,mobile\nAli,0912\n\"Reza,0935\n", 3, "never closed"},
        RefusalCase{"TextAfterClosingQuote", "name,mobile\n\"Ali\"x,0912\n", 2, "after a closing quote"},
        RefusalCase{"MoreFieldsThanTheHeader", "name,mobile\nAli,0912,Tehran\n", 2, "3 fields, but the header names 2"},
        RefusalCase{"NulByte", std::string("name,mobile\nAli,09\0" "12\n", 19), 2, "NUL"},
        RefusalCase{"NotUtf8", "name,mobile\n\xE1li,0912\n", 2, "not UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where the header is: below a sheet's title rows unless told, and what is read below it.
struct HeaderCase {
  const char* name;
  std::string csv;
  // Left as {}, it makes the reader look for the header by itself; HeaderRow and Column below fill
  // in one hint each.
  ListLayout layout;
  std::vector<std::string> header;
  // Counted from 1 with title rows and blank rows included, so it shows how many rows were passed
  // over.
  std::size_t headerRow;
  Rows rows;
  friend void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }
};

class CsvHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(CsvHeader, IsTheRowThatNamesTheNumbersColumn) {
  const RecipientTable table = ReadCsvList(GetParam().csv, "list.csv", GetParam().layout);
  EXPECT_EQ(table.header, GetParam().header);
  EXPECT_EQ(table.headerRow, GetParam().headerRow);
  EXPECT_EQ(table.rows, GetParam().rows);
}

// The three places of a layout are the sheet's name, the header's row and the numbers' column;
// this fills the second, counted from 1.
ListLayout HeaderRow(std::size_t row) { return {std::nullopt, row, std::nullopt}; }
ListLayout Column(std::string column) { return {std::nullopt, std::nullopt, std::move(column)}; }

// With a title in row 1 and a blank row 2, the header is row 3 and the first data row is 4.
// Column("TEL") passes over "id,notes" in row 2 and settles on row 3, whose "tel" matches in
// another case. HeaderRow(2) turns "a,b" into a title although it looks like a header. Rows that
// follow the header are kept even when their number is unusable, as with Sara's ten digits, so
// that they can be reported rather than lost.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvHeader,
    ::testing::Values(
        HeaderCase{"NoTitle", "name,mobile\nAli,09121234567\n", {}, {"name", "mobile"}, 1, {{2, {"Ali", "09121234567"}}}},
        HeaderCase{"TitleAndBlankRowAbove", "Spring customers,,\n\nname,mobile,city\nAli,09121234567,Tehran\n", {},
                   {"name", "mobile", "city"}, 3, {{4, {"Ali", "09121234567", "Tehran"}}}},
        // The title names column 1 too, but the header names more columns.
        HeaderCase{"TitleOverTheNumbersColumn", "Customers 1405\nmobile,name\n09121234567,Ali\n", {},
                   {"mobile", "name"}, 2, {{3, {"09121234567", "Ali"}}}},
        HeaderCase{"TitleOverAOneColumnList", "Customers\nmobile\n09121234567\n", {}, {"mobile"}, 2,
                   {{3, {"09121234567"}}}},
        // A row whose number is a word comes below the header, not in its place.
        HeaderCase{"ARowWithAWordForItsNumber", "name,mobile\nSara,ندارد\nAli,09121234567\n", {}, {"name", "mobile"}, 1,
                   {{2, {"Sara", "ندارد"}}, {3, {"Ali", "09121234567"}}}},
        HeaderCase{"ARowWithAShortNumberFirst", "Customers\nname,mobile\nSara,0912100000\nAli,09121234567\n", {},
                   {"name", "mobile"}, 2, {{3, {"Sara", "0912100000"}}, {4, {"Ali", "09121234567"}}}},
        HeaderCase{"NamedByItsRow", "a,b\nname,mobile\nAli,0912\n", HeaderRow(2), {"name", "mobile"}, 2,
                   {{3, {"Ali", "0912"}}}},
        HeaderCase{"FoundByTheColumnsName", "List of\nid,notes\nname,tel\nAli,09121234567\n", Column("TEL"),
                   {"name", "tel"}, 3, {{4, {"Ali", "09121234567"}}}},
        HeaderCase{"FoundByTheColumnsNumber", "Customers\nname,mobile,other\nAli,09121234567,x\n", Column("2"),
                   {"name", "mobile", "other"}, 2, {{3, {"Ali", "09121234567", "x"}}}},
        HeaderCase{"PersianSeparator", "نام؛موبایل\nعلی؛09121234567\n", {}, {"نام", "موبایل"}, 1,
                   {{2, {"علی", "09121234567"}}}},
        // The title's comma is outnumbered by the semicolons below it.
        HeaderCase{"SeparatorOfTheRowsBelowATitle", "Customers, Tehran\nname;mobile\nAli;09121234567\nReza;09351234567\n",
                   {}, {"name", "mobile"}, 2, {{3, {"Ali", "09121234567"}}, {4, {"Reza", "09351234567"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusals come from two places: the reader, when the header's row is blank or holds just
// numbers, and NumberColumn, when the header was found but has no such column.
TEST(CsvHeader, ARowThatIsNotThereOrNamesNothingIsRefused) {
  ExpectRefused([] { ReadCsvList("name,mobile\nAli,0912\n\n", "list.csv", HeaderRow(3)); },
                {"", "", 3, "blank or past the list's end (the list's rows are 1 to 2)"}, "list.csv");
  // A bare list of numbers has no header. Taking its first row for one would silently lose a
  // recipient, so row 1 is refused.
  ExpectRefused([] { ReadCsvList("09121234567\n09121234568\n", "list.csv"); }, {"", "", 1, "names no column"},
                "list.csv");
  // Rows above the header may be as wide as they like; those below may not be wider.
  ExpectRefused([] { ReadCsvList("a,b,c,d\nname,mobile\nAli,0912,x\n", "list.csv", HeaderRow(2)); },
                {"", "", 3, "3 fields, but the header names 2"}, "list.csv");
  // The file itself reads well, since the header's row is given; the error is about the column
  // asked for, so it carries no row number.
  ExpectRefused([] { NumberColumn(ReadCsvList("Title\nname,x\nAli,y\n", "l.csv", HeaderRow(2)), "5", "l.csv"); },
                {"", "", std::nullopt, "there is no column 5: the header, row 2, has 2"}, "l.csv");
}

TEST(XlsxList, FindsTheHeaderBelowAMergedTitleAndNamesEachColumnAMergedHeaderCellSpans) {
  // Row 2 has no C2 cell, because B2 is merged across B and C. F3 lies past the four columns of
  // the header.
  const std::string sheet =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Customers of the spring sale</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>name</t></is></c>"
      "<c r=\"B2\" t=\"inlineStr\"><is><t>phone</t></is></c><c r=\"D2\" t=\"inlineStr\"><is><t>city</t></is></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Ali</t></is></c><c r=\"B3\"><v>9121234567</v></c>"
      "<c r=\"C3\" t=\"inlineStr\"><is><t>021 1234 5678</t></is></c><c r=\"D3\" t=\"inlineStr\"><is><t>Tehran</t></is></c>"
      "<c r=\"F3\"><v>7</v></c></row>";
  // The third reference is not a cell range and must be passed over without spoiling the two good
  // ones.
  const std::string merges =
      "<mergeCells count=\"2\"><mergeCell ref=\"A1:D1\"/><mergeCell ref=\"B2:C2\"/><mergeCell ref=\"bad\"/></mergeCells>";
  const RecipientTable table = ReadXlsxList(smsdesk::testing::XlsxOf(sheet, {}, "", "", merges), "l.xlsx");
  // "phone" stands twice because the merged cell B2:C2 names both of its columns, while the title
  // merged over A1:D1 does not become the header.
  EXPECT_EQ(table.header, (std::vector<std::string>{"name", "phone", "phone", "city"}));
  EXPECT_EQ(table.headerRow, 2u);
  // Four cells are left: the 7 in F3 is dropped without an error, unlike a CSV row with a filled
  // field past its header, which is refused.
  EXPECT_EQ(table.rows, (Rows{{3, {"Ali", "9121234567", "021 1234 5678", "Tehran"}}}));
  EXPECT_EQ(NumberColumn(table, std::nullopt, "l.xlsx"), 1u);
  // A column given as digits counts from 1 and the result from 0, so "3" is index 2. This picks
  // the second phone column, which the choice by content above does not.
  EXPECT_EQ(NumberColumn(table, "3", "l.xlsx"), 2u);
}

TEST(TextList, ReadsEachLineAsThePasteDoesAndKeepsLineNumbers) {
  const RecipientTable table =
      ReadTextList("\xEF\xBB\xBF" "0912 123 4567\r\n\n+98 935 123 4567, 9121234568 9121234568\nabc\n", "list.txt");
  EXPECT_TRUE(table.header.empty());
  EXPECT_EQ(table.rows, (Rows{{1, {"09121234567"}}, {3, {"09351234567"}}, {3, {"09121234568"}}, {4, {"abc"}}}));
  EXPECT_EQ(table.duplicatesInRows, 1u);
  // A text list has no header to choose by; its rows have one cell, so the column is 0.
  EXPECT_EQ(NumberColumn(table, std::nullopt, "list.txt"), 0u);
}

TEST(TextList, RefusesABinaryFileNamingTheLine) {
  // The length 18 keeps the NUL in the string: 12 bytes for the first line, then \x7F, "ELF", the
  // NUL and the line break. The literal is split after \x7F because E is a hexadecimal digit and
  // would be taken into the escape.
  ExpectRefused([] { ReadTextList(std::string("09121234567\n\x7F" "ELF\0\n", 18), "list.txt"); },
                {"", "", 2, "NUL"}, "list.txt");
  ExpectRefused([] { ReadTextList("09121234567\n0912\xFF\n", "list.txt"); }, {"", "", 2, "not UTF-8"}, "list.txt");
}

struct ColumnCase {
  const char* name;
  std::string csv;
  std::optional<std::string> column;
  // Counted from 0, while a number given in the column text counts from 1: "4" must come out as 3.
  std::size_t expected;
  friend void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.name; }
};

class NumberColumnChoice : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(NumberColumnChoice, FindsTheColumnOfNumbers) {
  EXPECT_EQ(NumberColumn(ReadCsvList(GetParam().csv, "l.csv"), GetParam().column, "l.csv"), GetParam().expected);
}

// Two columns hold mobile numbers, so that the choice between them can be tested: "mobile" in both
// rows, written with spaces or without the leading zero, and "other" in the first row alone.
const std::string kPeople = "id,name,mobile,other\n1,Ali,0912 123 4567,09351234567\n2,Reza,9121234568,x\n";

// Without a column given, the first one that holds numbers wins, so "mobile" at index 2 comes
// before "other" at 3. In the last case column b has one number, one word and one blank, and that
// is still enough.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberColumnChoice,
    ::testing::Values(ColumnCase{"FirstColumnOfNumbersByDefault", kPeople, std::nullopt, 2},
                      ColumnCase{"ByName", kPeople, "other", 3},
                      ColumnCase{"ByNameInAnyCase", kPeople, "MOBILE", 2},
                      ColumnCase{"ByIndexFromOne", kPeople, "4", 3},
                      ColumnCase{"MostlyNumbersIsEnough", "a,b\nx,09121234567\ny,bad\nz,\n", std::nullopt, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// An unknown name is answered with the header's names, so the user can pick one. Digits are taken
// as a position from 1, which puts both 0 and 5 outside a header of four. The last case gives no
// column and has no numbers, so the message points to the option that names one.
TEST(NumberColumnChoice, RefusesAColumnThatIsNotThere) {
  const RecipientTable table = ReadCsvList(kPeople, "l.csv");
  ExpectRefused([&] { NumberColumn(table, "phone", "l.csv"); }, {"", "", std::nullopt, "id, name, mobile, other"}, "l.csv");
  ExpectRefused([&] { NumberColumn(table, "5", "l.csv"); }, {"", "", std::nullopt, "no column 5"}, "l.csv");
  ExpectRefused([&] { NumberColumn(table, "0", "l.csv"); }, {"", "", std::nullopt, "no column 0"}, "l.csv");
  ExpectRefused([&] { NumberColumn(ReadCsvList("a,b\nx,y\n", "l.csv"), std::nullopt, "l.csv"); },
                {"", "", std::nullopt, "--column"}, "l.csv");
}

// Files written by a spreadsheet library, in a folder of their own.
class XlsxFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart, and the test's name
    // keeps the tests within one program apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("smsdesk-lists-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Writes two sheets, with the list in the second, so that reading the default sheet and reading
  // a named one give different results. The library counts rows from 0: index 3 is row 4 of the
  // sheet, and row 3 is left out on purpose. The file lasts until TearDown.
  std::filesystem::path WriteWorkbook() {
    const std::filesystem::path file = folder_ / "people.xlsx";
    lxw_workbook* workbook = workbook_new(file.c_str());
    lxw_worksheet* notes = workbook_add_worksheet(workbook, "Notes");
    worksheet_write_string(notes, 0, 0, "not a list", nullptr);
    lxw_worksheet* people = workbook_add_worksheet(workbook, "Customers");
    worksheet_write_string(people, 0, 0, "name", nullptr);
    worksheet_write_string(people, 0, 1, "mobile", nullptr);
    worksheet_write_string(people, 0, 2, "amount", nullptr);
    worksheet_write_string(people, 1, 0, "علی", nullptr);
    worksheet_write_number(people, 1, 1, 9121234567, nullptr);  // typed into a number cell
    worksheet_write_number(people, 1, 2, 1500, nullptr);
    worksheet_write_string(people, 3, 0, "Reza", nullptr);
    worksheet_write_string(people, 3, 1, "0935 123 4567", nullptr);
    worksheet_write_number(people, 3, 2, 12.5, nullptr);
    // The library writes the file on closing, so the path is of no use before this. It is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    return file;
  }

  std::filesystem::path folder_;
};

TEST_F(XlsxFile, ReadsTheSheetByNameWithNumberCellsAsASpreadsheetShowsThem) {
  const RecipientTable table = ReadListFile(WriteWorkbook(), ListFormat::Xlsx, ListLayout{"Customers", std::nullopt, std::nullopt});
  EXPECT_EQ(table.header, (std::vector<std::string>{"name", "mobile", "amount"}));
  // Row 3 was never written, yet Reza keeps row number 4. Whole numbers come without a decimal
  // point and 12.5 keeps its own.
  EXPECT_EQ(table.rows, (Rows{{2, {"علی", "9121234567", "1500"}}, {4, {"Reza", "0935 123 4567", "12.5"}}}));
  const std::size_t column = NumberColumn(table, std::nullopt, "people.xlsx");
  EXPECT_EQ(column, 1u);
  EXPECT_EQ(sms::NormaliseRecipient(table.rows[0].cells[column]), "09121234567");  // the zero it lost
}

TEST_F(XlsxFile, ReadsTheFirstSheetUnlessToldAndRefusesASheetThatIsNotThere) {
  const std::filesystem::path file = WriteWorkbook();
  // The first sheet has one cell and no numbers at all, and still reads as a header without rows.
  EXPECT_EQ(ReadListFile(file, ListFormat::Xlsx).header, std::vector<std::string>{"not a list"});
  ExpectRefused([&] { ReadListFile(file, ListFormat::Xlsx, ListLayout{"People", std::nullopt, std::nullopt}); },
                {"", "", std::nullopt, "no sheet is named \"People\"; it has Notes, Customers"}, file.string());
}

TEST_F(XlsxFile, NamesItsSheetsInTheWorkbooksOrderAndRefusesAFileThatIsNoWorkbook) {
  EXPECT_EQ(ListFileSheets(WriteWorkbook()), (std::vector<std::string>{"Notes", "Customers"}));
  const std::filesystem::path text = folder_ / "people.csv";
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the file is read.
  std::ofstream(text) << "mobile\n09121234567\n";
  ExpectRefused([&] { ListFileSheets(text); }, {"", "", std::nullopt, "not an XLSX file"}, text.string());
  ExpectRefused([&] { ListFileSheets(folder_ / "none.xlsx"); }, {"", "", std::nullopt, "cannot be opened"},
                (folder_ / "none.xlsx").string());
}

TEST(XlsxList, ReadsInlineStringsRunsSparseCellsAndNumbersInExponentForm) {
  // Row 1 has no B1, so its name is blank. In A3 the two runs join to "Ali ", with the trailing
  // space kept and the phonetic guide left out. The last row and its first three cells carry no
  // references: the row follows 3 and so is 4, and the cells take A, B and C in turn. E4 lies past
  // the header's three columns and is dropped.
  const std::string sheet =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>mobile</t></is></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><r><t>Al</t></r><r><t xml:space=\"preserve\">i </t></r>"
      "<rPh><t>guide</t></rPh></is></c><c r=\"C3\"><v>9.121234567E9</v></c></row>"
      "<row><c t=\"b\"><v>1</v></c><c/><c t=\"str\"><v>09351234567</v></c><c r=\"E4\"><v>7</v></c></row>";
  const RecipientTable table = ReadXlsxList(smsdesk::testing::XlsxOf(sheet, {"name"}), "l.xlsx");
  EXPECT_EQ(table.header, (std::vector<std::string>{"name", "", "mobile"}));
  // 9.121234567E9 comes out as plain digits, as a phone number must, and a boolean cell as the
  // word TRUE.
  EXPECT_EQ(table.rows, (Rows{{3, {"Ali ", "", "9121234567"}}, {4, {"TRUE", "", "09351234567"}}}));
}

class XlsxRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(XlsxRefusal, NamesTheFileTheRowAndTheReason) {
  ExpectRefused([] { ReadXlsxList(GetParam().bytes, "l.xlsx"); }, GetParam(), "l.xlsx");
}

using smsdesk::testing::XlsxOf;
using smsdesk::testing::ZipOf;

// A valid first row that the cases below build on, so that what they append is the one thing to
// refuse.
const std::string kHeader = "<row r=\"1\"><c t=\"inlineStr\"><is><t>mobile</t></is></c></row>";

// Some limits are tested one step past the end: a sheet has 1048576 rows, so 1048577 is refused,
// and its last column is XFD, so XFE is. The dimension case has just a header and is refused for
// the billion rows it claims. The DTD is refused although its entity is not used anywhere. A
// shared string numbered 4 is asked of a table that holds one.
INSTANTIATE_TEST_SUITE_P(
    Table, XlsxRefusal,
    ::testing::Values(
        RefusalCase{"NotAZip", "name,mobile\n", std::nullopt, "not an XLSX file"},
        RefusalCase{"ZipWithoutWorkbook", ZipOf({{"a.txt", "x"}}), std::nullopt, "no xl/workbook.xml"},
        RefusalCase{"NoSheet", ZipOf({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}}), std::nullopt,
                    "no sheet"},
        RefusalCase{"EmptySheet", XlsxOf(""), std::nullopt, "no header row"},
        RefusalCase{"NotXml", XlsxOf(kHeader + "<row r=\"2\"><c>"), std::nullopt, "is not XML"},
        RefusalCase{"Dtd", XlsxOf(kHeader, {}, "", "<!DOCTYPE worksheet [<!ENTITY a \"aaaa\">]>"), std::nullopt,
                    "DTD"},
        RefusalCase{"BillionRowDimension", XlsxOf(kHeader, {}, "<dimension ref=\"A1:C1000000000\"/>"),
                    std::nullopt, "more than a sheet holds"},
        RefusalCase{"RowPastTheLastASheetHas", XlsxOf(kHeader + "<row r=\"1048577\"><c><v>1</v></c></row>"),
                    std::nullopt, "is not one a sheet has"},
        RefusalCase{"ColumnPastTheLastASheetHas",
                    XlsxOf(kHeader + "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>"), 2, "not in its row"},
        RefusalCase{"RowsOutOfOrder", XlsxOf(kHeader + "<row r=\"3\"/><row r=\"2\"/>"), 2, "out of order"},
        RefusalCase{"SharedStringNotThere", XlsxOf(kHeader + "<row r=\"2\"><c t=\"s\"><v>4</v></c></row>", {"a"}), 2,
                    "shared string 4"}),
    [](const auto& info) { return std::string(info.param.name); });

// 80 MiB of spaces deflate to some 80 KiB: reading stops at the bound, not at the end.
TEST(XlsxList, RefusesAZipBombOnceAPartInflatesPastTheBound) {
  const std::string bomb =
      XlsxOf(kHeader + "<row r=\"2\"><c t=\"inlineStr\"><is><t>" + std::string(80u << 20, ' ') + "</t></is></c></row>");
  // Makes sure the premise holds: the file is small as stored, so a check of the file's size would
  // not explain the refusal.
  ASSERT_LT(bomb.size(), 1u << 20);
  ExpectRefused([&] { ReadXlsxList(bomb, "l.xlsx"); },
                {"", "", std::nullopt, "xl/worksheets/sheet1.xml inflates to more than 64 MiB"}, "l.xlsx");
}

// The most memory reading the workbook took, in a process of its own so that nothing else
// counts: a bound on the reader, and what it said.
std::pair<std::size_t, std::string> PeakMemoryOfReading(const std::string& workbook) {
  // The child reports through this pipe: the peak in the first line, then what the reader said.
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    std::string said;
    try {
      ReadXlsxList(workbook, "l.xlsx");
      said = "read";
    } catch (const std::exception& error) {
      said = error.what();
    }
    // Linux counts ru_maxrss in KiB, which is why the parent multiplies by 1024.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const std::string report = std::to_string(usage.ru_maxrss) + "\n" + said;
    [[maybe_unused]] const ssize_t written = write(ends[1], report.data(), report.size());
    // Ends the child here, without running exit handlers; by returning it would go on with the
    // parent's tests.
    _exit(0);
  }
  // The parent's own copy of the write end must go, or the loop below would never see the end of
  // the pipe and would wait forever.
  close(ends[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(got));
  close(ends[0]);
  // Comes after the pipe is drained, so a child still writing cannot be left stuck; it also
  // collects the finished process.
  waitpid(child, nullptr, 0);
  const std::size_t lineEnd = report.find('\n');
  // A child killed before it could report ends up here. The peak of 0 would pass a memory limit,
  // so callers must check the text as well.
  if (lineEnd == std::string::npos) return {0, "the reading process said nothing"};
  return {std::stoull(report.substr(0, lineEnd)) * 1024, report.substr(lineEnd + 1)};
}

// A shared string of 8 MiB (some KiB deflated) named by 200 cells would be 1.6 GiB of cells.
TEST(XlsxList, RefusesASharedStringNamedByCellsPastTheBoundWithinItsMemory) {
  std::string rows = kHeader;
  // Rows 2 to 201, one cell in each, make the 200 cells.
  for (int row = 2; row < 202; ++row) {
    rows += "<row r=\"" + std::to_string(row) + "\"><c t=\"s\"><v>0</v></c></row>";
  }
  // At 8 MiB the string is well under the 64 MiB a part may inflate to, so the refusal must come
  // from the sum of the cells' text.
  const std::string bomb = XlsxOf(rows, {std::string(8u << 20, 'a')});
  ASSERT_LT(bomb.size(), 1u << 20);
  const auto [peakBytes, said] = PeakMemoryOfReading(bomb);
  // The cell in row 9 is the eighth to name the string: 8 times 8 MiB is 64 MiB, on top of the
  // header's own text. Naming row 9 shows that reading stopped there and did not go on to row 201.
  EXPECT_NE(said.find("row 9: xl/worksheets/sheet1.xml: its cells hold more than 64 MiB of text"), std::string::npos) << said;
  EXPECT_LT(peakBytes, std::size_t{1} << 30);
}

}  // namespace
}  // namespace smsdesk::sending
