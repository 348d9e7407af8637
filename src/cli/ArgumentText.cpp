#include "ArgumentText.h"

#include <cstdio>

#include "CliArguments.h"
#include "Utf8Text.h"

namespace cli {

namespace {

bool XmlCanCarry(char32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
  return c != 0xFFFE && c != 0xFFFF;
}

std::string Hex(unsigned value, const char* format) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

void CheckSendableText(std::string_view text, const std::string& what, bool secret) {
  std::size_t character = 0;
  for (std::size_t at = 0; at < text.size();) {
    const sms::Utf8Sequence sequence = sms::DecodeUtf8At(text, at);
    ++character;
    if (!sequence.wellFormed) {
      const auto byte = static_cast<unsigned char>(text[at]);
      throw UsageError(what + " is not UTF-8: byte " + std::to_string(at + 1) +
                       (secret ? "" : " (" + Hex(byte, "0x%02X") + ")") +
                       " is not part of a character; nothing was sent");
    }
    if (!XmlCanCarry(sequence.codePoint)) {
      throw UsageError(what + ": character " + std::to_string(character) + " is " +
                       (secret ? "" : Hex(sequence.codePoint, "U+%04X") + ", ") +
                       "a character the service's requests cannot carry (of the control "
                       "characters only tab, line feed and carriage return can be sent); nothing "
                       "was sent");
    }
    at += sequence.length;
  }
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (std::size_t at = 0; at < text.size();) {
    const sms::Utf8Sequence sequence = sms::DecodeUtf8At(text, at);
    const char32_t c = sequence.codePoint;
    if (!sequence.wellFormed) {
      escaped += Hex(static_cast<unsigned char>(text[at]), "\\x%02X");
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == 0x1B) {
      escaped += "\\e";
    } else if (c < 0x20 || c == 0x7F) {
      escaped += Hex(c, "\\x%02X");
    } else if (c >= 0x80 && c <= 0x9F) {
      escaped += Hex(c, "\\u%04X");
    } else {
      escaped.append(text.substr(at, sequence.length));
    }
    at += sequence.length;
  }
  return escaped;
}

std::string EchoedToken(std::string_view text) {
  constexpr std::size_t kMostCharacters = 64;
  return sms::ClippedUtf8(Escaped(text), kMostCharacters);
}

}  // namespace cli
