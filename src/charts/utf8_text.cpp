/*
 * Walks text one UTF-8 sequence at a time. Utf8SequenceLength judges the bytes at one position;
 * both rewriting functions use it to step through the text, and replace or write out a single byte
 * where it returns 0.
 */
#include "charts/utf8_text.h"

namespace hopwise::charts {

// i must be below text.size(): the lead byte is read before any bounds check.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  // Bounds of the second byte, the only one whose range depends on the lead. They shut out
  // overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no UTF-16 surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

std::string WithValidUtf8(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += replacement;
      // Step one byte only, so that a valid character after bad bytes survives: E2 82 41 gives two
      // replacements, then "A".
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string WithVisibleControls(std::string_view text, bool keepLineFeeds) {
  constexpr char kHexDigits[] = "0123456789abcdef";
  const auto escaped = [&](std::string_view prefix, unsigned char value) {
    return std::string(prefix) + kHexDigits[value >> 4] + kHexDigits[value & 0xF];
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    if (length == 0 || (length == 1 && (byte < 0x20 || byte == 0x7F) && !(keepLineFeeds && byte == '\n'))) {
      out += escaped("\\x", byte);
      ++i;
    } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      out += escaped("\\u00", static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace hopwise::charts
