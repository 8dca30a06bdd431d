/*
 * Steps every backend inherits, built only from its virtual questions: the size comes from the
 * geometry, and the identity from the description plus the disk's own answers.
 */
#include "device/Drive.Backend.h"

std::int64_t TDriveBackend::GetDiskSize(const std::string& Disk) const {
  TDiskGeometryEx Geometry;
  GetDiskGeometry(Disk, Geometry);
  return Geometry.DiskSize;
}

TDriveIdentity TDriveBackend::IdentifyDriveOf(const std::string& Folder) const {
  TDriveIdentity Identity = DescribeDriveOf(Folder);
  AskDiskItself(Identity, *this);
  return Identity;
}

TIdentity TDriveBackend::KeptIdentity(const std::string&) const {
  return {};
}
