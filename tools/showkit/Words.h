// Counts and lists in the tool's messages, as a reader says them.
#pragma once

#include <string>
#include <vector>

namespace showtool {

// "1 melody", "3 melodies": a count with the word that goes with it.
inline std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Up to `shown` names joined by ", ", then "and N more" for the rest.
inline std::string nameList(const std::vector<std::string>& names, size_t shown = 10) {
  std::string list;
  for (size_t i = 0; i < names.size() && i < shown; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > shown) list += " and " + std::to_string(names.size() - shown) + " more";
  return list;
}

}  // namespace showtool
