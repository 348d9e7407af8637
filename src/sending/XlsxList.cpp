// Spreadsheet lists (.xlsx): a zip of XML parts, read with libzip and libxml2's reader.
// Only what a list needs is read: the workbook's sheets, shared and inline strings, numbers,
// and the merged ranges a header's cell may span.
#include "RecipientTable.h"

#include <libxml/xmlreader.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "QuietXmlErrors.h"
#include "SheetRows.h"
#include "Utf8Text.h"

namespace smsdesk::sending {

namespace {

// A sheet holds at most this many rows and columns; a reference past them is not a sheet's.
constexpr std::size_t kMaxSheetRows = 1u << 20;
constexpr std::size_t kMaxSheetColumns = 1u << 14;

// One part inflated may take no more than a list file may: a zip bomb stops there.
constexpr std::size_t kMaxPartBytes = kMaxListFileBytes;

// Discards instead of closing: the archive is only read, so nothing is ever written back.
struct ZipDeleter {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileDeleter {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ReaderDeleter {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
struct XmlStringDeleter {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

class Workbook {
 public:
  // libzip reads straight from bytes, neither copying nor freeing them (the 0 below), so they must
  // outlive the Workbook.
  Workbook(std::string_view bytes, const std::string& fileName) : fileName_(fileName) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) throw std::bad_alloc();
    archive_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive_) {
      // An opened archive owns its source; after a failed open it is still ours to free. The
      // reason is copied before zip_error_fini, which may free the text it points to.
      zip_source_free(source);
      const std::string reason = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw ListFileError(fileName_, std::nullopt, "not an XLSX file (its zip: " + reason + ")");
    }
    zip_error_fini(&error);
  }

  const std::string& FileName() const { return fileName_; }

  // For the parts a workbook may lack; Part treats a missing one as an error.
  bool Has(const std::string& part) { return zip_name_locate(archive_.get(), part.c_str(), 0) >= 0; }

  // Inflates a whole part into memory, holding it to kMaxPartBytes twice: by the size the zip
  // declares, before any inflating, and by the bytes that really come out.
  std::string Part(const std::string& part) {
    const zip_int64_t index = zip_name_locate(archive_.get(), part.c_str(), 0);
    if (index < 0) throw Refused("not an XLSX workbook (it has no " + part + ")");
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > kMaxPartBytes) {
      throw TooLarge(part);
    }
    std::unique_ptr<zip_file_t, ZipFileDeleter> file(
        zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file) throw Damaged(part);
    std::string bytes;
    char buffer[1 << 16];
    while (true) {
      const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
      if (read < 0) throw Damaged(part);
      if (read == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(read));
      // The declared size may be absent or untrue, so the real count decides; it can pass the
      // limit by one buffer at most before the read stops.
      if (bytes.size() > kMaxPartBytes) throw TooLarge(part);
    }
    return bytes;
  }

  // Builds the error and leaves the throw to the caller, so the compiler sees where a path ends.
  ListFileError Refused(const std::string& reason, std::optional<std::size_t> row = std::nullopt) const {
    return ListFileError(fileName_, row, reason);
  }

 private:
  ListFileError Damaged(const std::string& part) const {
    return Refused("its zip is damaged (" + part + " cannot be read: " +
                   zip_strerror(archive_.get()) + ")");
  }
  ListFileError TooLarge(const std::string& part) const {
    return Refused(part + " inflates to more than " + std::to_string(kMaxPartBytes >> 20) + " MiB");
  }

