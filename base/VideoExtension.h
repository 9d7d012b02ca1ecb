// Which item files are video clips, by their extension: the player hands those to the
// media device instead of the picture decoders. Besides the classic AVI and MPEG files the
// containers phones and cameras write (MP4, M4V, QuickTime, WebM, Matroska) are clips too;
// whether one plays is up to the system's codecs, and one that does not is passed over.
#pragma once

#include <array>
#include <cctype>
#include <string_view>

namespace show {

inline constexpr std::array<std::string_view, 8> kVideoExtensions = {".AVI", ".MPEG", ".MPG",  ".MP4",
                                                                     ".M4V", ".MOV",  ".WEBM", ".MKV"};

// True for one of kVideoExtensions (with its dot) in any case.
[[nodiscard]] inline bool isVideoExtension(std::string_view ext) {
  for (std::string_view known : kVideoExtensions) {
    if (known.size() != ext.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < ext.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(ext[i])) == known[i];
    if (same) return true;
  }
  return false;
}

}  // namespace show
