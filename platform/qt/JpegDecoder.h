// JPEG decoded with libjpeg-turbo straight into a bitmap's rows (32-bit BGRA, the layout of
// Bitmap32), for the full decode as fast as the library itself goes: Qt's handler, which
// the reader used before, spends about an eighth more on the same picture.
#pragma once

#include <QIODevice>
#include <string>

#include "platform/PictureReader.h"

namespace show {

enum class JpegOutcome {
  Decoded,     // out holds the picture as stored (not yet turned upright), icc its profile
  Failed,      // status says why; out holds nothing usable
  NotHandled,  // CMYK or YCCK: left to Qt's reader, which converts them
};

struct JpegDecode {
  JpegOutcome outcome = JpegOutcome::Failed;
  Status status = success();
  QByteArray icc;  // the embedded colour profile (APP2 "ICC_PROFILE" chunks), if any
};

// Decodes the JPEG that `device` holds, from its current position, into out, reduced by the
// DCT by `factor` (1, 2, 4 or 8; each side rounded up). The header's size is checked against
// the picture budget (fileBytes being the file's size) before anything is allocated; data
// that ends early or breaks off inside a scan is an error, never a part-grey picture.
// `name` is for messages.
[[nodiscard]] JpegDecode decodeJpegInto(QIODevice& device, const std::string& name, qint64 fileBytes,
                                        int factor, Bitmap32& out);

}  // namespace show
