// The option table: UCI options and hidden tuning keys, kept as text and
// turned into the engine parameters at every search start.
#pragma once
#include <initializer_list>
#include <memory>

#include "board/types.h"

class cConfigReader;
struct EngineParameters;

enum OptionType : u32 { OPTION_SPIN = 0, OPTION_COMBO = 1, OPTION_CHECK = 2, OPTION_STRING = 3, OPTION_BUTTON = 4 };

constexpr int MAX_OPTIONS = 128;
constexpr int MAX_COMBO_CHOICES = 15;

struct OptionRecord {
  char name[64];
  char defaultValue[128];
  char value[128];
  OptionType type;
  i32 min;
  i32 max;                     // for a combo: the number of choices
  char comboValues[16][32];    // ended by an empty text
  u8 visible;
};

class cOptions {
 public:
  cOptions();
  virtual ~cOptions();

  // A declaration past a full table is dropped; the first one says so and
  // marks the table as overflowed.
  void AddOption(bool visible, const char* name, const char* defaultValue, OptionType type, i32 min, i32 max,
                 std::initializer_list<const char*> choices = {});
  void DeclareTuningKeys();
  void DeclareUciOptions();
  void PrintOptions() const;
  OptionRecord* FindOption(const char* name);
  const OptionRecord* FindOption(const char* name) const;
  // Sets the current text and prints "cfg: [name: value]". Unknown names and
  // texts too long for the record are ignored without a word.
  void SetOptionValue(const char* name, const char* value);
  // The same without the echo; false when nothing was set.
  bool SetOptionText(const char* name, const char* value);
  // Converts every option into engineParams and does the option-dependent
  // work (pawn tables, book, hash size, tablebases, Clear Hash, eval cache).
  void ApplyOptions(Colour sideToMove);
  // Only the conversion, into p; nothing else is touched.
  void ReadParameters(Colour sideToMove, EngineParameters& p) const;
  // Sets, silently, every option that the configuration file names.
  void ApplyConfigFile();

  bool Overflowed() const { return overflowed; }
  int Count() const { return optionCount; }
  const OptionRecord& Record(int index) const { return options[index]; }

  // The option's text as an integer, saturated at the 32-bit bounds and,
  // for a spin, limited to its range; 0 when the option is missing.
  i32 IntegerOf(const char* name) const;
  bool BooleanOf(const char* name) const;
  const char* TextOf(const char* name) const;   // "" when missing

 private:
  OptionRecord options[MAX_OPTIONS];
  i32 optionCount = 0;
  std::unique_ptr<cConfigReader> configReader;
  i32 pawnTableCount = 0;   // pawn hash tables last allocated here
  bool overflowed = false;
};

extern cOptions theOptions;

// What the declared defaults of every option make of the parameters, with
// rootSide to move at the root; no table, book or hash is touched.
EngineParameters DefaultEngineParameters(Colour rootSide);

// Text-to-number conversions of the option table.
i32 ReadOptionInteger(const char* text);   // signed decimal, saturating, 0 when none
bool ReadOptionBoolean(const char* text);  // true exactly when it begins with 't'
i32 PercentageFactor(i32 value);           // value * 128 / 100, truncated