  std::string fileName_;
  std::unique_ptr<zip_t, ZipDeleter> archive_;
};

// One XML part, node by node; a DTD is refused, so no entity is ever expanded.
class XmlPart {
 public:
  // The workbook must outlive the part, which goes back to it for every error. The size is passed
  // on as an int, so kMaxPartBytes has to stay within int's range.
  XmlPart(Workbook& workbook, std::string name) : workbook_(workbook), name_(std::move(name)) {
    bytes_ = workbook_.Part(name_);
    reader_.reset(xmlReaderForMemory(bytes_.data(), static_cast<int>(bytes_.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader_) throw std::bad_alloc();
    // The reader now holds the address of error_, so an XmlPart must not be moved once built.
    xmlTextReaderSetStructuredErrorHandler(reader_.get(), &KeepError, &error_);
  }

  // False at the end of the part.
  bool Next() {
    const sms::QuietXmlErrors quiet;
    const int result = xmlTextReaderRead(reader_.get());
    if (result < 0) throw NotXml();
    if (result == 0) {
      // libxml2 can report an error and still read on; one kept on the way refuses the part here,
      // at its end.
      if (!error_.empty()) throw NotXml();
      return false;
    }
    if (xmlTextReaderNodeType(reader_.get()) == XML_READER_TYPE_DOCUMENT_TYPE) {
      throw workbook_.Refused(name_ + " declares a DTD, which no spreadsheet part has");
    }
    return true;
  }

  // True for an empty element such as <row/> as well, so a caller about to read content up to the
  // end has to ask IsEmptyElement first.
  bool IsStart(const char* localName) const { return Type() == XML_READER_TYPE_ELEMENT && Named(localName); }
  // The reader gives no end node for an empty element, so <c/> counts as its own end: IsStart and
  // IsEnd are both true on it.
  bool IsEnd(const char* localName) const {
    return Named(localName) && (Type() == XML_READER_TYPE_END_ELEMENT ||
                                (Type() == XML_READER_TYPE_ELEMENT && xmlTextReaderIsEmptyElement(reader_.get()) == 1));
  }
  bool IsEmptyElement() const { return xmlTextReaderIsEmptyElement(reader_.get()) == 1; }

  // The attribute of the current element with that local name, whatever its prefix.
  std::optional<std::string> Attribute(const char* localName) {
    std::optional<std::string> value;
    if (xmlTextReaderMoveToFirstAttribute(reader_.get()) != 1) return value;
    do {
      if (std::strcmp(AsChars(xmlTextReaderConstLocalName(reader_.get())), localName) == 0) {
        value = AsChars(xmlTextReaderConstValue(reader_.get()));
        break;
      }
    } while (xmlTextReaderMoveToNextAttribute(reader_.get()) == 1);
    // Back from the attribute to its element: otherwise Type and IsEmptyElement, which callers ask
    // next, would answer for the attribute.
    xmlTextReaderMoveToElement(reader_.get());
    return value;
  }

  // The text inside the current element.
  std::string Text() {
    // Reading the string leaves the reader on the element, so the caller's next Next steps into
    // the content just read and its loop still meets the end node.
    const sms::QuietXmlErrors quiet;
    std::unique_ptr<xmlChar, XmlStringDeleter> text(xmlTextReaderReadString(reader_.get()));
    return text ? AsChars(text.get()) : "";
  }

  ListFileError Refused(const std::string& reason, std::optional<std::size_t> row = std::nullopt) const {
    return workbook_.Refused(name_ + ": " + reason, row);
  }

 private:
  // Called by libxml2 with the address of error_. The first error is kept, since later ones often
  // just follow from it.
  static void KeepError(void* context, xmlErrorPtr error) {
    auto& kept = *static_cast<std::string*>(context);
    if (!kept.empty() || error == nullptr) return;
    std::string message = error->message != nullptr ? error->message : "not well-formed";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    // The "line N: " in front keeps the text non-empty even for an empty message, and Next takes a
    // non-empty error_ as the sign of an error.
    kept = "line " + std::to_string(error->line) + ": " + message.substr(0, 160);
  }

  int Type() const { return xmlTextReaderNodeType(reader_.get()); }
  bool Named(const char* localName) const {
    const xmlChar* name = xmlTextReaderConstLocalName(reader_.get());
    return name != nullptr && std::strcmp(AsChars(name), localName) == 0;
  }
  ListFileError NotXml() const {
    return workbook_.Refused(name_ + " is not XML (" + (error_.empty() ? "not well-formed" : error_) + ")");
  }

  Workbook& workbook_;
  std::string name_;
  std::string bytes_;
  std::string error_;
  // Declared last so that it is freed first: it was given pointers to bytes_ and error_.
  std::unique_ptr<xmlTextReader, ReaderDeleter> reader_;
};

struct Relationship {
  std::string type;
  std::string part;
};

// Names in the zip have no leading slash: "/xl/worksheets/sheet1.xml" loses its own, and
// "worksheets/sheet1.xml", relative to the workbook's folder, becomes the same
// "xl/worksheets/sheet1.xml".
std::string ResolvedTarget(const std::string& target) {
  if (target.starts_with('/')) return target.substr(1);
  return "xl/" + target;
}

std::map<std::string, Relationship> WorkbookRelationships(Workbook& workbook) {
  std::map<std::string, Relationship> relationships;
  const std::string name = "xl/_rels/workbook.xml.rels";
  // Not an error: with an empty map, SheetPart and SharedStrings fall back to the usual part
  // names.
  if (!workbook.Has(name)) return relationships;
  XmlPart part(workbook, name);
  while (part.Next()) {
    if (!part.IsStart("Relationship")) continue;
    const auto id = part.Attribute("Id");
    const auto target = part.Attribute("Target");
    // An entry without an Id or a Target is passed over; of two with one Id the later stays.
    if (id && target) relationships[*id] = {part.Attribute("Type").value_or(""), ResolvedTarget(*target)};
  }
  return relationships;
}

// The workbook's sheets in its order, each with the id of its relationship.
struct SheetEntry {
  std::string name;
  // From an attribute such as r:id, matched by its local name; sheetId is a different name and is
  // not taken for it.
  std::optional<std::string> id;
};

std::vector<SheetEntry> SheetEntries(Workbook& workbook) {
  XmlPart part(workbook, "xl/workbook.xml");
  std::vector<SheetEntry> sheets;
  while (part.Next()) {
    if (part.IsStart("sheet")) sheets.push_back({part.Attribute("name").value_or(""), part.Attribute("id")});
  }
  return sheets;
}

// The part of the sheet asked for, or of the first sheet.
std::string SheetPart(Workbook& workbook, const std::map<std::string, Relationship>& relationships,
                      const std::optional<std::string>& wanted) {
  const std::vector<SheetEntry> sheets = SheetEntries(workbook);
  std::string names;
  // Positions count from 1 and include the sheets passed over, so a second sheet without a
  // relationship is looked for as sheet2.xml.
  for (std::size_t position = 1; position <= sheets.size(); ++position) {
    const SheetEntry& sheet = sheets[position - 1];
    names += (names.empty() ? "" : ", ") + sheet.name;
    // Names are compared exactly, case included, and the first match wins. With no name wanted,
    // the first sheet is taken at once.
    if (wanted && sheet.name != *wanted) continue;
    const auto found = sheet.id ? relationships.find(*sheet.id) : relationships.end();
    if (found != relationships.end()) return found->second.part;
    // Without its relationship the sheet's part goes by the usual name.
    return "xl/worksheets/sheet" + std::to_string(position) + ".xml";
  }
  if (wanted) {
    throw workbook.Refused("no sheet is named \"" + *wanted + "\"; it has " + (names.empty() ? "none" : names));
  }
  throw workbook.Refused("the workbook has no sheet");
}

// The text of a string item: its runs, leaving out the phonetic guides above them.
std::string StringItem(XmlPart& part, const char* element) {
  std::string text;
  // An empty item has no end node; the loop below would run on and swallow the items after it.
  if (part.IsEmptyElement()) return text;
  // Depth inside rPh elements; a t counts only at 0. Runs holding "0912" and "345" with a guide
  // after them give "0912345".
  int phonetic = 0;
  while (part.Next()) {
    if (part.IsEnd(element)) break;
    if (part.IsStart("rPh") && !part.IsEmptyElement()) ++phonetic;
    else if (part.IsEnd("rPh") && phonetic > 0) --phonetic;
    else if (part.IsStart("t") && phonetic == 0 && !part.IsEmptyElement()) text += part.Text();
    if (text.size() > kMaxPartBytes) throw part.Refused("a string is too long");
  }
  return text;
}

std::vector<std::string> SharedStrings(Workbook& workbook,
                                       const std::map<std::string, Relationship>& relationships) {
  std::string name = "xl/sharedStrings.xml";
  // The type is a URI whose beginning differs between the format's transitional and strict forms,
  // so only its ending is compared.
  for (const auto& [id, relationship] : relationships) {
    if (relationship.type.ends_with("/sharedStrings")) name = relationship.part;
  }
  std::vector<std::string> strings;
  // A workbook with only numbers or inline strings needs no such part; a cell that names a shared
  // string is then refused in CellValue.
  if (!workbook.Has(name)) return strings;
  XmlPart part(workbook, name);
  while (part.Next()) {
    if (!part.IsStart("si")) continue;
    if (strings.size() >= kMaxListCells) throw part.Refused("more than " + std::to_string(kMaxListCells) + " strings");
    // Empty items are kept too: cells name a string by its position from 0, and leaving one out
    // would shift all after it.
    strings.push_back(StringItem(part, "si"));
  }
  return strings;
}

// "C12" to column 3 and row 12 (both from 1); either is 0 where the reference lacks it.
struct CellReference {
  std::size_t column = 0;
  std::size_t row = 0;
};

// Letters are digits in base 26 with A as 1: "AB" is 1, then 1 * 26 + 2 = 28. Nothing is returned
// for text of another shape, but empty text gives a reference with both parts 0, so callers check
// the parts they need.
std::optional<CellReference> ReadReference(std::string_view text) {
  CellReference reference;
  std::size_t at = 0;
  for (; at < text.size() && text[at] >= 'A' && text[at] <= 'Z'; ++at) {
    reference.column = reference.column * 26 + static_cast<std::size_t>(text[at] - 'A' + 1);
    // Checked at each letter, so a long run of them cannot overflow. "XFD" is (24 * 26 + 6) * 26 +
    // 4 = 16384 and passes; "XFE" does not.
    if (reference.column > kMaxSheetColumns) return std::nullopt;
  }
  const std::string_view digits = text.substr(at);
  if (!digits.empty()) {
    std::uint64_t row = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    // The digits must be used up and in range: "C12x", "C0" and "$C$12" are all refused.
    if (error != std::errc() || end != digits.data() + digits.size() || row == 0 || row > kMaxSheetRows) {
      return std::nullopt;
    }
    reference.row = static_cast<std::size_t>(row);
  }
  return reference;
}

// A number as a spreadsheet shows it: 9.121234567E9 is 9121234567, and 5.0 is 5.
std::string NumberText(const std::string& text) {
  // Plain digits never pass through a double, so a long number keeps each digit and any leading
  // zero.
  if (text.find_first_of(".eE") == std::string::npos) return text;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only whole values below 1e15 are rewritten, where a double holds every whole number exactly;
  // 12.5, or text that is no number, stays as written.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value != std::floor(value) || std::fabs(value) >= 1e15) {
    return text;
  }
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.0f", value);
  return digits;
}

// Reads one sheet in a single pass, holding its rows and merged ranges until the end, because the
// ranges come after the rows in a sheet. Good for one Read, which moves the rows out.
class SheetReader {
 public:
  SheetReader(Workbook& workbook, const std::string& name, const std::vector<std::string>& strings)
      : part_(workbook, name), fileName_(workbook.FileName()), strings_(strings) {}

