// Runs the built showtool as the user does, with its exit status and all it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace show::test {

struct ToolRun {
  int status;
  std::string out;
};

inline ToolRun showtool(const std::string& args) {
  const char* tool = std::getenv("SHOWTOOL");
  const std::string cmd = std::string(tool ? tool : SHOW_BUILD_DIR "/tools/showtool") + " " + args + " 2>&1";
  ToolRun r{-1, {}};
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return r;
}

// A path quoted for the shell.
inline std::string Q(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

}  // namespace show::test
