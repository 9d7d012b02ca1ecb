// Little-endian field access over a byte buffer, for the package's fixed-layout records.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace show::bytes {

inline uint32_t u32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline int32_t i32(const unsigned char* p) {
  return static_cast<int32_t>(u32(p));
}

inline void putU32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
inline void putI32(unsigned char* p, int32_t v) {
  putU32(p, static_cast<uint32_t>(v));
}

// A fixed field of `size` bytes holding text up to its first NUL.
inline std::string fixedText(const unsigned char* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}
inline void putFixedText(unsigned char* p, size_t size, const std::string& s) {
  std::memset(p, 0, size);
  std::memcpy(p, s.data(), s.size() < size ? s.size() : size);
}

// A short string: a length byte, then up to `capacity` characters.
inline std::string shortString(const unsigned char* p, size_t capacity) {
  size_t n = p[0];
  if (n > capacity) n = capacity;
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}
inline void putShortString(unsigned char* p, size_t capacity, const std::string& s) {
  const size_t n = s.size() < capacity ? s.size() : capacity;
  std::memset(p, 0, capacity + 1);
  p[0] = static_cast<unsigned char>(n);
  std::memcpy(p + 1, s.data(), n);
}

}  // namespace show::bytes
