#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Report.TempFolder.h"

// A tmpfs of a few kB for one test, unmounted afterwards.
class TSmallMount {
 public:
  explicit TSmallMount(const char* Size) : FPath(FFolder.File("small")) {
    std::filesystem::create_directory(FPath);
    FMounted = geteuid() == 0 && mount("tmpfs", FPath.c_str(), "tmpfs", 0,
                                       ("size=" + std::string(Size)).c_str()) == 0;
  }
  ~TSmallMount() {
    if (FMounted) {
      umount(FPath.c_str());
    }
  }
  TSmallMount(const TSmallMount&) = delete;
  TSmallMount& operator=(const TSmallMount&) = delete;

  bool Mounted() const { return FMounted; }
  std::string File(const std::string& Name) const { return FPath + "/" + Name; }

 private:
  TTempFolder FFolder;
  std::string FPath;
  bool FMounted = false;
};
