// Shared set-up of the search tests: tables, engine parameters at their
// option defaults (one thread, no book, no evaluation cache), a quiet input
// pipe, and searches run with their output captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position.h"
#include "common/load_fen.h"
#include "search/search_start.h"

// engineParams as the option defaults make them, but with one thread,
// without the book and without the evaluation cache.
void SetSearchDefaults(Colour rootSide = WHITE);

struct SearchResult {
  std::vector<std::string> lines;   // everything printed, one entry per line
  MoveCode bestMove;
  MoveCode ponderMove;
  std::vector<std::string> pvLines() const;   // the "info depth"/"info multipv" lines
};

// Sets the root position and runs one search with the given limits (the
// options are not applied: the fixture's parameters hold).
SearchResult RunSearch(const std::string& fen, const GoLimits& limits, const std::vector<std::string>& searchMoves = {});

// The legal moves of a position, by make and test.
std::vector<MoveCode> LegalMoves(cPosition position);
// The moves of a "pv" tail, as text.
std::vector<std::string> PvMoves(const std::string& line);
std::string MoveText(MoveCode move);

// Points the input reader back at the fixture's silent pipe.
void UseQuietInput();

class SearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
};
