// A run leaves nothing behind that the user did not ask to keep. Without a session that
// gives the user a runtime folder (XDG_RUNTIME_DIR) and a message bus, the toolkit and
// the sound client would make their own that outlive the run: Qt a /tmp/runtime-USER
// folder, the sound client a /tmp/pulse-* folder with a link to it in ~/.config/pulse,
// and the bus library a dbus-launch and dbus-daemon pair per display (with a note of it
// in ~/.dbus). So before the toolkit starts, the run gets a runtime folder inside its own
// temporary folder, which goes with it, and a bus address that starts nothing.
#pragma once

#include <QProcessEnvironment>
#include <filesystem>

namespace show {

// Call once, before the Qt application object is made, with the run's temporary folder.
// Changes only what the session left unset:
// - XDG_RUNTIME_DIR: `tempFolder`/runtime (owner-only). A sound server started without a
//   runtime folder keeps its socket behind the link in ~/.config/pulse; when one is there,
//   the sound client is pointed at it (PULSE_RUNTIME_PATH), so the melodies still play.
// - DBUS_SESSION_BUS_ADDRESS: "disabled:" when there is no bus socket in the session's
//   runtime folder, so nothing is started to answer the toolkit's questions.
void keepRunPrivate(const std::filesystem::path& tempFolder);

// The environment as the session gave it, for the programs the player starts (the
// desktop's settings tool, the address opener): they may outlive the run and its folder,
// and they start their own bus when they need one.
QProcessEnvironment sessionEnvironment();

}  // namespace show
