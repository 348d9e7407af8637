#include "InputText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include <smsdesk/RecipientTable.h>

#include "CliArguments.h"
#include "Utf16Text.h"
#include "Utf8Text.h"

namespace cli {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string AsUtf8(std::string bytes, const std::string& name) {
  if (bytes.starts_with(kUtf8Mark)) bytes.erase(0, kUtf8Mark.size());
  try {
    if (std::optional<std::string> text = sms::Utf16FileText(bytes)) return std::move(*text);
  } catch (const sms::Utf16Error& error) {
    throw UsageError(name + " " + error.what());
  }
  for (std::size_t at = 0; at < bytes.size();) {
    const sms::Utf8Sequence sequence = sms::DecodeUtf8At(bytes, at);
    if (!sequence.wellFormed) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(bytes[at]));
      throw UsageError(name + " is not UTF-8 text (byte " + std::to_string(at + 1) + " is " + byte +
                       "); save it as UTF-8 or as UTF-16 with its byte order mark");
    }
    at += sequence.length;
  }
  return bytes;
}

}  // namespace

std::string ReadInputText(const std::string& file, std::istream& standardInput) {
  const bool fromInput = file == "-";
  const std::string name = fromInput ? "standard input" : file;
  std::error_code error;
  std::ifstream stream;
  if (!fromInput && !std::filesystem::is_directory(file, error)) stream.open(file, std::ios::binary);
  if (!fromInput && !stream.is_open()) throw UsageError("cannot read " + file);
  std::istream& in = fromInput ? standardInput : stream;
  // Read within the bound a list file has, so that no input takes the machine's memory.
  std::string text;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > smsdesk::sending::kMaxListFileBytes) {
      throw UsageError(name + " holds more than " + std::to_string(smsdesk::sending::kMaxListFileBytes >> 20) +
                       " MiB; nothing was read");
    }
  }
  if (in.bad()) throw UsageError("cannot read " + name);
  return AsUtf8(std::move(text), name);
}

std::string WithoutFinalLineBreak(std::string text) {
  // Tested first, since "Hi\r\n" also ends in "\n" and would otherwise keep its "\r".
  if (text.ends_with("\r\n")) {
    text.resize(text.size() - 2);
  } else if (text.ends_with('\n')) {
    text.pop_back();
  }
  return text;
}

}  // namespace cli
