// Helpers shared by the package tests: a scratch folder per test and whole-file I/O.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "package/PackageWriter.h"
#include "platform/TempFolder.h"

namespace show::test {

namespace fs = std::filesystem;

inline std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder inside the process's private temporary folder.
inline fs::path scratchDir() {
  static std::atomic<int> counter{0};
  auto root = getTempFolder();
  EXPECT_TRUE(root.ok()) << root.error();
  const fs::path dir = root.value() / std::string("t").append(std::to_string(counter++));
  fs::create_directories(dir);
  return dir;
}

// Bytes standing in for the player program in front of the package.
inline std::string fakePlayer() {
  return std::string(
             "\x7f"
             "ELF fake player\n",
             17) +
         std::string(300, 'p');
}

inline std::string pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

// A small show with one of everything, some compressed and some plain.
inline PackageWriter sampleWriter() {
  PackageWriter w;
  w.Header.Seconds = 7;
  w.Header.PlayOneRandom = true;
  w.Texts[0] = "Sample";
  w.Texts[15] = std::string("\x01\x02\x74", 3);
  PackageWriter::Item a;
  a.Record.Ext = ".jpg";
  a.Data = std::string(3000, 'a') + pattern(500, 1);
  PackageWriter::Item b;
  b.Record.Ext = ".png";
  b.Data = pattern(2000, 2);
  b.Compress = false;
  w.Items = {a, b};
  w.Masks = {{1, pattern(300, 3) + std::string(300, 'm'), true}};
  w.Melodies = {{".mp3", pattern(700, 4), false}, {".wav", std::string(900, 'w'), true}};
  w.Background = std::string(800, 'g') + pattern(100, 5);
  w.BackgroundExt = ".bmp";
  w.Preview = std::string("BM").append(pattern(400, 6));
  return w;
}

inline std::string buildShow(const PackageWriter& w) {
  auto pkg = w.build();
  EXPECT_TRUE(pkg.ok()) << pkg.error();
  return fakePlayer() + (pkg.ok() ? pkg.value() : std::string());
}

}  // namespace show::test
