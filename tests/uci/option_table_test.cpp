// The option table and what its texts become in the engine parameters.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "board/engine_params.h"
#include "capture_output.h"
#include "engine_tables.h"
#include "uci/options.h"
#include "uci_option_lines.h"

namespace {

// Each test builds its own table so texts set in one test never reach another; declaring the
// tuning keys before the UCI options fixes the record order that DeclaresTuningKeysThenUciOptions
// checks.
std::unique_ptr<cOptions> DeclaredTable() {
  auto table = std::make_unique<cOptions>();
  table->DeclareTuningKeys();
  table->DeclareUciOptions();
  return table;
}

// Leading whitespace is skipped, then one optional sign, then digits up to the first non-digit; "-
// 5" gives 0 because the sign must touch a digit. Values past the i32 range stop at the limit, so
// "2147483648" gives INT_MAX rather than wrapping.
TEST(OptionInteger, ReadsSignedDecimalsSaturating) {
  struct Case {
    const char* text;
    i32 expected;
  } cases[] = {
      {"64", 64},         {"  +12abc", 12},        {"-7", -7},          {"", 0},
      {"abc", 0},         {"- 5", 0},              {"\t\n 9", 9},       {"2147483647", INT_MAX},
      {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-2147483649", INT_MIN},
      {"99999999999999999999999999999999", INT_MAX}, {"-99999999999999999999999", INT_MIN},
  };
  // The text is quoted in the failure message so empty and whitespace-only cases can be told
  // apart.
  for (const Case& c : cases) EXPECT_EQ(ReadOptionInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(OptionTable, DeclaresTuningKeysThenUciOptions) {
  auto table = DeclaredTable();
  // 41 records: indices 0 to 30 are the 31 hidden tuning keys and 31 to 40 the ten options a GUI
  // sees.
  ASSERT_EQ(table->Count(), 41);
  for (int i = 0; i < 41; ++i) EXPECT_EQ(table->Record(i).visible, i >= 31 ? 1 : 0) << table->Record(i).name;
  EXPECT_STREQ(table->Record(0).name, "AGGRESSIVENESS");
  EXPECT_STREQ(table->Record(30).name, "MINIMUM_TREE_SPLIT_DEPTH");
  EXPECT_STREQ(table->Record(31).name, "NalimovPath");
  EXPECT_STREQ(table->Record(40).name, "UCI_Chess960");
  const OptionRecord* reduce = table->FindOption("REDUCE_ON");
  ASSERT_NE(reduce, nullptr);
  EXPECT_EQ(reduce->type, OPTION_COMBO);
  EXPECT_STREQ(reduce->comboValues[2], "KNOWLEDGE_AND_HISTORY");
  // The entry after the last choice is empty.
  EXPECT_STREQ(reduce->comboValues[3], "");
  // Lookup is case sensitive: "Hash" exists, "hash" does not.
  EXPECT_EQ(table->FindOption("hash"), nullptr);   // names are exact
}

TEST(OptionTable, DefaultsGiveTheDocumentedParameters) {
  // The board and evaluation tables are set up before every ApplyOptions call in these tests.
  EnsureEngineTables();
  auto table = DeclaredTable();
  table->ApplyOptions(WHITE);
  const EngineParameters& p = engineParams;
  struct Field {
    const char* name;
    i32 value;
    i32 expected;
  } fields[] = {
      {"kingSafetyWeight[white]", p.kingSafetyWeight[WHITE], 128},
      {"kingSafetyWeight[black]", p.kingSafetyWeight[BLACK], 166},
      {"passedPawnsMiddle", p.passedPawnsMiddle, 128},
      {"passedPawnsEnd", p.passedPawnsEnd, 179},
      {"pawnStructureMiddle", p.pawnStructureMiddle, 192},
      {"pawnStructureEnd", p.pawnStructureEnd, 192},
      {"mobilityMiddle", p.mobilityMiddle, 204},
      {"mobilityEnd", p.mobilityEnd, 192},
      {"spaceWeight", p.spaceWeight, 128},
      {"developmentWeight", p.developmentWeight, 166},
      {"useBook", p.useBook, 1},
      {"staticEvalCache", p.staticEvalCache, 1},
      {"staticEvalCacheSize", p.staticEvalCacheSize, 4},
      {"threatDepth", p.threatDepth, 300},
      {"staticNullMove", p.staticNullMove, 1},
      {"staticPruningDepth", p.staticPruningDepth, 180},
      {"lateMoveReduction", p.lateMoveReduction, 0},
      {"reduceOn", p.reduceOn, 3},
      {"futilityPruning", p.futilityPruning, 1},
      {"futilityMargin0", p.futilityMargin0, 128},
      {"futilityMargin1", p.futilityMargin1, 192},
      {"futilityMargin2", p.futilityMargin2, 384},
      {"checkExtension", p.checkExtension, 60},
      {"replayToCheckExtension1", p.replayToCheckExtension1, 45},
      {"replayToCheckExtension2", p.replayToCheckExtension2, 20},
      {"mateThreatExtension", p.mateThreatExtension, 45},
      {"pawnOn7thRankExtension", p.pawnOn7thRankExtension, 45},
      {"nullMoveReductionMiddle", p.nullMoveReductionMiddle, 3},
      {"nullMoveReductionEnd", p.nullMoveReductionEnd, 2},
      {"checksInQuiescence", p.checksInQuiescence, 3},
      {"hashQuiescence", p.hashQuiescence, 1},
      {"ponderAllowed", p.ponderAllowed, 0},
      {"chess960", p.chess960, 0},
      {"minimumTreeSplitDepth", p.minimumTreeSplitDepth, 4},
      {"maxCpus", p.maxCpus, 2},
      {"multiPvLines", p.multiPvLines, 1},
  };
  // The field name goes into the message because the values alone do not say which field failed.
  for (const Field& f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
}

// Before the first search every parameter is 0, whatever came before.
TEST(OptionTable, ANewTableClearsTheParameters) {
  // Non-zero values are planted first so a table that left engineParams alone would fail the byte
  // compare.
  engineParams.maxCpus = 5;
  engineParams.kingSafetyWeight[BLACK] = 7;
  // Constructing the table, without declaring anything, is what must zero engineParams.
  auto table = std::make_unique<cOptions>();
  const EngineParameters zero{};
  EXPECT_EQ(std::memcmp(&zero, &engineParams, sizeof zero), 0);
}

// The fixtures' parameters are exactly what a search start makes of the
// untouched table.
TEST(OptionTable, DefaultParametersAreWhatTheDefaultsApply) {
  EnsureEngineTables();
  auto table = DeclaredTable();
  for (Colour side : {WHITE, BLACK}) {
    table->ApplyOptions(side);
    const EngineParameters defaults = DefaultEngineParameters(side);
    // The compare is byte for byte, so every field, not only the listed ones, must match for both
    // root sides.
    EXPECT_EQ(std::memcmp(&defaults, &engineParams, sizeof defaults), 0) << "root side " << side;
  }
}

TEST(OptionTable, KingSafetyWeightFollowsTheRootSide) {
  EnsureEngineTables();
  auto table = DeclaredTable();
  // With WHITE at the root, AGGRESSIVENESS sets Black's weight and COWARDICE sets White's; 200 ×
  // 128 / 100 = 256 and 50 × 128 / 100 = 64. Swapping the root side swaps which side gets which.
  table->SetOptionText("AGGRESSIVENESS", "200");
  table->SetOptionText("COWARDICE", "50");
  table->ApplyOptions(WHITE);
  EXPECT_EQ(engineParams.kingSafetyWeight[BLACK], 256);
  EXPECT_EQ(engineParams.kingSafetyWeight[WHITE], 64);
  table->ApplyOptions(BLACK);
  EXPECT_EQ(engineParams.kingSafetyWeight[WHITE], 256);
  EXPECT_EQ(engineParams.kingSafetyWeight[BLACK], 64);
}

TEST(OptionTable, ValuesApplyAsTheirTypesSay) {
  EnsureEngineTables();
  struct Case {
    const char* option;
    const char* text;
    i32 EngineParameters::*field;
    i32 expected;
  } cases[] = {
      {"Max CPUs", "0", &EngineParameters::maxCpus, 1},
      {"Max CPUs", "99999999999999999999", &EngineParameters::maxCpus, 8},
      {"Max CPUs", "-99999999999999999999", &EngineParameters::maxCpus, 1},
      {"Max CPUs", " 3 threads", &EngineParameters::maxCpus, 3},
      {"MultiPV", "3", &EngineParameters::multiPvLines, 3},
      {"MultiPV", "abc", &EngineParameters::multiPvLines, 1},
      {"Ponder", "True", &EngineParameters::ponderAllowed, 0},
      {"Ponder", "true", &EngineParameters::ponderAllowed, 1},
      {"Ponder", "t", &EngineParameters::ponderAllowed, 1},
      {"UCI_Chess960", "TRUE", &EngineParameters::chess960, 0},
      {"UCI_Chess960", "true", &EngineParameters::chess960, 1},
      {"LATE_MOVE_REDUCTION", "non_pv", &EngineParameters::lateMoveReduction, 2},
      {"LATE_MOVE_REDUCTION", "NON_PV", &EngineParameters::lateMoveReduction, 1},
      {"LATE_MOVE_REDUCTION", "ALL ", &EngineParameters::lateMoveReduction, 2},
      {"LATE_MOVE_REDUCTION", "OFF", &EngineParameters::lateMoveReduction, 2},
      {"FUTILITY_PRUNING", "ALL", &EngineParameters::futilityPruning, 0},
      {"REDUCE_ON", "KNOWLEDGE_AND_HISTORY_2", &EngineParameters::reduceOn, 3},
      {"REDUCE_ON", "KNOWLEDGEX", &EngineParameters::reduceOn, 1},
      {"REDUCE_ON", "HISTORY", &EngineParameters::reduceOn, 2},
      {"REDUCE_ON", "knowledge", &EngineParameters::reduceOn, 2},
      {"PASSED_PAWNS_MIDDLE", "abc", &EngineParameters::passedPawnsMiddle, 0},
      {"PASSED_PAWNS_MIDDLE", "301", &EngineParameters::passedPawnsMiddle, 384},
      {"PASSED_PAWNS_MIDDLE", "-5", &EngineParameters::passedPawnsMiddle, 0},
      {"PASSED_PAWNS_MIDDLE", "  250xyz", &EngineParameters::passedPawnsMiddle, 320},
      {"SPACE", "1000", &EngineParameters::spaceWeight, 1280},
      {"THREAT_DEPTH", "25", &EngineParameters::threatDepth, 1200},
      {"STATIC_PRUNING_DEPTH", "0", &EngineParameters::staticPruningDepth, 60},
      {"STATIC_EVAL_CACHE_SIZE", "0", &EngineParameters::staticEvalCacheSize, 1},
      {"STATIC_EVAL_CACHE", "false", &EngineParameters::staticEvalCache, 0},
      {"MINIMUM_TREE_SPLIT_DEPTH", "2", &EngineParameters::minimumTreeSplitDepth, 4},
      {"OwnBook", "false", &EngineParameters::useBook, 0},
  };
  for (const Case& c : cases) {
    auto table = DeclaredTable();
    // A fresh table per case keeps earlier texts out of the result.
    ASSERT_TRUE(table->SetOptionText(c.option, c.text)) << c.option;
    table->ApplyOptions(WHITE);
    EXPECT_EQ(engineParams.*(c.field), c.expected) << c.option << " = \"" << c.text << '"';
    // Only the parameter is converted; the stored text keeps exactly what was set, junk included.
    EXPECT_STREQ(table->FindOption(c.option)->value, c.text);   // the text itself stays
  }
}

TEST(OptionTable, SpinsAreHeldToTheirRange) {
  auto table = DeclaredTable();
  // The spin's value is clamped when read, not when stored: "5000" stays as text but reads as
  // 1024, and "abc" reads as 4.
  table->SetOptionText("Hash", "5000");
  EXPECT_EQ(table->IntegerOf("Hash"), 1024);
  EXPECT_STREQ(table->FindOption("Hash")->value, "5000");
  table->SetOptionText("Hash", "abc");
  EXPECT_EQ(table->IntegerOf("Hash"), 4);
  // An unknown name gives 0 or false instead of failing.
  EXPECT_EQ(table->IntegerOf("NoSuchOption"), 0);
  EXPECT_FALSE(table->BooleanOf("NoSuchOption"));
}

TEST(OptionTable, ClearHashIsAButtonThatResets) {
  EnsureEngineTables();
  auto table = DeclaredTable();
  table->SetOptionText("Clear Hash", "true");
  table->ApplyOptions(WHITE);
  // After ApplyOptions the button's text is back to "false", so one press acts on one search start
  // only.
  EXPECT_STREQ(table->FindOption("Clear Hash")->value, "false");
}

TEST(OptionTable, OverLongTextIsRefusedWhole) {
  auto table = DeclaredTable();
  // 127 characters are accepted; one more and the whole text is refused, with the old value kept
  // rather than a cut copy.
  std::string longPath(127, 'p');
  EXPECT_TRUE(table->SetOptionText("BookFile", longPath.c_str()));
  EXPECT_EQ(std::string(table->FindOption("BookFile")->value), longPath);
  EXPECT_FALSE(table->SetOptionText("BookFile", (longPath + "q").c_str()));
  EXPECT_EQ(std::string(table->FindOption("BookFile")->value), longPath);
  // A text is cut at its first line end.
  EXPECT_TRUE(table->SetOptionText("NalimovPath", "/tb1;/tb2\nrest"));
  EXPECT_STREQ(table->FindOption("NalimovPath")->value, "/tb1;/tb2");
}

TEST(OptionTable, UciListsTheVisibleOptionsWithTheirDefaults) {
  auto table = DeclaredTable();
  table->SetOptionText("Hash", "128");   // "uci" shows the defaults, not the texts
  // PrintOptions writes to standard output, which CaptureOutput collects for an exact compare with
  // the expected option lines.
  std::string printed = CaptureOutput([&] { table->PrintOptions(); });
  EXPECT_EQ(printed, UCI_OPTION_LINES);
}

}  // namespace
