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

// ReadBlob into the file `dest`, created anew: an existing file or link of that name is
// removed first and the new file is created exclusively, so a link planted in its place
// is never followed. On failure the partial file is removed.
Status extractBlob(const std::filesystem::path& source, const std::filesystem::path& dest, bool compressed,
                   int64_t position, int64_t storedSize, int64_t fullSize);

inline Status extractBlob(const std::filesystem::path& source, const std::filesystem::path& dest,
                          const BlobRef& blob) {
  return extractBlob(source, dest, blob.Compressed, blob.Position, blob.StoredSize, blob.FullSize);
}

}  // namespace show
