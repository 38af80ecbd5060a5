#include "platform/drives.h"

// No drive letters here: "Q:/tb" is an ordinary relative directory.
void DriveCheck::StartScan() {}

bool DriveCheck::Usable(const std::string&) { return true; }
