// `showtool pack --caption date`: a picture without a caption of its own gets the day it
// was taken, from the EXIF data the camera wrote into the file (JPEG, PNG, WebP, TIFF).
#pragma once

#include <string>
#include <vector>

#include "package/PackageWriter.h"

namespace showtool {

// Gives every item of `writer` that is a picture file with no caption text its date taken
// ("2024-07-14"), drawn in the caption style the item already has, with a shadow so it
// reads on any picture. Returns the names of the pictures that had no date to give.
std::vector<std::string> addDateCaptions(show::PackageWriter& writer);

}  // namespace showtool
