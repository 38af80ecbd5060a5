#include "platform/drives.h"

#include "platform/windows_api.h"

void DriveCheck::StartScan() {
  present_ = static_cast<std::uint32_t>(::GetLogicalDrives());
  seen_ = 0;
  notReady_ = 0;
}

bool DriveCheck::Usable(const std::string& directory) {
  if (directory.size() < 2 || directory[1] != ':') return true;
  const char letter = directory[0];
  int drive;
  if (letter >= 'a' && letter <= 'z')
    drive = letter - 'a';
  else if (letter >= 'A' && letter <= 'Z')
    drive = letter - 'A';
  else
    return true;
  const std::uint32_t bit = std::uint32_t{1} << drive;
  if (notReady_ & bit) return false;
  if (seen_ & bit) return true;
  // An empty mask means the system could not tell: the probe decides then.
  if (present_ != 0 && !(present_ & bit)) return false;

  // The drive's root, whatever follows the colon: one look there answers
  // for every directory on the drive, at once for a drive without medium,
  // and without the system's "insert a disk" box.
  const std::string pattern = directory.substr(0, 2) + "\\*";
  DWORD oldMode = 0;
  const bool quiet = ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &oldMode);
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &entry);
  const DWORD error = search == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
  if (search != INVALID_HANDLE_VALUE) ::FindClose(search);
  if (quiet) ::SetThreadErrorMode(oldMode, nullptr);
  if (error == ERROR_NOT_READY) {
    notReady_ |= bit;
    return false;
  }
  seen_ |= bit;
  return true;
}
