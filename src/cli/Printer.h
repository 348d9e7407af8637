// Human output of smsdesk-cli: result lines and aligned tables, in colour only on a terminal.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli {

class Printer {
 public:
  Printer(std::ostream& out, bool colour) : out_(out), colour_(colour) {}

  // "0  <meaning>" for a "code" field: green when the service accepted, red when not.
  std::string CodeValue(int code, std::string_view meaning, bool accepted) const;

  // Labels on the left, values aligned beside them.
  void Fields(const std::vector<std::pair<std::string, std::string>>& fields);

  // A header line and one line per row, columns padded to their widest cell.
  void Table(const std::vector<std::string>& headers,
             const std::vector<std::vector<std::string>>& rows);

 private:
  std::string Styled(std::string_view text, std::string_view style) const;

  std::ostream& out_;
  bool colour_;
};

}  // namespace cli