  RecipientTable Read(const ListLayout& layout) {
    // ReadRow moves the reader to the row's end, which is the start of nothing, so the test after
    // it cannot take that node for a merge.
    while (part_.Next()) {
      if (part_.IsStart("dimension")) CheckDimension();
      if (part_.IsStart("row")) ReadRow();
      if (part_.IsStart("mergeCell")) ReadMerge();
    }
    // Blank rows are not kept, so a sheet of nothing but blank rows ends here too.
    if (rows_.empty()) throw part_.Refused("the sheet has no header row (it is empty)");
    return TableOfSheet(std::move(rows_), merges_, layout, fileName_, WiderRows::LeftOut);
  }

 private:
  // Looks at the last corner only: "D10" of "A1:D10", or the whole of "A1". A missing ref passes,
  // as empty text is a valid reference.
  void CheckDimension() {
    const std::string range = part_.Attribute("ref").value_or("");
    const std::string last = range.substr(range.find(':') == std::string::npos ? 0 : range.find(':') + 1);
    if (!ReadReference(last)) {
      throw part_.Refused("it declares the size " + range.substr(0, 40) + ", more than a sheet holds");
    }
  }

  // A range such as "A1:D1"; one that is not a range of cells is passed over.
  void ReadMerge() {
    const std::string range = part_.Attribute("ref").value_or("");
    const std::size_t colon = range.find(':');
    if (colon == std::string::npos) return;
    const auto first = ReadReference(std::string_view(range).substr(0, colon));
    const auto last = ReadReference(std::string_view(range).substr(colon + 1));
    // Whole columns ("A:D") or whole rows ("1:3") leave a part at 0 and are passed over.
    if (!first || !last || first->column == 0 || first->row == 0 || last->column == 0 || last->row == 0) return;
    if (merges_.size() >= kMaxListCells) throw part_.Refused("more than " + std::to_string(kMaxListCells) + " merged ranges");
    // Rows stay counted from 1 while columns become counted from 0, as in SheetRow's cells:
    // "A1:D1" is rows 1 to 1 and columns 0 to 3. The corners may come in either order.
    merges_.push_back({std::min(first->row, last->row), std::max(first->row, last->row),
                       std::min(first->column, last->column) - 1, std::max(first->column, last->column) - 1});
  }

