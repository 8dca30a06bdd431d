#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/Platform.Files.h"

// The test files of a run, deleted should the program die of a fault of its own: a crash
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE), an abort (SIGABRT, which an uncaught exception raises
// through std::terminate) or SIGQUIT. The program then dies of the signal as it would have,
// core dump included. A stop (SIGINT, SIGTERM, SIGHUP) is no crash: each program takes it as a
// cancel, which deletes the files in order.
//
// The files are kept in a table filled as they are made: at the crash, each is deleted through
// its folder's handle, and only while its name still means the file the run made, with calls
// that are safe in a signal handler. Nothing is deleted where the system has no such signals.
namespace Platform {

// From now on a crash deletes the files registered. Installs the handlers once, and gives the
// calling thread a stack of its own for them (a stack overflow leaves none). Every thread that
// may crash with files registered calls it once: WithCrashCleanup's files do so for the
// thread that makes them, a program's main() for its main thread.
void InstallCrashCleanup();

// System, with every file it creates registered for deletion at a crash, until it deletes the
// file or closes the folder. For a run that deletes its files; a run that keeps them uses
// System itself.
std::shared_ptr<TTesterPlatform> WithCrashCleanup(std::shared_ptr<TTesterPlatform> System);

// The table behind WithCrashCleanup. Register gives the entry's number, or -1 when the table
// is full or the name too long (the file is then only deleted in order).
int RegisterCrashFile(TFolderHandle Folder, const std::string& Name, const TFileIdentity& Identity);
void ForgetCrashFile(int Entry);
// How many files a crash would delete now.
std::size_t CrashFileCount();

}  // namespace Platform
