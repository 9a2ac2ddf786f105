#pragma once

namespace korval {

// Organisation and application names: they fix the application-support folder.
void applyApplicationIdentity();

// Quits the event loop cleanly on SIGINT and SIGTERM.
void installQuitOnSignals();

}  // namespace korval
