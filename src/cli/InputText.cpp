#include "InputText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "CliArguments.h"
#include "Utf8Text.h"

namespace cli {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian, const std::string& name) {
  if (bytes.size() % 2 != 0) {
    throw UsageError(name + " is UTF-16 text cut short: an odd number of bytes");
  }
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    char32_t c = unit(at);
    if (c >= 0xD800 && c <= 0xDBFF && at + 2 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      throw UsageError(name + " is UTF-16 text with a broken character at byte " +
                       std::to_string(at + 3));  // counted with its byte order mark
    }
    sms::AppendUtf8(text, c);
  }
  return text;
}

std::string AsUtf8(std::string bytes, const std::string& name) {
  if (bytes.starts_with(kUtf8Mark)) bytes.erase(0, kUtf8Mark.size());
  if (bytes.starts_with(kUtf16LittleEndianMark) || bytes.starts_with(kUtf16BigEndianMark)) {
    return Utf16ToUtf8(std::string_view(bytes).substr(2), bytes.starts_with(kUtf16BigEndianMark), name);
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