  void ReadRow() {
    // A row without a number follows the one before it.
    std::size_t row = lastRow_ + 1;
    if (const auto number = part_.Attribute("r")) {
      // A row's number is read as a reference without letters: "12" gives column 0 and row 12,
      // while "C12" is refused.
      const auto reference = ReadReference(*number);
      if (!reference || reference->column != 0 || reference->row == 0) {
        throw part_.Refused("a row's number \"" + number->substr(0, 20) + "\" is not one a sheet has");
      }
      row = reference->row;
    }
    // Numbers must rise strictly, so no row comes twice; gaps are fine.
    if (row <= lastRow_ || row > kMaxSheetRows) throw part_.Refused("rows are out of order", row);
    lastRow_ = row;
    SheetRow kept{row, 0, {}};
    bool blank = true;
    std::size_t column = 0;
    if (!part_.IsEmptyElement()) {
      while (part_.Next() && !part_.IsEnd("row")) {
        if (!part_.IsStart("c")) continue;
        // Before CellValue, which moves the reader off the cell and its attributes. Set even for a
        // cell then dropped as empty, so that the next one without a reference counts on from it.
        column = CellColumn(row, column);
        std::string value = CellValue(row);
        if (value.empty()) continue;
        blank = blank && value.find_first_not_of(" \t") == std::string::npos;
        kept.cells.push_back({column - 1, std::move(value)});
      }
    }
    // A blank row has already set lastRow_, so the rows after it keep their true numbers. Past
    // this point at least one cell was kept, which back() needs.
    if (blank) return;
    // Columns rise, so the last cell is the rightmost: cells in A and C have columns 0 and 2,
    // making 3 fields.
    kept.fields = kept.cells.back().column + 1;
    rows_.push_back(std::move(kept));
  }

