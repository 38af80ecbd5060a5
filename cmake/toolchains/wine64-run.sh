#!/bin/sh
# Runs an x86-64 Windows program under Wine's own 64-bit loader (the "wine"
# wrapper may pick the 32-bit one, which this kernel cannot start): ctest's
# emulator for the x86-64 Windows build.
# The first program of a Wine session also starts Wine's system processes
# (services.exe and others), which keep that program's standard handles open
# until the session ends; ctest would wait for them on its pipes. A no-op
# program on /dev/null starts them first (a fraction of a second once the
# session runs).
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEDEBUG WINEDLLOVERRIDES
wine=/usr/lib/wine/wine64
"$wine" hostname </dev/null >/dev/null 2>&1
exec "$wine" "$@"
