// One running copy of the game per user: the lock start-up takes before it
// touches the log or the settings.
#pragma once

#include <string>

// Takes the per-user lock: in the user folder (Documents), or in the runtime
// folder when that cannot be written. True when another copy holds it; that
// copy has been asked to come to the front. Taking it again while this
// process holds it changes nothing.
bool AnotherInstanceRunning();
// The lock file held by this process (empty when none).
std::string InstanceLockPath();
// The lock of the user folder and the fallback of the runtime folder.
std::string UserFolderLockPath();
std::string RuntimeFolderLockPath();
// Lets the lock go (tests that start the program again in another HOME).
void ReleaseInstanceLock();
