#include "platform/Platform.Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Platform.Clock.h"
#include "platform/Platform.SystemPlaces.h"
#include "platform/Platform.Wait.h"
#include "platform/linux/File.Identity.h"

namespace {

int ToFd(TFolderHandle Folder) {
  return static_cast<int>(Folder);
}

// FNV-1a: a handle's bytes folded into 64 bits.
std::uint64_t Fold(const unsigned char* Bytes, std::size_t Count, std::uint64_t Hash) {
  for (std::size_t At = 0; At < Count; ++At) {
    Hash = (Hash ^ Bytes[At]) * 0x100000001b3ULL;
  }
  return Hash;
}

// What tells this file from a later one that gets its inode number: the filesystem's own handle
// of the file (inode and generation, as NFS uses it to tell them apart), or, where a filesystem
// has none, its birth time. Name relative to Folder, or "" and AT_EMPTY_PATH for an open file.
std::uint64_t GenerationOf(int Folder, const char* Name, int EmptyPath) {
  alignas(file_handle) unsigned char Storage[sizeof(file_handle) + MAX_HANDLE_SZ];
  auto* Handle = reinterpret_cast<file_handle*>(Storage);
  Handle->handle_bytes = MAX_HANDLE_SZ;
  int MountId = 0;
  if (name_to_handle_at(Folder, Name, Handle, &MountId, EmptyPath) == 0) {
    const auto Type = static_cast<unsigned>(Handle->handle_type);
    std::uint64_t Hash =
        Fold(reinterpret_cast<const unsigned char*>(&Type), sizeof Type, 0xcbf29ce484222325ULL);
    return Fold(Handle->f_handle, Handle->handle_bytes, Hash);
  }
  struct statx Birth {};
  if (statx(Folder, Name, EmptyPath | AT_SYMLINK_NOFOLLOW, STATX_BTIME, &Birth) == 0 &&
      (Birth.stx_mask & STATX_BTIME) != 0) {
    return static_cast<std::uint64_t>(Birth.stx_btime.tv_sec) * 1'000'000'000U +
           Birth.stx_btime.tv_nsec;
  }
  return 0;
}

TFileIdentity IdentityOf(const struct stat& Info, int Folder, const char* Name, int EmptyPath) {
  return {static_cast<std::uint64_t>(Info.st_dev), static_cast<std::uint64_t>(Info.st_ino),
          GenerationOf(Folder, Name, EmptyPath)};
}

// A path split into the folder that holds its last part and that part, trailing slashes
// dropped: "/mnt/usb/" is "/mnt" and "usb". Name is empty for "/", and "." or ".." stay as they
// are (neither can be a link).
struct TSplitPath {
  std::string Parent;
  std::string Name;
};

TSplitPath SplitPath(const std::string& Path) {
  std::string Trimmed = Path;
  while (Trimmed.size() > 1 && Trimmed.back() == '/') {
    Trimmed.pop_back();
  }
  const std::size_t Slash = Trimmed.rfind('/');
  if (Trimmed == "/") {
    return {"/", ""};
  }
  if (Slash == std::string::npos) {
    return {".", Trimmed};
  }
  return {Slash == 0 ? "/" : Trimmed.substr(0, Slash), Trimmed.substr(Slash + 1)};
}

// The protected-symlinks rule for Name in the folder Parent.
bool IsForeignLinkAt(int Parent, const char* Name) {
  struct stat Link {};
  if (fstatat(Parent, Name, &Link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(Link.st_mode)) {
    return false;
  }
  struct stat Folder {};
  if (fstat(Parent, &Folder) != 0) {
    return false;
  }
  const bool Shared = (Folder.st_mode & S_ISVTX) != 0 && (Folder.st_mode & S_IWOTH) != 0;
  return Shared && Link.st_uid != geteuid() && Link.st_uid != Folder.st_uid;
}

// Opens the folder Path names, its last part resolved from the folder that holds it: a link
// there is followed only when the protected-symlinks rule allows it. Whatever is not a link when
// looked at is opened without following one, so a folder swapped for a link in between is not
// followed either; then it is looked at again. -1 with errno set, or ForeignLink set.
int OpenFolderNoForeignLink(const std::string& Path, bool& ForeignLink) {
  ForeignLink = false;
  const TSplitPath Split = SplitPath(Path);
  if (Split.Name.empty() || Split.Name == "." || Split.Name == "..") {
    return open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  const int Parent = open(Split.Parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Parent < 0) {
    return -1;
  }
  int Folder = -1;
  int Code = ELOOP;
  // A few rounds: a name that keeps changing between a link and a folder is refused. A link
  // met where a folder was looked at fails the open (ELOOP, or ENOTDIR with O_DIRECTORY).
  for (int Attempt = 0; Attempt < 4 && Folder < 0 && (Code == ELOOP || Code == ENOTDIR);
       ++Attempt) {
    struct stat Info {};
    if (fstatat(Parent, Split.Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0) {
      Code = errno;
      break;
    }
    if (S_ISLNK(Info.st_mode)) {
      if (IsForeignLinkAt(Parent, Split.Name.c_str())) {
        ForeignLink = true;
        Code = EACCES;
        break;
      }
      // This user's link, or the shared folder's owner's: no one else may replace it there.
      Folder = openat(Parent, Split.Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
      Folder = openat(Parent, Split.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    Code = Folder < 0 ? errno : 0;
  }
  close(Parent);
  errno = Code;
  return Folder;
}

// Where the lock of a filesystem's fill is taken: shared by every user's runs.
constexpr const char* FilesystemLockFolder = "/run/lock";

// Takes the lock of the filesystem that holds Folder, a file in /run/lock named by its device:
// one fill per filesystem, whichever folder of it a run chose. EBUSY when another run holds it;
// 0 with Lock the held descriptor, or 0 and Lock -1 where no lock can be had (no /run/lock, or a
// file there that this user may not open): the run then goes on without it. The file stays,
// empty: removing a lock file would let two runs each lock a file of their own.
int LockFilesystemOf(int Folder, int& Lock) {
  Lock = -1;
  struct stat Info {};
  if (fstat(Folder, &Info) != 0) {
    return 0;
  }
  const std::string Path = std::string(FilesystemLockFolder) + "/varnell-fill-" +
                           std::to_string(major(Info.st_dev)) + "-" +
                           std::to_string(minor(Info.st_dev)) + ".lock";
  // Never through a link: /run/lock is shared, and a planted link names a file of its planter's
  // choice. Read-only suffices for flock.
  const int File = open(Path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (File < 0) {
    return 0;
  }
  if (flock(File, LOCK_EX | LOCK_NB) != 0) {
    const int Code = errno;
    close(File);
    return Code == EWOULDBLOCK ? EBUSY : 0;
  }
  Lock = File;
  return 0;
}

class TLinuxTesterPlatform final : public TTesterPlatform {
 public:
  TVolumeSpace VolumeSpace(TFolderHandle Folder) override {
    struct statvfs Info {};
    if (fstatvfs(ToFd(Folder), &Info) != 0) {
      return {0, 0, errno};
    }
    const auto Unit = static_cast<std::int64_t>(Info.f_frsize);
    return {static_cast<std::int64_t>(Info.f_bavail) * Unit,
            static_cast<std::int64_t>(Info.f_blocks) * Unit, 0};
  }

  TOpenedFolder OpenFolder(const std::string& Path) override {
    bool ForeignLink = false;
    const int Folder = OpenFolderNoForeignLink(Path, ForeignLink);
    if (Folder < 0) {
      return {NoFolder, errno, false, ForeignLink};
    }
    // The hold is a lock on the folder itself: nothing is created in the user's folder, and
    // the lock goes with the descriptor, however the run ends (a killed process included).
    if (flock(Folder, LOCK_EX | LOCK_NB) != 0) {
      const int Code = errno;
      if (Code == EWOULDBLOCK) {
        close(Folder);
        // "Resource temporarily unavailable" would invite a retry; the folder is busy.
        return {NoFolder, EBUSY, true};
      }
      // A filesystem that cannot lock (NFS refuses an exclusive lock on a folder opened for
      // reading) is still used: only the refusal of a second run is lost there, the identity
      // checks that keep other files safe do not depend on the lock.
    }
    return {Folder, 0, false};
  }

  void CloseFolder(TFolderHandle Folder) override {
    std::lock_guard Guard(FLocksMutex);
    if (const auto Lock = FFilesystemLocks.find(Folder); Lock != FFilesystemLocks.end()) {
      close(Lock->second);
      FFilesystemLocks.erase(Lock);
    }
    close(ToFd(Folder));
  }

  int LockFilesystem(TFolderHandle Folder) override {
    int Lock = -1;
    if (const int Code = LockFilesystemOf(ToFd(Folder), Lock); Code != 0) {
      return Code;
    }
    if (Lock >= 0) {
      std::lock_guard Guard(FLocksMutex);
      FFilesystemLocks[Folder] = Lock;
    }
    return 0;
  }

  bool FolderVanished(TFolderHandle Folder) override {
    struct stat Info {};
    return fstat(ToFd(Folder), &Info) == 0 && Info.st_nlink == 0;
  }

  bool HoldsRunningSystem(TFolderHandle Folder) override {
    struct stat Opened {};
    if (fstat(ToFd(Folder), &Opened) != 0) {
      return false;
    }
    for (const std::string& Place : Platform::SystemFolders()) {
      struct stat System {};
      if (stat(Place.c_str(), &System) == 0 && System.st_dev == Opened.st_dev) {
        return true;
      }
    }
    return false;
  }

  std::string FolderReference(TFolderHandle Folder) override {
    // The descriptor's own entry in /proc leads to the opened folder, not to what its path
    // names now.
    const std::string Reference = "/proc/self/fd/" + std::to_string(ToFd(Folder)) + "/";
    struct stat Through {};
    struct stat Opened {};
    if (stat(Reference.c_str(), &Through) != 0 || fstat(ToFd(Folder), &Opened) != 0 ||
        Through.st_dev != Opened.st_dev || Through.st_ino != Opened.st_ino) {
      return {};
    }
    return Reference;
  }

  TNameInfo LookUp(TFolderHandle Folder, const std::string& Name) override {
    struct stat Info {};
    // A link is a name of its own: what it points to is not looked at.
    if (fstatat(ToFd(Folder), Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0) {
      const int Code = errno;
      return {Code == ENOENT ? TNameKind::Missing : TNameKind::Unreadable,
              {},
              0,
              Code == ENOENT ? 0 : Code};
    }
    const TFileIdentity Identity = IdentityOf(Info, ToFd(Folder), Name.c_str(), 0);
    if (S_ISDIR(Info.st_mode)) {
      return {TNameKind::Folder, Identity, 0, 0};
    }
    return {TNameKind::File, Identity, static_cast<std::int64_t>(Info.st_size), 0};
  }

  TFolderListing ListFiles(TFolderHandle Folder, const std::string& Prefix) override {
    TFolderListing Listing;
    // A descriptor of its own: reading a folder moves its position, and closing the reader
    // closes the descriptor.
    const int Reading = openat(ToFd(Folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* Entries = Reading < 0 ? nullptr : fdopendir(Reading);
    if (Entries == nullptr) {
      Listing.Error = errno;
      if (Reading >= 0) {
        close(Reading);
      }
      return Listing;
    }
    errno = 0;
    while (const dirent* Entry = readdir(Entries)) {
      if (std::strncmp(Entry->d_name, Prefix.c_str(), Prefix.size()) != 0) {
        continue;
      }
      struct stat Info {};
      if (fstatat(Reading, Entry->d_name, &Info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(Info.st_mode)) {
        Listing.Files.push_back({Entry->d_name, static_cast<std::int64_t>(Info.st_size)});
      }
      errno = 0;
    }
    Listing.Error = errno;
    closedir(Entries);
    return Listing;
  }

  TCreatedFile CreateNewFile(TFolderHandle Folder, const std::string& Name,
                             bool Unbuffered) override {
    const int File =
        openat(ToFd(Folder), Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (File < 0) {
      return {NoFile, {}, errno};
    }
    struct stat Info {};
    if (fstat(File, &Info) != 0) {
      const int Code = errno;
      close(File);
      return {NoFile, {}, Code};
    }
    const TFileIdentity Identity = IdentityOf(Info, File, "", AT_EMPTY_PATH);
    if (Unbuffered) {
      // Asking for O_DIRECT at open would leave an empty file behind on a filesystem that
      // refuses it (the kernel creates the name before it checks). Setting it on the open
      // file fails the same way, and the file, known by its identity, can be removed again.
      const int Flags = fcntl(File, F_GETFL);
      if (Flags < 0 || fcntl(File, F_SETFL, Flags | O_DIRECT) != 0) {
        const int Code = errno;
        close(File);
        DeleteOwnFile(Folder, Name, Identity);
        return {NoFile, {}, Code};
      }
    }
    return {File, Identity, 0};
  }

  int WriteAll(TFileHandle File, const std::byte* Data, std::size_t Length) override {
    while (Length > 0) {
      const ssize_t Written = write(static_cast<int>(File), Data, Length);
      if (Written < 0) {
        if (errno == EINTR) {
          continue;
        }
        return errno;
      }
      if (Written == 0) {
        return ENOSPC;  // no progress and no error: treat as a full volume, never spin
      }
      Data += Written;
      Length -= static_cast<std::size_t>(Written);
    }
    return 0;
  }

  int FlushFile(TFileHandle File) override {
    // The data and what is needed to read it back (the size); a write-back that failed since
    // the file was opened shows up here, once.
    return fdatasync(static_cast<int>(File)) == 0 ? 0 : errno;
  }

  void CloseFile(TFileHandle File) override { close(static_cast<int>(File)); }

  TDeleteResult DeleteOwnFile(TFolderHandle Folder, const std::string& Name,
                              const TFileIdentity& Identity) override {
    struct stat Info {};
    if (fstatat(ToFd(Folder), Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT ? TDeleteResult{TDeleteOutcome::Missing, 0}
                             : TDeleteResult{TDeleteOutcome::Failed, errno};
    }
    if (IdentityOf(Info, ToFd(Folder), Name.c_str(), 0) != Identity) {
      return {TDeleteOutcome::Replaced, 0};
    }
    // Linux has no call that removes a name only while it means a given file: between the
    // check and the removal lie two system calls, and only a program that deletes this file
    // and puts its own in its place within them could lose it.
    if (unlinkat(ToFd(Folder), Name.c_str(), 0) != 0) {
      return errno == ENOENT ? TDeleteResult{TDeleteOutcome::Missing, 0}
                             : TDeleteResult{TDeleteOutcome::Failed, errno};
    }
    return {TDeleteOutcome::Deleted, 0};
  }

  TOpenedForRead OpenForRead(TFolderHandle Folder, const std::string& Name,
                             bool Unbuffered) override {
    // A link is never followed: the name must still be the file that was written.
    const int File = openat(ToFd(Folder), Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (File < 0) {
      const int Code = errno;
      return {NoFile, {}, Code == ENOENT ? 0 : Code, Code == ENOENT};
    }
    struct stat Info {};
    int Code = fstat(File, &Info) == 0 ? 0 : errno;
    const TFileIdentity Identity =
        Code == 0 ? IdentityOf(Info, File, "", AT_EMPTY_PATH) : TFileIdentity{};
    if (Code == 0 && Unbuffered) {
      const int Flags = fcntl(File, F_GETFL);
      if (Flags < 0 || fcntl(File, F_SETFL, Flags | O_DIRECT) != 0) {
        Code = errno;
      }
    } else if (Code == 0) {
      // Clean pages are all that can be dropped: what is still dirty goes out first. Both only
      // speed the reads up to the drive's own; a failure leaves the reads correct, from the cache.
      fdatasync(File);
      posix_fadvise(File, 0, 0, POSIX_FADV_DONTNEED);
    }
    if (Code != 0) {
      close(File);
      return {NoFile, {}, Code, false};
    }
    return {File, Identity, 0, false};
  }

  TReadResult ReadAt(TFileHandle File, std::int64_t Offset, std::byte* Data,
                     std::size_t Length) override {
    TReadResult Result;
    while (Result.Count < Length) {
      const ssize_t Read = pread(static_cast<int>(File), Data + Result.Count, Length - Result.Count,
                                 static_cast<off_t>(Offset) + static_cast<off_t>(Result.Count));
      if (Read < 0) {
        if (errno == EINTR) {
          continue;
        }
        Result.Error = errno;
        // What a drive (or a filesystem's checksum) says of data it cannot give back.
        Result.BadSector = errno == EIO || errno == EBADMSG || errno == EILSEQ;
        return Result;
      }
      if (Read == 0) {
        break;  // the end of the file
      }
      Result.Count += static_cast<std::size_t>(Read);
    }
    return Result;
  }

  std::int64_t PerformanceCounter() override { return Platform::PerformanceCounter(); }
  std::int64_t PerformanceFrequency() override { return Platform::PerformanceFrequency(); }
  std::uint32_t TickCount() override { return Platform::TickCount(); }
  void SleepMs(std::uint32_t Milliseconds) override { Platform::SleepMs(Milliseconds); }
  bool SleepUnlessStopped(std::uint32_t Milliseconds, std::stop_token Stop) override {
    return Platform::SleepUnlessStopped(Milliseconds, std::move(Stop));
  }
  double Now() override { return Platform::Now(); }

 private:
  // The filesystem lock each open folder holds, released with it.
  std::mutex FLocksMutex;
  std::map<TFolderHandle, int> FFilesystemLocks;
};

}  // namespace

namespace Platform {

const char* const FlushFileCallName = "fdatasync";

bool IsForeignLink(const std::string& Path) {
  const TSplitPath Split = SplitPath(Path);
  if (Split.Name.empty()) {
    return false;
  }
  const int Parent = open(Split.Parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (Parent < 0) {
    return false;
  }
  const bool Foreign = IsForeignLinkAt(Parent, Split.Name.c_str());
  close(Parent);
  return Foreign;
}

std::shared_ptr<TTesterPlatform> MakeTesterPlatform() {
  // A file-size limit (ulimit -f) fails a write with EFBIG, a failed write as any other,
  // instead of killing the program with the run's files still on the drive.
  signal(SIGXFSZ, SIG_IGN);
  return std::make_shared<TLinuxTesterPlatform>();
}

}  // namespace Platform

namespace Platform {

bool IdentityAt(int Folder, const char* Name, TFileIdentity& Identity) {
  struct stat Info {};
  if (fstatat(Folder, Name, &Info, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  Identity = IdentityOf(Info, Folder, Name, 0);
  return true;
}

}  // namespace Platform
