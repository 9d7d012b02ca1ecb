#include "shells/linux/RunEnvironment.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace show {

namespace fs = std::filesystem;

namespace {

// The names this run set itself; the session had none of them.
std::vector<const char*>& addedNames() {
  static std::vector<const char*> names;
  return names;
}

std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void add(const char* name, const std::string& value) {
  if (::setenv(name, value.c_str(), 1) == 0) addedNames().push_back(name);
}

bool isSocket(const fs::path& p) {
  std::error_code ec;
  return fs::is_socket(p, ec);
}

std::string machineId() {
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (in >> id && !id.empty()) return id;
  }
  return {};
}

// The folder of a sound server started without a runtime folder: the target of the link
// <its home>/<machine id>-runtime, when the server's socket is there. Empty otherwise.
fs::path runningSoundServerFolder() {
  const std::string id = machineId();
  if (id.empty()) return {};
  std::vector<fs::path> homes;  // the server's: the old ~/.pulse first, as it looks
  const fs::path home = variable("HOME"), config = variable("XDG_CONFIG_HOME");
  if (home.is_absolute()) homes.push_back(home / ".pulse");
  if (config.is_absolute())
    homes.push_back(config / "pulse");
  else if (home.is_absolute())
    homes.push_back(home / ".config" / "pulse");
  for (const fs::path& pulseHome : homes) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(pulseHome / (id + "-runtime"), ec);
    if (!ec && target.is_absolute() && isSocket(target / "native")) return target;
  }
  return {};
}

}  // namespace

void keepRunPrivate(const fs::path& tempFolder) {
  const std::string runtime = variable("XDG_RUNTIME_DIR");
  const bool sessionRuntime = !runtime.empty() && fs::path(runtime).is_absolute();
  if (variable("DBUS_SESSION_BUS_ADDRESS").empty() &&
      !(sessionRuntime && isSocket(fs::path(runtime) / "bus")))
    add("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  if (sessionRuntime) return;
  if (variable("PULSE_RUNTIME_PATH").empty() && variable("PULSE_SERVER").empty())
    if (const fs::path server = runningSoundServerFolder(); !server.empty())
      add("PULSE_RUNTIME_PATH", server.string());
  const fs::path own = tempFolder / "runtime";
  if (::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) add("XDG_RUNTIME_DIR", own.string());
}

QProcessEnvironment sessionEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : addedNames()) env.remove(QString::fromLatin1(name));
  return env;
}

}  // namespace show
