#include "platform/Platform.SystemPlaces.h"

#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Platform {

std::vector<std::string> SystemFolders() {
  std::vector<std::string> Folders = {"/", "/usr", "/var"};
  // Both homes: under sudo $HOME may be the caller's while the passwd entry is root's.
  if (const char* Home = std::getenv("HOME"); Home != nullptr && Home[0] != '\0') {
    Folders.emplace_back(Home);
  }
  long Size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string Buffer(Size > 0 ? static_cast<std::size_t>(Size) : 16384, '\0');
  passwd Entry{};
  passwd* Found = nullptr;
  if (getpwuid_r(getuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found != nullptr &&
      Found->pw_dir != nullptr && Found->pw_dir[0] != '\0') {
    Folders.emplace_back(Found->pw_dir);
  }
  return Folders;
}

std::string FilesystemOf(const std::string& Path) {
  struct stat Status {};
  if (Path.empty() || stat(Path.c_str(), &Status) != 0) {
    return {};
  }
  return std::to_string(major(Status.st_dev)) + ":" + std::to_string(minor(Status.st_dev));
}

namespace {

// The filesystem type of the last mount of Device ("major:minor") in the mount table: the one
// that covers the others. Empty when none is.
std::string MountTableType(const std::string& Device) {
  std::ifstream Table("/proc/self/mountinfo");
  std::string Line;
  std::string Type;
  while (std::getline(Table, Line)) {
    // "36 35 98:0 /root /mnt rw,noatime master:1 - ext4 /dev/sda1 rw": the device is the third
    // field, the type the first after the lone "-".
    std::istringstream Fields(Line);
    std::string Field;
    std::string Number;
    for (int Index = 0; Index < 3 && Fields >> Field; ++Index) {
      Number = Field;
    }
    if (Number != Device) {
      continue;
    }
    while (Fields >> Field && Field != "-") {
    }
    if (Fields >> Field) {
      Type = Field;
    }
  }
  return Type;
}

// The names of the filesystems whose device number the mount table may not show (a btrfs
// subvolume's anonymous device); others stay unnamed.
std::string MagicName(decltype(statfs::f_type) Magic) {
  switch (Magic) {
    case BTRFS_SUPER_MAGIC:
      return "btrfs";
    case EXT4_SUPER_MAGIC:
      return "ext4";
    case XFS_SUPER_MAGIC:
      return "xfs";
    case TMPFS_MAGIC:
      return "tmpfs";
    case MSDOS_SUPER_MAGIC:
      return "vfat";
    default:
      return {};
  }
}

}  // namespace

std::string FilesystemTypeOf(const std::string& Path) {
  const std::string Device = FilesystemOf(Path);
  if (Device.empty()) {
    return {};
  }
  if (std::string Type = MountTableType(Device); !Type.empty()) {
    return Type;
  }
  struct statfs Info {};
  return statfs(Path.c_str(), &Info) == 0 ? MagicName(Info.f_type) : std::string();
}

}  // namespace Platform
