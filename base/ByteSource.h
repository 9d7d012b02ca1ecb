// Random access to the bytes of a show: the show file on disk for the player, a buffer in
// memory for the fuzzer and the tests. The package reader and the blob streamer read only
// through this, so both ways share every check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace show {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Total length in bytes; negative when it cannot be told.
  [[nodiscard]] virtual std::int64_t size() = 0;
  // Reads exactly `count` bytes at `position` into `out`; false when they are not all there
  // or the medium fails.
  [[nodiscard]] virtual bool read(std::int64_t position, void* out, std::size_t count) = 0;
};

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const void* data, std::size_t size)
      : data_(static_cast<const unsigned char*>(data)), size_(size) {}

  std::int64_t size() override { return static_cast<std::int64_t>(size_); }
  bool read(std::int64_t position, void* out, std::size_t count) override {
    if (position < 0 || static_cast<std::uint64_t>(position) > size_ ||
        count > size_ - static_cast<std::size_t>(position))
      return false;
    if (count > 0) std::memcpy(out, data_ + position, count);
    return true;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
};

class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const std::filesystem::path& path) : in_(path, std::ios::binary) {}

  [[nodiscard]] bool isOpen() const { return static_cast<bool>(in_); }
  std::int64_t size() override {
    in_.clear();
    in_.seekg(0, std::ios::end);
    return static_cast<std::int64_t>(in_.tellg());
  }
  bool read(std::int64_t position, void* out, std::size_t count) override {
    in_.clear();
    in_.seekg(position);
    if (!in_) return false;
    return count == 0 ||
           static_cast<bool>(in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count)));
  }

 private:
  std::ifstream in_;
};

}  // namespace show
