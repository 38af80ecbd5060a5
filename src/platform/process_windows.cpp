/*
 * Turns off the system's critical-error, crash and missing-file dialog boxes.
 */
#include "platform/process.h"

#include "platform/windows_api.h"

void PrepareProcess() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX); }
