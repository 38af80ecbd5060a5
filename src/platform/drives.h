// Drive letters in tablebase paths: a directory on a drive that is absent or
// has no medium is skipped for the rest of a scan, without a message and
// without waiting for the drive. Systems without drive letters find every
// directory usable.
#pragma once
#include <cstdint>
#include <string>

class DriveCheck {
 public:
  // Forgets what earlier scans learnt; reads which drives are present.
  void StartScan();
  // False when directory starts with a drive letter and a colon ("Q:\tb")
  // and that drive is absent or not ready.
  bool Usable(const std::string& directory);

 private:
  std::uint32_t present_ = 0;   // bit 0 = drive A
  std::uint32_t seen_ = 0;      // drives found ready in this scan
  std::uint32_t notReady_ = 0;  // drives found not ready in this scan
};
