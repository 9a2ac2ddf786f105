#pragma once
#include <QString>

namespace korval {

// Organisation and application names: they fix the application-support folder.
void applyApplicationIdentity();

// The version of this build, the project's own (CMakeLists.txt); "version.txt" beside
// the executable says the same.
QString applicationVersion();

// The maker's support contacts shown on the login screen; whoever deploys the system
// sets them here.
QString supportEmail();
QString supportPhone();

// Quits the event loop cleanly on SIGINT and SIGTERM.
void installQuitOnSignals();

}  // namespace korval
