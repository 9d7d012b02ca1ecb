// Copying one stored blob out of the show file: plain blobs are copied in 512 KiB chunks,
// compressed ones (zlib streams) are inflated as a stream, so neither is ever held whole
// in memory. Positions and sizes come from the package and are checked against the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "base/Result.h"
#include "package/ShowPackage.h"

namespace show {

inline constexpr size_t kCopyChunkSize = 524288;

// What a blob is for, which bounds what it may become on the way out.
enum class BlobKind {
  Any,      // copied as stored (showtool extract): only the package's own limit
  picture,  // items, masks, the background, the preview: must start as a picture does
  Sound,    // melodies: at most kMaxSoundBytes
  Clip,     // video items: at most kMaxInflatedSize
};

// A melody is a song, not an album: ten minutes of CD-quality WAV is 101 MiB, and the
// melodies shows carry are compressed (MP3, MIDI, WMA). Declared or inflated larger, a
// melody is passed over rather than filling the temporary folder.
inline constexpr int64_t kMaxSoundBytes = int64_t{64} << 20;

// The most bytes a blob of `kind` may hold.
[[nodiscard]] int64_t MaxBlobBytes(BlobKind kind);

// True when `head` (a file's first bytes; 16 or more unless the file is shorter) starts
// with the signature of a picture format the player reads or could be given: JPEG, PNG,
// GIF, BMP, ICO/CUR, TIFF, WebP, HEIF/AVIF (ISO ftyp box), JPEG XL.
[[nodiscard]] bool looksLikePicture(const char* head, size_t size);

// Receives the blob's bytes in order, one piece at a time.
using BlobSink = std::function<Status(const char* data, size_t size)>;

// Streams the blob at `position` of `source` into `sink`. Compressed: `storedSize` bytes
// of zlib stream inflate to at most `fullSize` bytes; output stops there even if the
// stream goes on, and a stream that ends early delivers what it has. Plain: `fullSize`
// bytes are copied and `storedSize` is not used. Fails, before delivering anything, when
// the blob does not lie inside the file or a size is negative or above the cap; fails on
// a corrupt stream or a read error.
Status readBlob(const std::filesystem::path& source, bool compressed, int64_t position, int64_t storedSize,
                int64_t fullSize, const BlobSink& sink);
// The same from any byte source (a show held in memory).
Status readBlob(ByteSource& source, bool compressed, int64_t position, int64_t storedSize, int64_t fullSize,
                const BlobSink& sink);

// ReadBlob into the file `dest`, created anew: an existing file or link of that name is
// removed first and the new file is created exclusively, so a link planted in its place
// is never followed. On failure the partial file is removed.
//
// The blob is checked for its kind as it streams, so a hostile one costs next to nothing:
// a declared size above MaxBlobBytes(kind) fails before anything is read; a picture whose
// first bytes are no picture's, and a sound or clip whose first 4 KiB are all zero bytes
// (no container starts so; a lying package's padding does), fail before a byte is written.
Status extractBlob(const std::filesystem::path& source, const std::filesystem::path& dest, bool compressed,
                   int64_t position, int64_t storedSize, int64_t fullSize, BlobKind kind = BlobKind::Any);

inline Status extractBlob(const std::filesystem::path& source, const std::filesystem::path& dest,
                          const BlobRef& blob, BlobKind kind = BlobKind::Any) {
  return extractBlob(source, dest, blob.Compressed, blob.Position, blob.StoredSize, blob.FullSize, kind);
}

}  // namespace show
