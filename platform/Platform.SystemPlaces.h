#pragma once

#include <string>
#include <vector>

namespace Platform {

// Folders that the running system needs room on: "/", "/usr", "/var" and the user's home
// ($HOME and the home of the user's passwd entry); on Windows the Windows folder and the
// user's profile. Whatever cannot be found is left out.
std::vector<std::string> SystemFolders();

// What tells filesystems apart: the device (st_dev) of the filesystem that holds Path, symbolic
// links followed, as "major:minor"; on Windows the serial number of the volume that holds it.
// Empty when Path cannot be reached.
std::string FilesystemOf(const std::string& Path);

// The kind of the filesystem that holds Path, as the system names it: "ext4", "vfat", "btrfs",
// "fuse.sshfs" (the mount table's name) on Linux; "NTFS", "FAT32", "exFAT" on Windows. Empty
// when Path cannot be reached or the system does not say.
std::string FilesystemTypeOf(const std::string& Path);

}  // namespace Platform
