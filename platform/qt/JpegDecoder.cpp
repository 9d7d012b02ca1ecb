// libjpeg reports errors through a callback that must not return; it leaves here by longjmp
// back to the one function that calls the library (runDecode). Everything that function
// uses lives in a JpegJob of its caller, so no object with a destructor is skipped and no
// local of its own is left indeterminate by the jump.
#include "platform/qt/JpegDecoder.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "base/PictureBudget.h"

namespace show {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

struct JpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  // A scan broke off where a marker, or the end of the file, came instead of its data. The
  // library fills the rest with grey and only warns; here it is an error.
  bool brokenScan = false;
};

struct JpegSource {
  jpeg_source_mgr pub;
  QIODevice* device;
  std::vector<JOCTET> buffer;
  bool endReached = false;  // the file ended; a made-up end marker was handed on instead
};

struct JpegJob {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  JpegSource source;
  qint64 fileBytes = 0;
  int factor = 1;
  Bitmap32* out = nullptr;
  Status budget = success();
  bool notHandled = false;
  QByteArray icc;
};

[[noreturn]] void onError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are not printed; the ones that mean the data stopped short are remembered.
void onMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  const int code = cinfo->err->msg_code;
  if ((code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF) && !errors->brokenScan) {
    errors->brokenScan = true;
    (*cinfo->err->format_message)(cinfo, errors->message);
  }
  cinfo->err->num_warnings++;
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  const qint64 got =
      src->device->read(reinterpret_cast<char*>(src->buffer.data()), qint64(src->buffer.size()));
  if (got <= 0) {
    // As the library advises: an end marker lets it finish. A scan still wanting data then
    // warns that it broke off; a file that only lacks its own end marker decodes whole.
    src->endReached = true;
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    src->pub.next_input_byte = src->buffer.data();
    src->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  src->pub.next_input_byte = src->buffer.data();
  src->pub.bytes_in_buffer = std::size_t(got);
  return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
  while (count > long(src->pub.bytes_in_buffer)) {
    count -= long(src->pub.bytes_in_buffer);
    fillInput(cinfo);
    if (src->endReached) return;
  }
  if (count > 0) {
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= std::size_t(count);
  }
}

void termSource(j_decompress_ptr) {}

// The embedded profile as Qt's reader collects it: the APP2 "ICC_PROFILE" chunks joined in
// the order they come.
QByteArray iccOf(j_decompress_ptr cinfo) {
  static constexpr char kIccTag[] = "ICC_PROFILE";     // with its terminating zero: 12 bytes
  constexpr unsigned kChunkHead = sizeof kIccTag + 2;  // tag, sequence number, chunk count
  QByteArray icc;
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 2 && m->data_length > kChunkHead &&
        std::memcmp(m->data, kIccTag, sizeof kIccTag) == 0)
      icc.append(reinterpret_cast<const char*>(m->data) + kChunkHead, qsizetype(m->data_length - kChunkHead));
  return icc;
}

// True when the picture was decoded; false when it is not one for this decoder. Errors
// leave by the jump.
bool runDecode(JpegJob& job) {
  j_decompress_ptr cinfo = &job.cinfo;
  if (setjmp(job.errors.jump)) return false;
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
    job.notHandled = true;
    return false;
  }
  job.budget =
      checkPictureBudget(PictureFormat::Jpeg, cinfo->image_width, cinfo->image_height, job.fileBytes);
  if (!job.budget.ok()) return false;
  job.icc = iccOf(cinfo);
  cinfo->out_color_space = JCS_EXT_BGRA;
  cinfo->scale_num = 1;
  cinfo->scale_denom = unsigned(job.factor);
  jpeg_start_decompress(cinfo);
  Bitmap32& out = *job.out;
  out.setSize(int(cinfo->output_width), int(cinfo->output_height));
  JSAMPROW rows[8];
  while (cinfo->output_scanline < cinfo->output_height) {
    const int first = int(cinfo->output_scanline);
    const int count = std::min<int>(8, int(cinfo->output_height) - first);
    for (int i = 0; i < count; ++i) rows[i] = reinterpret_cast<JSAMPROW>(out.scanLine(first + i));
    jpeg_read_scanlines(cinfo, rows, JDIMENSION(count));
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

JpegDecode decodeJpegInto(QIODevice& device, const std::string& name, qint64 fileBytes, int factor,
                          Bitmap32& out) {
  JpegDecode result;
  JpegJob job;
  job.fileBytes = fileBytes;
  job.factor = factor;
  job.out = &out;
  job.cinfo.err = jpeg_std_error(&job.errors.pub);
  job.errors.pub.error_exit = onError;
  job.errors.pub.emit_message = onMessage;
  job.errors.message[0] = '\0';
  jpeg_create_decompress(&job.cinfo);
  job.source.device = &device;
  job.source.buffer.resize(kReadChunk);
  job.source.pub.init_source = initSource;
  job.source.pub.fill_input_buffer = fillInput;
  job.source.pub.skip_input_data = skipInput;
  job.source.pub.resync_to_restart = jpeg_resync_to_restart;
  job.source.pub.term_source = termSource;
  job.source.pub.next_input_byte = nullptr;
  job.source.pub.bytes_in_buffer = 0;
  job.cinfo.src = &job.source.pub;

  bool decoded = false;
  try {
    decoded = runDecode(job);
  } catch (...) {
    jpeg_destroy_decompress(&job.cinfo);
    throw;
  }
  jpeg_destroy_decompress(&job.cinfo);

  if (job.notHandled) {
    result.outcome = JpegOutcome::NotHandled;
    return result;
  }
  if (!job.budget.ok()) {
    result.status = fail(name + ": " + job.budget.error());
  } else if (!decoded) {
    result.status = fail(name + ": cannot decode the picture (" + job.errors.message + ")");
  } else if (job.errors.brokenScan) {
    result.status = fail(name + ": JPEG data is truncated (" + job.errors.message + ")");
  } else {
    result.outcome = JpegOutcome::Decoded;
    result.icc = std::move(job.icc);
    return result;
  }
  out.setSize(0, 0);
  return result;
}

}  // namespace show
