// The package's texts are 8-bit; showtool speaks JSON (UTF-8). Each byte is taken as the
// Latin-1 character of the same number, both ways, so every byte value round-trips.
#pragma once

#include <optional>
#include <string>

namespace showtool {

inline std::string latin1ToUtf8(const std::string& in) {
  std::string out;
  for (unsigned char c : in) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Empty when `in` holds a character above U+00FF or is not valid UTF-8.
inline std::optional<std::string> utf8ToLatin1(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < in.size() &&
               (static_cast<unsigned char>(in[i + 1]) & 0xC0) == 0x80) {
      out += static_cast<char>((c & 0x03) << 6 | (static_cast<unsigned char>(in[i + 1]) & 0x3F));
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace showtool
