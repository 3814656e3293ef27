// A runtime folder for a session that names none.
#pragma once

namespace tavik {

// Where XDG_RUNTIME_DIR is unset or empty (root in a console, over ssh or in
// a container: no login manager made one), names the folder Qt would fall
// back to, QDir::tempPath()/runtime-USER, and makes it with mode 0700 when it
// is missing.  Qt then takes it after its own checks (a folder of this user's
// own, mode 0700, no symbolic link) instead of warning on every start that
// the variable is not set.  It stays for later runs, as Qt's fallback does.
// Called before the application object is made.
void provideRuntimeFolder();

} // namespace tavik
