#include "engine/Tester.Error.h"

#include "platform/Platform.Files.h"

std::string OperationName(TOperation Operation) {
  switch (Operation) {
    case TOperation::OpenFolder:
      return "OpenFolder";
    case TOperation::LockFolder:
      return "LockFolder";
    case TOperation::SystemDrive:
      return "SystemDrive";
    case TOperation::LockFilesystem:
      return "LockFilesystem";
    case TOperation::FolderGone:
      return "FolderGone";
    case TOperation::GetDiskFreeSpace:
      return "GetDiskFreeSpace";
    case TOperation::CreateBuffer:
      return "CreateBuffer";
    case TOperation::CreateFile:
      return "CreateFile";
    case TOperation::WriteFile:
      return "WriteFile";
    case TOperation::FlushFile:
      return Platform::FlushFileCallName;
    case TOperation::OpenFile:
      return "OpenFile";
    case TOperation::ReadFile:
      return "ReadFile";
    case TOperation::DeleteFile:
      return "DeleteFile";
    case TOperation::Run:
      return "Run";
  }
  return "Run";
}
