// Comma-separated lists as spreadsheets write them: quoted fields with doubled quotes and
// line breaks inside, "," ";" or a tab between fields, CRLF or LF, a byte order mark.
#include "RecipientTable.h"

#include <array>

#include "Utf8Text.h"

namespace smsdesk::sending {

namespace {

// The separator the header row uses most (outside quotes); "," when it uses none.
char DetectSeparator(std::string_view bytes) {
  std::array<std::size_t, 3> counts{};
  constexpr std::array<char, 3> kSeparators{',', ';', '\t'};
  bool quoted = false;
  for (const char c : bytes) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    for (std::size_t at = 0; at < kSeparators.size(); ++at) {
      if (c == kSeparators[at]) ++counts[at];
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

  RecipientTable Read() {
    RecipientTable table;
    std::size_t cells = 0;
    for (std::size_t row = 1; at_ < bytes_.size(); ++row) {
      std::vector<std::string> record = ReadRecord(row);
      cells += record.size();
      if (cells > kMaxListCells) {
        throw ListFileError(fileName_, row, "more than " + std::to_string(kMaxListCells) + " cells");
      }
      if (row == 1) {
        table.header = std::move(record);
        continue;
      }
      if (IsBlank(record)) continue;
      while (record.size() > table.header.size() && record.back().empty()) record.pop_back();
      if (record.size() > table.header.size()) {
        throw ListFileError(fileName_, row,
                            std::to_string(record.size()) + " fields, but the header names " +
                                std::to_string(table.header.size()));
      }
      record.resize(table.header.size());
      table.rows.push_back({row, std::move(record)});
    }
    return table;
  }

 private:
  std::vector<std::string> ReadRecord(std::size_t row) {
    std::vector<std::string> fields(1);
    bool started = false;  // the field has a character or a quoted part already
    while (at_ < bytes_.size()) {
      const char c = bytes_[at_++];
      if (c == separator_) {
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
    if (at_ < bytes_.size() && bytes_[at_] != separator_ && bytes_[at_] != '\n' && bytes_[at_] != '\r') {
      throw ListFileError(fileName_, row, "text after a closing quote (a quote inside a quoted field is written twice)");
    }
  }

  std::string_view bytes_;
  const std::string& fileName_;
  char separator_;
  std::size_t at_ = 0;
};

}  // namespace

RecipientTable ReadCsvList(std::string_view bytes, const std::string& fileName) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  RecipientTable table = CsvReader(bytes, fileName).Read();
  if (table.header.empty() || IsBlank(table.header)) {
    throw ListFileError(fileName, 1, "the first row names no column (it must be the header)");
  }
  return table;
}

}  // namespace smsdesk::sending
