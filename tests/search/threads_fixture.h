// Shared set-up of the thread tests: the search fixture with the seven
// workers started, and the legal moves of a position as text.
#pragma once
#include <string>
#include <vector>

#include "search/threads.h"
#include "search_fixture.h"

class ThreadsTest : public SearchTest {
 protected:
  static void SetUpTestSuite() {
    SearchTest::SetUpTestSuite();
    InitThreads();
  }
};

inline std::vector<std::string> LegalTexts(const std::string& fen) {
  std::vector<std::string> texts;
  for (MoveCode move : LegalMoves(LoadFen(fen))) texts.push_back(MoveText(move));
  return texts;
}

inline bool IsLegalText(const std::string& fen, const std::string& text) {
  for (const std::string& legal : LegalTexts(fen))
    if (legal == text) return true;
  return false;
}
