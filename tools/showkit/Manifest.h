// A show manifest (JSON, see README "showtool pack") turned into a package writer. Items,
// masks and melodies are named by their files, read only when the show is written; the
// small parts (background, preview, banner, lead) are read at once.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "package/PackageWriter.h"

namespace showtool {

struct Manifest {
  show::PackageWriter writer;
  std::vector<std::string> warnings;  // texts changed to fit Latin-1, said to the user
};

// File names are relative to `base`. Throws std::runtime_error with the reason for a
// manifest that is not well formed (unknown keys included).
Manifest readManifest(const nlohmann::json& manifest, const std::filesystem::path& base);
Manifest readManifestFile(const std::filesystem::path& path);
// The JSON `text` of a manifest called `name` in messages (the fuzzer's way in).
Manifest readManifestText(const std::string& text, const std::string& name,
                          const std::filesystem::path& base);

// The header a manifest starts from before its "header" object is applied.
show::PackageHeader defaultHeader();

// `text` (UTF-8) as the package's 8-bit Latin-1; characters beyond U+00FF (and bytes
// that are not UTF-8) become '?'. `lossy` tells whether anything was replaced.
std::string toLatin1Lossy(const std::string& text, bool& lossy);

}  // namespace showtool
