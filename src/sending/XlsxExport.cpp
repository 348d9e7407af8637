#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

#include "FileReplacement.h"
#include "ReportExport.h"
#include "Utf8Text.h"

namespace smsdesk::sending {

namespace {

// workbook_close writes the file and frees the workbook on every path; a workbook that is
// given up before that is only freed.
struct WorkbookFree {
  void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, WorkbookFree>;

// A worksheet cell holds at most this many characters.
constexpr std::size_t kMaxCellCharacters = 32767;
constexpr double kWidestColumn = 60;

// What XML 1.0 can carry: bytes outside UTF-8 and control characters other than tab, line
// feed and carriage return become the replacement character.
std::string CellText(const std::string& text) {
  if (sms::IsWellFormedUtf8(text) &&
      std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
      })) {
    return text;
  }
  std::string clean;
  for (char32_t c : sms::DecodeUtf8(text)) {
    const bool control = c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r';
    sms::AppendUtf8(clean, control || (c >= 0xFFFE && c <= 0xFFFF) ? sms::kReplacementCharacter : c);
  }
  return clean;
}

std::size_t Characters(const std::string& text) { return sms::DecodeUtf8(text).size(); }

void Check(lxw_error error, const std::filesystem::path& file) {
  if (error != LXW_NO_ERROR) {
    throw ExportError("cannot write " + file.string() + ": " + lxw_strerror(error));
  }
}

void WriteRow(lxw_worksheet* worksheet, lxw_row_t row, const std::vector<std::string>& cells,
              lxw_format* format, std::vector<std::size_t>& widths,
              const std::filesystem::path& file) {
  for (std::size_t column = 0; column < cells.size(); ++column) {
    const std::string text = CellText(cells[column]);
    const std::size_t characters = Characters(text);
    if (characters > kMaxCellCharacters) {
      throw ExportError("cannot write " + file.string() + ": a cell holds more than " +
                        std::to_string(kMaxCellCharacters) + " characters");
    }
    if (column >= widths.size()) widths.resize(column + 1, 0);
    widths[column] = std::max(widths[column], characters);
    Check(worksheet_write_string(worksheet, row, static_cast<lxw_col_t>(column), text.c_str(), format),
          file);
  }
}

// Rows go to libxlsxwriter's temporary file as they come (constant memory mode), so the
// workbook never holds more than the row being written; the columns' widths, kept as the
// rows pass, are set when the sheet is finished.
class XlsxWriter final : public SheetWriter {
 public:
  XlsxWriter(const std::filesystem::path& file, const std::vector<std::string>& header)
      : file_(file), replacement_(file) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // libxlsxwriter's temporary files go beside the file, not to a shared folder.
    tmpdir_ = file_.parent_path().empty() ? std::string(".") : file_.parent_path().string();
    options.tmpdir = tmpdir_.data();
    workbook_.reset(workbook_new_opt(replacement_.TemporaryPath().c_str(), &options));
    if (!workbook_) throw ExportError("cannot write " + file_.string());
    worksheet_ = workbook_add_worksheet(workbook_.get(), nullptr);
    lxw_format* bold = workbook_add_format(workbook_.get());
    if (!worksheet_ || !bold) throw ExportError("cannot write " + file_.string());
    format_set_bold(bold);
    worksheet_freeze_panes(worksheet_, 1, 0);
    worksheet_right_to_left(worksheet_);
    WriteRow(worksheet_, 0, header, bold, widths_, file_);
  }

  void Row(const std::vector<std::string>& cells) override {
    if (++row_ >= LXW_ROW_MAX) throw ExportError("cannot write " + file_.string() + ": too many rows");
    WriteRow(worksheet_, static_cast<lxw_row_t>(row_), cells, nullptr, widths_, file_);
  }

  void Finish() override {
    for (std::size_t column = 0; column < widths_.size(); ++column) {
      const double width = std::min(kWidestColumn, static_cast<double>(widths_[column]) + 2);
      Check(worksheet_set_column(worksheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                                 width, nullptr),
            file_);
    }
    Check(workbook_close(workbook_.release()), file_);
    replacement_.Commit();
  }

 private:
  std::filesystem::path file_;
  FileReplacement replacement_;
  std::string tmpdir_;
  Workbook workbook_;
  lxw_worksheet* worksheet_ = nullptr;
  std::size_t row_ = 0;
  std::vector<std::size_t> widths_;
};

}  // namespace

std::unique_ptr<SheetWriter> XlsxFileWriter(const std::filesystem::path& file, const std::vector<std::string>& header) {
  return std::make_unique<XlsxWriter>(file, header);
}

void WriteXlsxFile(const std::filesystem::path& file, const Sheet& sheet) {
  XlsxWriter writer(file, sheet.header);
  for (const auto& row : sheet.rows) writer.Row(row);
  writer.Finish();
}

}  // namespace smsdesk::sending
