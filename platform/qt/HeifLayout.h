// The sizes a HEIF file's derived pictures declare, read from the file's boxes before libheif
// sees it. A grid of tiles or an overlay is a picture with no coded data of its own: its
// output size is a field of its descriptor (the item's data, in 'idat' or anywhere in the
// file), and libheif 1.15 allocates the whole output at that size, three planes of up to 16
// bits, trusting it against nothing but a side limit. The header's size (ispe), which the
// budget was checked against, may say something else entirely.
//
// Only the boxes that lead there are read: the first top-level 'meta', its item list
// ('iinf'), its item locations ('iloc') and its item data ('idat'). Everything is
// bounds-checked against the file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/Result.h"

namespace show {

struct HeifDerivedSize {
  std::uint32_t item = 0;
  bool overlay = false;  // 'iovl'; otherwise a 'grid'
  std::int64_t width = 0, height = 0;
};

// Every grid and overlay item's declared output size, in the order of the item list, leaving
// out those libheif would refuse unread (no location, or data in another item); empty when
// the file has none (or no item list that libheif would read). Fails when such an
// item's descriptor cannot be read whole: its locations are malformed, lie outside the file
// or its 'idat', or hold too few bytes.
[[nodiscard]] Result<std::vector<HeifDerivedSize>> heifDerivedSizes(std::span<const std::uint8_t> file);

// success when every derived picture the file declares passes the picture budget (its size
// and the pixels the file's length can hold); otherwise why not.
[[nodiscard]] Status checkHeifDerivedPictures(std::span<const std::uint8_t> file);

}  // namespace show