  // The cell's column from 1, with previous at 0 before the first cell. In row 12 both "C12" and
  // "C" give 3, and "C13" is refused.
  std::size_t CellColumn(std::size_t row, std::size_t previous) {
    const auto text = part_.Attribute("r");
    if (!text) return previous + 1;
    const auto reference = ReadReference(*text);
    if (!reference || reference->column == 0 || (reference->row != 0 && reference->row != row)) {
      throw part_.Refused("a cell's reference \"" + text->substr(0, 20) + "\" is not in its row", row);
    }
    if (reference->column <= previous) throw part_.Refused("cells are out of order", row);
    return reference->column;
  }

  // Called with the reader on the cell's start, and leaves it on the cell's end. Empty text means
  // there is nothing to keep.
  std::string CellValue(std::size_t row) {
    const std::string type = part_.Attribute("t").value_or("n");
    // An empty cell has no end node of its own; the loop would read on into the next cell.
    if (part_.IsEmptyElement()) return {};
    std::string value;
    bool hasValue = false;
    while (part_.Next() && !part_.IsEnd("c")) {
      if (part_.IsStart("v")) {
        value = part_.IsEmptyElement() ? "" : part_.Text();
        hasValue = true;
      } else if (part_.IsStart("is")) {
        value = StringItem(part_, "is");
        hasValue = true;
      }
    }
    // A cell may carry only a style. Without this, one of type "s" would be refused for a missing
    // index and one of type "b" would read FALSE.
    if (!hasValue) return {};
    // Type "s" is an index, "n" a number and "b" a truth value; others, such as "inlineStr", "str"
    // or an error's "e", keep their text as read.
    if (type == "s") {
      std::size_t index = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
      // The index counts from 0 and must be the whole text: with 3 strings, "2" is the last and
      // "3" is refused.
      if (error != std::errc() || end != value.data() + value.size() || index >= strings_.size()) {
        throw part_.Refused("a cell names shared string " + value.substr(0, 20) + ", which is not there", row);
      }
      value = strings_[index];
    } else if (type == "n") {
      value = NumberText(value);
    } else if (type == "b") {
      value = value == "1" ? "TRUE" : "FALSE";
    }
    if (!sms::IsWellFormedUtf8(value)) throw part_.Refused("a cell is not UTF-8 text", row);
    cells_ += 1;
    if (cells_ > kMaxListCells) throw part_.Refused("more than " + std::to_string(kMaxListCells) + " cells", row);
    // Each cell that names a shared string holds a copy of it: a long string named by many
    // cells would take far more memory than the file.
    textBytes_ += value.size();
    // A running total for the sheet: 5000 cells naming one string of 1000 bytes count as 5000000.
    if (textBytes_ > kMaxListFileBytes) {
      throw part_.Refused("its cells hold more than " + std::to_string(kMaxListFileBytes >> 20) + " MiB of text", row);
    }
    return value;
  }

