// Byte layouts of the trailer and the records, shared by the reader and the writer.
#pragma once

#include <array>

#include "package/ShowPackage.h"

namespace show {

using HeaderBytes = std::array<unsigned char, kPackageHeaderSize>;
using SlideBytes = std::array<unsigned char, kSlideRecordSize>;
using MaskBytes = std::array<unsigned char, kMaskRecordSize>;
using MelodyBytes = std::array<unsigned char, kMelodyRecordSize>;

PackageHeader DecodeHeader(const unsigned char* p);
HeaderBytes EncodeHeader(const PackageHeader& h);
SlideRecord DecodeSlide(const unsigned char* p);
SlideBytes EncodeSlide(const SlideRecord& r);
MaskRecord DecodeMask(const unsigned char* p);
MaskBytes EncodeMask(const MaskRecord& r);
MelodyRecord DecodeMelody(const unsigned char* p);
MelodyBytes EncodeMelody(const MelodyRecord& r);

}  // namespace show
