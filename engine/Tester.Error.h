#pragma once

#include <cstdint>
#include <string>

// What the worker was doing when it failed. Callers compare these, never the names.
enum class TOperation {
  OpenFolder,        // opening the run's folder
  LockFolder,        // another run holds the folder
  SystemDrive,       // the folder opened is on the running system's filesystem, refused
  LockFilesystem,    // another run fills a folder of the same filesystem
  FolderGone,        // the run's folder was deleted during the pass
  GetDiskFreeSpace,  // asking the volume's free space
  CreateBuffer,      // the random buffer could not be had
  CreateFile,
  WriteFile,
  FlushFile,   // what was written through the cache did not reach the drive
  OpenFile,    // reading back: opening a file
  ReadFile,    // reading back
  DeleteFile,  // a file of this run that could not be deleted
  Run,         // an exception that is no operating-system error
};

// The name an error gives the operation, in the log, on the screen and in the result file: the
// system's own call for the flush ("fdatasync" on Linux, "FlushFileBuffers" on Windows), the
// same name on every system for the others ("WriteFile", "LockFolder", ...).
std::string OperationName(TOperation Operation);

// An operating-system error that ended a pass: which operation failed, the error code
// (errno on Linux) and the system's text for it. Message is the error's own text,
// e.g. "WriteFileError: 28".
struct TTesterError {
  TOperation Operation = TOperation::Run;
  std::string Path;  // the file concerned, when there is one
  std::uint32_t Code = 0;
  std::string SystemText;  // strerror-style text of Code
  std::string Message;     // "WriteFileError: 28"

  bool operator==(const TTesterError&) const = default;
};

// The run did not start because another run holds its folder, or fills another folder of the
// same filesystem: nothing was written.
inline bool IsFolderInUse(const TTesterError& Error) {
  return Error.Operation == TOperation::LockFolder || Error.Operation == TOperation::LockFilesystem;
}

// The run did not start: the folder is on the running system's filesystem, which the run was
// told to leave alone. Nothing was written.
inline bool IsSystemDriveRefused(const TTesterError& Error) {
  return Error.Operation == TOperation::SystemDrive;
}
