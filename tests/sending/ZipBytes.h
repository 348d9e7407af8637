// Zip archives made in memory, for spreadsheet files shaped by hand.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace smsdesk::testing {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name, content

std::string ZipOf(const ZipEntries& entries);

// A workbook of one sheet named "Sheet1": its sheetData content, shared strings, what comes
// before sheetData in the sheet (a dimension), before its root (a DTD) and after sheetData
// (merged cells).
std::string XlsxOf(const std::string& sheetData, const std::vector<std::string>& sharedStrings = {},
                   const std::string& worksheetHead = "", const std::string& prolog = "",
                   const std::string& worksheetTail = "");

}  // namespace smsdesk::testing
