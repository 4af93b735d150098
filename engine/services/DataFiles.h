#pragma once
// Files the game keeps in its data folder (the stored settings, the rooms' saved state) are all
// written through writeAtomically(): a temporary file beside the target, flushed to the disk,
// renamed over the old one, and the folder flushed, so a crash or a killed game leaves either the
// old file or the new one, never half of one.
//
// One hook runs after every such write (a platform whose data folder is a mounted store, such as
// browser storage, syncs it there). It always runs on the main thread: a write made on another
// thread is reported by the owner of that thread later (notifyWritten()).
#include <filesystem>
#include <functional>
#include <string>

namespace eng::datafiles {

// Writes `text` to `path` (its folder is created). False with `error` set on failure; nothing of the
// old file is lost then. `notify`: run the after-write hook (main thread only; a writer thread
// passes false and calls notifyWritten() from the main thread once it is done).
bool writeAtomically(const std::filesystem::path& path, const std::string& text, std::string& error, bool notify = true);

using AfterWrite = std::function<void(const std::filesystem::path&)>;
void setAfterWriteHook(AfterWrite hook);
void notifyWritten(const std::filesystem::path& path);
// Removes a kept file the same way it would be replaced (the hook runs too). True when it is gone.
bool remove(const std::filesystem::path& path);

// Moves a damaged file aside as FILE.corrupt (replacing an older one); says where it went, for the
// one log line that reports it.
std::string moveAside(const std::filesystem::path& path);

}  // namespace eng::datafiles
