#include "InputText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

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
  if (file == "-") {
    return AsUtf8(std::string(std::istreambuf_iterator<char>(standardInput), {}), "standard input");
  }
  std::error_code error;
  std::ifstream stream;
  if (!std::filesystem::is_directory(file, error)) stream.open(file, std::ios::binary);
  if (!stream.is_open()) {
    throw UsageError("cannot read " + file);
  }
  std::string text(std::istreambuf_iterator<char>(stream), {});
  if (stream.bad()) {
    throw UsageError("cannot read " + file);
  }
  return AsUtf8(std::move(text), file);
}

std::string WithoutFinalLineBreak(std::string text) {
  if (text.ends_with("\r\n")) {
    text.resize(text.size() - 2);
  } else if (text.ends_with('\n')) {
    text.pop_back();
  }
  return text;
}

}  // namespace cli