  XmlPart part_;
  std::string fileName_;
  // Not a copy: the strings must outlive the reader, as they do in ReadXlsxList.
  const std::vector<std::string>& strings_;
  std::vector<SheetRow> rows_;
  std::vector<SheetMerge> merges_;
  // The last row met, blank or not; 0 before the first.
  std::size_t lastRow_ = 0;
  std::size_t cells_ = 0;
  std::size_t textBytes_ = 0;
};

}  // namespace

RecipientTable ReadXlsxList(std::string_view bytes, const std::string& fileName, const ListLayout& layout) {
  Workbook workbook(bytes, fileName);
  const auto relationships = WorkbookRelationships(workbook);
  // Settled before the shared strings are inflated, so a wrong sheet name is refused without that
  // work.
  const std::string sheetPart = SheetPart(workbook, relationships, layout.sheet);
  const std::vector<std::string> strings = SharedStrings(workbook, relationships);
  return SheetReader(workbook, sheetPart, strings).Read(layout);
}

// Reads only the workbook part. The names come in the workbook's order, spelled as ReadXlsxList
// compares them; a workbook without sheets gives an empty list here, where ReadXlsxList throws.
std::vector<std::string> ReadXlsxSheetNames(std::string_view bytes, const std::string& fileName) {
  Workbook workbook(bytes, fileName);
  std::vector<std::string> names;
  for (SheetEntry& sheet : SheetEntries(workbook)) names.push_back(std::move(sheet.name));
  return names;
}

}  // namespace smsdesk::sending
