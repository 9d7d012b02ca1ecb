// Byte layouts of the trailer and the records, shared by the reader and the writer.
#pragma once

#include <array>

#include "package/ShowPackage.h"

namespace show {

using HeaderBytes = std::array<unsigned char, kPackageHeaderSize>;
using SlideBytes = std::array<unsigned char, kSlideRecordSize>;
using MaskBytes = std::array<unsigned char, kMaskRecordSize>;
using MelodyBytes = std::array<unsigned char, kMelodyRecordSize>;

PackageHeader decodeHeader(const unsigned char* p);
HeaderBytes encodeHeader(const PackageHeader& h);
SlideRecord decodeSlide(const unsigned char* p);
SlideBytes encodeSlide(const SlideRecord& r);
MaskRecord decodeMask(const unsigned char* p);
MaskBytes encodeMask(const MaskRecord& r);
MelodyRecord decodeMelody(const unsigned char* p);
MelodyBytes encodeMelody(const MelodyRecord& r);

}  // namespace show
