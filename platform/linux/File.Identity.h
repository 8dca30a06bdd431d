#pragma once

#include "platform/Platform.Files.h"

namespace Platform {

// The identity of the file Name in the folder open as Folder (a link itself, not followed), as
// the worker's files are told apart; false when there is none. Async-signal-safe: it only
// makes system calls (fstatat, name_to_handle_at, statx) and computes.
bool IdentityAt(int Folder, const char* Name, TFileIdentity& Identity);

}  // namespace Platform
