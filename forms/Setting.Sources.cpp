#include "forms/Setting.Sources.h"

#include "device/Drive.Backend.h"
#include "device/System.Drive.h"
#include "platform/Platform.Files.h"

TSettingSources SystemSettingSources() {
  TSettingSources Sources;
  Sources.Drives = [] {
    TDriveLetters Letters;
    SystemDriveBackend().GetDriveLetters(Letters);
    return std::vector<std::string>(Letters.Letters.begin(),
                                    Letters.Letters.begin() + Letters.LetterCount);
  };
  std::shared_ptr<TTesterPlatform> System = Platform::MakeTesterPlatform();
  // The space is asked of the folder opened, as the run asks it; a folder another run holds
  // has none to tell.
  const auto SpaceOf = [System](const std::string& Path) {
    const TOpenedFolder Folder = System->OpenFolder(Path);
    if (Folder.Handle == NoFolder) {
      return TVolumeSpace{0, 0, Folder.Error};
    }
    const TVolumeSpace Space = System->VolumeSpace(Folder.Handle);
    System->CloseFolder(Folder.Handle);
    return Space;
  };
  Sources.FreeBytes = [SpaceOf](const std::string& Path) {
    const TVolumeSpace Space = SpaceOf(Path);
    return Space.Error == 0 ? Space.FreeBytes : std::int64_t{-1};
  };
  Sources.TotalBytes = [SpaceOf](const std::string& Path) {
    const TVolumeSpace Space = SpaceOf(Path);
    return Space.Error == 0 ? Space.TotalBytes : std::int64_t{-1};
  };
  Sources.HoldsSystem = [](const std::string& Path) { return HoldsRunningSystem(Path); };
  return Sources;
}
