// Picture decoding from memory with the same readers, checks and budgets as readPicture
// (platform/PictureReader.h) applies to a file: the fuzzer and the tests decode without
// a file per picture.
#pragma once

#include <cstddef>

#include "platform/PictureReader.h"

namespace show {

// As readPictureInfo and readPicture for the `size` bytes at `data`; as for a file, the
// format is told from the bytes. The bytes must stay alive during the call.
[[nodiscard]] Result<PictureInfo> readPictureInfoData(const void* data, std::size_t size);
[[nodiscard]] Result<Bitmap32> readPictureData(const void* data, std::size_t size, PictureSize maxSize = {});

}  // namespace show
