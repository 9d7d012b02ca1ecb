// The manifest of `showtool pack`: JSON text naming the show's header fields, texts and
// files, turned into a PackageWriter. Separate from reading files so the parser can be
// driven from memory.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "package/PackageWriter.h"

namespace showtool {

// Returns the bytes of a file the manifest names; throws std::runtime_error when it cannot.
using ManifestFileReader = std::function<std::string(const std::filesystem::path&)>;

// Parses the manifest `text` (called `name` in messages); file names in it are taken
// relative to `base` and read with `readFile`. Throws std::runtime_error with the reason
// for anything it does not accept.
show::PackageWriter parseManifest(const std::string& text, const std::string& name,
                                  const std::filesystem::path& base, const ManifestFileReader& readFile);

}  // namespace showtool
