// What "uci" lists of the visible options with their defaults.
#pragma once

// Each line follows the UCI form "option name <name> type <type>" with a default and, for spin
// options, min and max; string, check and button lines keep a space before the newline while spin
// lines end at max.
inline constexpr const char* UCI_OPTION_LINES =
    "option name NalimovPath type string default ./tb \n"
    "option name NalimovCache type spin default 4 min 1 max 128\n"
    "option name Hash type spin default 64 min 4 max 1024\n"
    "option name Clear Hash type button \n"
    "option name Ponder type check default false \n"
    "option name Max CPUs type spin default 2 min 1 max 8\n"
    "option name OwnBook type check default true \n"
    "option name BookFile type string default ./book/vornabk.ctg \n"
    "option name MultiPV type spin default 1 min 1 max 512\n"
    "option name UCI_Chess960 type check default false \n";
