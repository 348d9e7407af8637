// Comma-separated lists as spreadsheets write them: quoted fields with doubled quotes and
// line breaks inside, "," ";" "؛" or a tab between fields, CRLF or LF, a byte order mark.
#include "RecipientTable.h"

#include <array>

#include "SheetRows.h"
#include "Utf8Text.h"

namespace smsdesk::sending {

namespace {

// The separator the first lines use most outside quotes ("," when they use none): a title
// row above the header may hold none, or a comma in its words.
constexpr std::size_t kLinesToDetectSeparator = 20;
constexpr std::array<std::string_view, 4> kSeparators{",", ";", "\t", "\xD8\x9B"};  // "؛" is Persian's

std::string_view DetectSeparator(std::string_view bytes) {
  std::array<std::size_t, kSeparators.size()> counts{};
  bool quoted = false;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < bytes.size() && lines < kLinesToDetectSeparator; ++at) {
    const char c = bytes[at];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') ++lines;
    for (std::size_t which = 0; which < kSeparators.size(); ++which) {
      if (bytes.substr(at).starts_with(kSeparators[which])) ++counts[which];
    }
  }
  std::size_t best = 0;
  for (std::size_t at = 1; at < counts.size(); ++at) {
    if (counts[at] > counts[best]) best = at;
  }
  return kSeparators[best];
}

bool IsBlank(const std::vector<std::string>& cells) {
  for (const std::string& cell : cells) {
    if (cell.find_first_not_of(" \t") != std::string::npos) return false;
  }
  return true;
}

class CsvReader {
 public:
  CsvReader(std::string_view bytes, const std::string& fileName)
      : bytes_(bytes), fileName_(fileName), separator_(DetectSeparator(bytes)) {}

  // Every row that is not blank, as the file wrote it.
  std::vector<SheetRow> Read() {
    std::vector<SheetRow> rows;
    std::size_t cells = 0;
    for (std::size_t row = 1; at_ < bytes_.size(); ++row) {
      std::vector<std::string> record = ReadRecord(row);
      cells += record.size();
      if (cells > kMaxListCells) {
        throw ListFileError(fileName_, row, "more than " + std::to_string(kMaxListCells) + " cells");
      }
      if (IsBlank(record)) continue;
      SheetRow kept{row, record.size(), {}};
      for (std::size_t column = 0; column < record.size(); ++column) {
        if (!record[column].empty()) kept.cells.push_back({column, std::move(record[column])});
      }
      rows.push_back(std::move(kept));
    }
    return rows;
  }

 private:
  std::vector<std::string> ReadRecord(std::size_t row) {
    std::vector<std::string> fields(1);
    bool started = false;  // the field has a character or a quoted part already
    while (at_ < bytes_.size()) {
      const char c = bytes_[at_++];
      if (AtSeparator(at_ - 1)) {
        at_ += separator_.size() - 1;
        fields.emplace_back();
        started = false;
      } else if (c == '\n') {
        break;
      } else if (c == '\r') {
        if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
        break;
      } else if (c == '\0') {
        throw ListFileError(fileName_, row, "holds a NUL byte: this is not a text file");
      } else if (c == '"' && !started) {
        ReadQuoted(row, fields.back());
        started = true;
      } else {
        fields.back() += c;  // a quote inside an unquoted field is kept as it is
        started = true;
      }
    }
    for (const std::string& field : fields) {
      if (!sms::IsWellFormedUtf8(field)) throw ListFileError(fileName_, row, "is not UTF-8 text");
    }
    return fields;
  }

  // From after the opening quote to the character after the closing one.
  void ReadQuoted(std::size_t row, std::string& field) {
    while (true) {
      if (at_ >= bytes_.size()) throw ListFileError(fileName_, row, "a quoted field is never closed");
      const char c = bytes_[at_++];
      if (c == '\0') throw ListFileError(fileName_, row, "holds a NUL byte: this is not a text file");
      if (c != '"') {
        field += c;
      } else if (at_ < bytes_.size() && bytes_[at_] == '"') {
        field += '"';
        ++at_;
      } else {
        break;
      }
    }
    if (at_ < bytes_.size() && !AtSeparator(at_) && bytes_[at_] != '\n' && bytes_[at_] != '\r') {
      throw ListFileError(fileName_, row, "text after a closing quote (a quote inside a quoted field is written twice)");
    }
  }

  bool AtSeparator(std::size_t at) const { return bytes_.substr(at).starts_with(separator_); }

  std::string_view bytes_;
  const std::string& fileName_;
  std::string_view separator_;
  std::size_t at_ = 0;
};

}  // namespace

RecipientTable ReadCsvList(std::string_view bytes, const std::string& fileName, const ListLayout& layout) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<SheetRow> rows = CsvReader(bytes, fileName).Read();
  if (rows.empty()) throw ListFileError(fileName, 1, "the first row names no column (it must be the header)");
  return TableOfSheet(std::move(rows), {}, layout, fileName, WiderRows::Refused);
}

}  // namespace smsdesk::sending
