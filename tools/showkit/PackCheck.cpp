/*
 * Goes through the parts of a package writer before the show is written, and shrinks pictures
 * while it is. checkParts estimates the package's bytes, takes masks, items and melodies in turn,
 * and hands each verdict to one judge that either fails the pack or notes the part as left out.
 * The estimate, relabelFittedPictures and fittingLoader all size pictures with fittedSize, so they
 * have to be given the same box to agree. The loader keeps nothing from the check and reads each
 * source again when it is called.
 */
#include "tools/showkit/PackCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <system_error>
#include <type_traits>

#include "graphics/Draw.h"
#include "package/ShowPackage.h"
#include "platform/PictureWriter.h"

namespace showtool {

namespace fs = std::filesystem;
using show::PackageWriter;
using show::PictureSize;

namespace {

// Decoding at an eighth of the size still reads every byte of a JPEG, which is what the
// check needs, at a fraction of the time and memory.
constexpr PictureSize kCheckSize{64, 64};

// The size of a readable, non-empty file, or why it cannot be used.
show::Result<int64_t> readableSize(const fs::path& file) {
  // A lookup that fails reports its own reason, while a folder sets no error and gets the fixed
  // text.
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return show::fail(ec ? ec.message() : "not a file (or missing)");
  const auto size = fs::file_size(file, ec);
  if (ec) return show::fail(ec.message());
  if (size == 0) return show::fail("the file is empty");
  // Type and size can be known for a file that may not be opened, so only an attempt to open it
  // proves access.
  if (!std::ifstream(file, std::ios::binary)) return show::fail("cannot be read (no permission?)");
  return static_cast<int64_t>(size);
}

// How much of a picture's file is left once fitted: the share of pixels kept.
int64_t fittedBytes(const fs::path& file, int64_t bytes, PictureSize box) {
  if (box.width <= 0) return bytes;
  auto info = show::readPictureInfo(file.string());
  if (!info) return bytes;
  const PictureSize fitted = fittedSize(info->width, info->height, box);
  const double share = double(fitted.width) * fitted.height / (double(info->width) * info->height);
  // 4000x3000 fitted into 1920x1080 becomes 1440x1080, a share of 0.1296, so a file of 10,000,000
  // bytes counts as about 1,300,100. The 4096 on top cannot push the estimate past the file's own
  // size, because of std::min.
  return std::min(bytes, static_cast<int64_t>(std::ceil(double(bytes) * share)) + 4096);
}

// `bytes` counts only while `problem` is empty, and `advice` is set only for a picture that failed
// to decode.
struct PartCheck {
  std::string problem;  // empty when the part is good
  int64_t bytes = 0;
  std::string advice = {};  // how the system could read it, when it could
};

PartCheck checkPicture(const fs::path& file, PictureSize fit, const CheckOptions& options) {
  auto size = readableSize(file);
  if (!size) return {size.error()};
  auto picture = show::readPicture(file.string(), kCheckSize);
  if (!picture) return {picture.error(), 0, options.advice ? options.advice(file) : std::string()};
  return {{}, fittedBytes(file, size.value(), fit)};
}

PartCheck checkFile(const fs::path& file) {
  auto size = readableSize(file);
  if (!size) return {size.error()};
  return {{}, size.value()};
}

}  // namespace

PictureSize fittedSize(int width, int height, PictureSize box) {
  // Pictures are never enlarged, and a box with a side of 0 means no fitting.
  if (box.width <= 0 || box.height <= 0 || (width <= box.width && height <= box.height))
    return {width, height};
  const double scale = std::min(double(box.width) / width, double(box.height) / height);
  // A long thin picture can round to nothing: 10000x20 in a box of 100x100 scales by 0.01 to
  // 100x0.2, and the floor of 1 keeps its height.
  return {std::max(1, static_cast<int>(std::lround(width * scale))),
          std::max(1, static_cast<int>(std::lround(height * scale)))};
}

// Changes `writer` as it goes: a list is replaced by its kept parts only once all of it has been
// checked. A failure in the middle of a list leaves parts already moved out, so a writer that
// failed here is not to be packed.
show::Result<CheckResult> checkParts(PackageWriter& writer, const CheckOptions& options,
                                     const CheckProgress& progress) {
  CheckResult result;
  // Taken before anything is removed, so parts left out still count and `done` reaches `total`.
  const size_t total = writer.Items.size() + writer.Masks.size() + writer.Melodies.size();
  size_t done = 0;
  auto tick = [&] {
    ++done;
    if (progress) progress(done, total);
  };
  // A bad part fails the pack, or under skipBad is left out with a warning.
  auto judge = [&](const fs::path& file, const PartCheck& check) -> show::Status {
    if (check.problem.empty()) return show::success();
    // The picture reader names the file itself.
    const std::string why =
        check.problem.rfind(file.string(), 0) == 0 ? check.problem : file.string() + ": " + check.problem;
    if (!options.skipBad)
      return show::fail((check.advice.empty() ? why : why + ". " + check.advice) +
                        "\n(--skip-bad leaves out what cannot be shown and packs the rest)");
    if (check.advice.empty()) {
      result.warnings.push_back("left out " + why);
      return show::success();
    }
    // Said once for all the pictures one piece of advice brings in.
    auto group = std::find_if(result.unreadable.begin(), result.unreadable.end(),
                              [&](const UnreadablePictures& u) { return u.advice == check.advice; });
    // insert returns the new group's place; the old iterator would not survive the vector growing.
    if (group == result.unreadable.end()) group = result.unreadable.insert(group, {check.advice, {}});
    group->files.push_back(file);
    return show::success();
  };
  // Every record is counted here; keepGood takes one off again for each part left out.
  const int64_t records = int64_t(writer.Items.size()) * show::kSlideRecordSize +
                          int64_t(writer.Masks.size()) * show::kMaskRecordSize +
                          int64_t(writer.Melodies.size()) * show::kMelodyRecordSize;
  result.estimatedBytes =
      int64_t(writer.Lead.size() + writer.Preview.size() + writer.Banner.size() + writer.Background.size()) +
      records + 16 * 2 + show::kTrailerSize;
  for (const std::string& t : writer.Texts) result.estimatedBytes += int64_t(t.size());

  // The files as they are: with nothing shrunk, their sum says at once whether the show fits.
  if (options.fit.width <= 0) {
    // estimatedBytes holds no part's contents yet, so files and embedded Data can be added below
    // without counting twice.
    int64_t raw = options.leadBytes + result.estimatedBytes;
    auto add = [&](const fs::path& f) {
      std::error_code ec;
      if (f.empty()) return;
      // A file whose size cannot be had is passed over, since the part's own check below names it
      // with the reason.
      const auto size = fs::file_size(f, ec);
      if (!ec) raw += static_cast<int64_t>(size);
    };
    for (const auto& p : writer.Items) add(p.source), raw += int64_t(p.Data.size());
    for (const auto& p : writer.Masks) add(p.source), raw += int64_t(p.Data.size());
    for (const auto& p : writer.Melodies) add(p.source), raw += int64_t(p.Data.size());
    if (raw > options.limit) return show::fail(tooLargeMessage(raw, options.limit, false));
  }

  // Checks each part of `parts`, keeps the good ones; newIndex[i] is where part i went (-1:
  // left out). Fails on the first bad part unless skipBad.
  auto keepGood = [&](auto& parts, int recordSize, auto check) -> show::Result<std::vector<int>> {
    std::vector<int> newIndex(parts.size(), -1);
    std::remove_reference_t<decltype(parts)> kept;
    for (size_t i = 0; i < parts.size(); ++i) {
      auto& part = parts[i];
      PartCheck c;
      // A part without a source file carries its contents in Data and is kept unchecked.
      if (!part.source.empty()) {
        c = check(part);
        if (show::Status s = judge(part.source, c); !s) return show::Failure{s.error()};
      }
      tick();
      // Under skipBad, judge returns success for a bad part as well, so the problem itself decides
      // whether it is kept.
      if (!c.problem.empty()) {
        result.estimatedBytes -= recordSize;
        continue;
      }
      result.estimatedBytes += c.bytes + int64_t(part.Data.size());
      newIndex[i] = static_cast<int>(kept.size());
      kept.push_back(std::move(part));
    }
    parts = std::move(kept);
    return newIndex;
  };

  // Masks first: leaving one out renumbers the items' MaskIndex.
  auto masks = keepGood(writer.Masks, show::kMaskRecordSize, [&](const PackageWriter::Mask& m) {
    PartCheck c = checkPicture(m.source, {}, options);
    // Looked at only after the picture has decoded, so a decoding failure keeps its own message
    // and advice.
    if (c.problem.empty() && m.Format > 2) c.problem = "a mask's Format is 0 (BMP), 1 (PNG) or 2 (GIF)";
    return c;
  });
  if (!masks) return show::Failure{masks.error()};
  for (PackageWriter::Item& item : writer.Items) {
    // With masks 0, 1, 2 and mask 1 left out the map is {0, -1, 1}: an item using 2 now uses 1,
    // and one using 1 gets -1. Indexes out of range stay as they are.
    int32_t& index = item.Record.MaskIndex;
    if (index >= 0 && size_t(index) < masks->size()) index = masks.value()[size_t(index)];
  }

  auto items = keepGood(writer.Items, show::kSlideRecordSize, [&](const PackageWriter::Item& item) {
    const std::string& ext = item.Record.Ext;
    if (show::isPictureExtension(ext)) return checkPicture(item.source, options.fit, options);
    if (show::isVideoExtension(ext)) return checkFile(item.source);
    return PartCheck{
        "\"" + ext +
        "\" is neither a picture (.jpg .jpeg .png .gif .bmp .tif .tiff .ico .heic .avif .webp .jxl) "
        "nor a clip (.avi .mpg .mpeg .mp4 .m4v .mov .webm .mkv) that the player shows"};
  });
  if (!items) return show::Failure{items.error()};
  // Melodies are opened and measured, not decoded.
  auto melodies = keepGood(writer.Melodies, show::kMelodyRecordSize,
                           [](const PackageWriter::Melody& m) { return checkFile(m.source); });
  if (!melodies) return show::Failure{melodies.error()};

  if (writer.Items.empty()) {
    std::string why = options.skipBad && total ? "no item is left that the player can show"
                                               : "the show has no items (pictures or clips)";
    // A failure carries no CheckResult, so the notes on unreadable pictures go into its message.
    for (const UnreadablePictures& u : result.unreadable) why += "; " + unreadableNote(u);
    return show::fail(why);
  }
  // With fitting this is the first test of the limit, since the shrunk sizes are known only now.
  if (options.leadBytes + result.estimatedBytes > options.limit)
    return show::fail(
        tooLargeMessage(options.leadBytes + result.estimatedBytes, options.limit, options.fit.width > 0));
  return result;
}

// Names at most five files: with seven, the count says 7, and five names and "..." come before the
// advice.
std::string unreadableNote(const UnreadablePictures& pictures) {
  std::string note = "left out ";
  note += std::to_string(pictures.files.size());
  note += " picture(s) that cannot be read here:";
  for (size_t i = 0; i < pictures.files.size() && i < 5; ++i) {
    note += ' ';
    note += pictures.files[i].filename().string();
  }
  note += pictures.files.size() > 5 ? " ... " : ". ";
  return note + pictures.advice;
}

// Below 10 one decimal is kept: 1536 gives "1.5 KiB", 40960 gives "40 KiB". GiB is the last unit,
// so beyond it only the number grows.
std::string readableBytes(int64_t bytes) {
  char text[32];
  const char* units[] = {"bytes", "KiB", "MiB", "GiB"};
  double v = double(bytes);
  int u = 0;
  while (v >= 1024 && u < 3) v /= 1024, ++u;
  if (u == 0)
    std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
  else
    std::snprintf(text, sizeof text, v < 10 ? "%.1f %s" : "%.0f %s", v, units[u]);
  return text;
}

std::string tooLargeMessage(int64_t bytes, int64_t limit, bool fitting) {
  // `limit` is the largest size that passes, so the first refused one is shown: a limit of 1023
  // reads "1.0 KiB", not "1023 bytes".
  std::string m = "the show would take " + readableBytes(bytes) + " (" + std::to_string(bytes) +
                  " bytes), more than a show can hold (" + readableBytes(limit + 1) + "). ";
  m += fitting
           ? "Choose a smaller --fit screen, or split the folder into several shows."
           : "Shrink the pictures as they are packed with --fit WxH (the screen size, e.g. --fit 1920x1080), "
             "or split the folder into several shows.";
  return m;
}

namespace {

// The size `source` is shrunk to by fittingLoader, or nothing when it fits `box` already (or
// is no picture whose header can be read).
std::optional<PictureSize> shrunkSize(const fs::path& source, PictureSize box) {
  // Goes by the file's own extension, because the loader is given only a path and the item's
  // record may already be relabelled.
  if (!show::isPictureExtension(source.extension().string())) return std::nullopt;
  auto info = show::readPictureInfo(source.string());
  if (!info) return std::nullopt;
  const PictureSize fitted = fittedSize(info->width, info->height, box);
  if (fitted.width == info->width && fitted.height == info->height) return std::nullopt;
  return fitted;
}

}  // namespace

std::string fittedExtension(const std::string& ext) {
  return show::writesPictureExtension(ext) ? ext : ".jpg";
}

// Asks shrunkSize just as the loader does, so with the same box only pictures that will be
// re-encoded are changed. A clip keeps its extension, since shrunkSize gives nothing for it.
std::vector<std::string> relabelFittedPictures(PackageWriter& writer, PictureSize box) {
  std::vector<std::string> names;
  for (PackageWriter::Item& item : writer.Items) {
    if (item.source.empty()) continue;
    const std::string ext = item.source.extension().string();
    if (fittedExtension(ext) == ext || !shrunkSize(item.source, box)) continue;
    item.Record.Ext = ".jpg";
    names.push_back(item.source.filename().string());
  }
  return names;
}

// The box and the path are copied into the loader, so it may outlive this call. The temporary's
// name depends on the extension alone, so loads that share `scratch` must not overlap.
PackageWriter::SourceLoader fittingLoader(PictureSize box, fs::path scratch) {
  return [box, scratch](const fs::path& source) -> show::Result<std::string> {
    const std::string ext = source.extension().string();
    if (!show::isPictureExtension(ext)) return show::readWholeFile(source);
    // shrunkSize gives nothing both for a picture that fits and for a header that cannot be read,
    // so the header is tested first to report the second case.
    if (auto info = show::readPictureInfo(source.string()); !info)
      return show::fail(source.string() + ": " + info.error());
    const std::optional<PictureSize> fitted = shrunkSize(source, box);
    if (!fitted) return show::readWholeFile(source);
    auto picture = show::readPicture(source.string(), box);
    if (!picture) return show::fail(source.string() + ": " + picture.error());
    // The reader may return a size other than the fitted one, so the draw scales from whatever
    // came back to the exact size.
    show::Bitmap32 small(fitted->width, fitted->height);
    show::drawBilinear(small, show::Rect::fromSize(0, 0, fitted->width, fitted->height), picture.value(),
                       show::Rect::fromSize(0, 0, picture->width(), picture->height()));
    // The extension is all that tells writePicture which format to write.
    const fs::path temp = scratch / ("fit" + fittedExtension(ext));
    if (show::Status s = show::writePicture(small, temp.string(), 90); !s)
      return show::fail(source.string() + ": cannot re-encode: " + s.error());
    // Read before the file is removed; a failed removal is ignored, and the bytes or the read
    // error are returned either way.
    auto bytes = show::readWholeFile(temp);
    std::error_code ec;
    fs::remove(temp, ec);
    return bytes;
  };
}

}  // namespace showtool
