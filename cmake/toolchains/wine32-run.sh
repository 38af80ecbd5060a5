#!/bin/sh
# Runs a 32-bit Windows program under Wine's 32-bit loader: ctest's emulator
# for the x86 Windows build. The loader is itself a 32-bit Linux program;
# on a kernel without 32-bit support it runs through qemu-i386 registered
# with binfmt_misc (.ci/setup-wine32 sets that up).
# As in wine64-run.sh: the first program of a Wine session also starts Wine's
# system processes, which keep that program's standard handles open until
# the session ends, so a no-op program on /dev/null starts them first, apart
# from ctest's pipes. In a 64-bit prefix (the usual one on a 64-bit system)
# the 64-bit no-op does it: it starts in a fifth of a second, the emulated
# 32-bit one in a second.
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEDEBUG WINEDLLOVERRIDES
wine=/usr/lib/wine/wine
wine64=/usr/lib/wine/wine64
if ! { [ -x "$wine64" ] && "$wine64" hostname </dev/null >/dev/null 2>&1; }; then
  "$wine" hostname </dev/null >/dev/null 2>&1
fi
exec "$wine" "$@"
