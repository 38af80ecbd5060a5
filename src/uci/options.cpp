/*
 * Keeps every option as a fixed record whose current value is text. AddOption fills records in
 * declaration order, and the setters overwrite a record's value text: SetOptionText,
 * SetOptionValue, and ApplyConfigFile, which reads the file opened in the constructor. IntegerOf,
 * BooleanOf and TextOf parse that text again on each call. PrintOptions writes one UCI "option"
 * line for each visible record. Lookup is a linear exact-name scan, so if a name is declared twice
 * only the first record is ever found.
 */
#include "uci/options.h"

#include <cstring>
#include <string>

#include "board/engine_params.h"
#include "platform/output.h"
#include "uci/config_reader.h"

namespace {

// Indexed by the OptionType value, so the order here must follow the enum: spin 0, combo 1, check
// 2, string 3, button 4.
const char* const TYPE_WORDS[] = {"spin", "combo", "check", "string", "button"};

// Copies text into a fixed field; false (field untouched) when it does not fit.
template <std::size_t N>
bool CopyWhole(char (&field)[N], const char* text, std::size_t length) {
  // The terminator needs one byte, so a field of N = 64 takes at most 63 characters and a
  // 64-character text is refused.
  if (length >= N) return false;
  std::memcpy(field, text, length);
  field[length] = '\0';
  return true;
}

template <std::size_t N>
bool CopyWhole(char (&field)[N], const char* text) {
  return CopyWhole(field, text, std::strlen(text));
}

}  // namespace

// engineParams is not a member here; it is reset directly. The config reader may be null, which
// ApplyConfigFile checks before use.
cOptions::cOptions() {
  engineParams = EngineParameters{};
  optionCount = 0;
  configReader = cConfigReader::FromFile("vorna.cfg", "=", ";", "EndConfig");
}

cOptions::~cOptions() = default;

void cOptions::AddOption(bool visible, const char* name, const char* defaultValue, OptionType type, i32 min, i32 max,
                         std::initializer_list<const char*> choices) {
  if (optionCount >= MAX_OPTIONS) {
    if (!overflowed) Print("Demasiadas opciones\n");
    overflowed = true;
    return;
  }
  OptionRecord& record = options[optionCount];
  // Clearing the whole record leaves every combo slot empty, which is how the choice list ends. It
  // also means a name or default refused by CopyWhole leaves that field empty.
  record = OptionRecord{};
  record.visible = visible ? 1 : 0;
  CopyWhole(record.name, name);
  CopyWhole(record.defaultValue, defaultValue);
  CopyWhole(record.value, defaultValue);
  record.type = type;
  record.min = min;
  record.max = max;
  if (type == OPTION_COMBO) {
    int index = 0;
    for (const char* choice : choices) {
      // At most 15 choices are copied, so slot 16 of comboValues stays empty and the list keeps
      // its ending empty text.
      if (index >= MAX_COMBO_CHOICES) break;
      CopyWhole(record.comboValues[index++], choice);
    }
  }
  ++optionCount;
}

// Hidden records are not printed by PrintOptions, but the config file and "setoption" can still
// set them by name.
void cOptions::DeclareTuningKeys() {
  AddOption(false, "AGGRESSIVENESS", "130", OPTION_SPIN, 0, 300);
  AddOption(false, "COWARDICE", "100", OPTION_SPIN, 0, 300);
  AddOption(false, "PASSED_PAWNS_MIDDLE", "100", OPTION_SPIN, 0, 300);
  AddOption(false, "PASSED_PAWNS_END", "140", OPTION_SPIN, 0, 300);
  AddOption(false, "PAWN_STRUCTURE_MIDDLE", "150", OPTION_SPIN, 0, 300);
  AddOption(false, "PAWN_STRUCTURE_END", "150", OPTION_SPIN, 0, 300);
  AddOption(false, "MOBILITY_MIDDLE", "160", OPTION_SPIN, 0, 300);
  AddOption(false, "MOBILITY_END", "150", OPTION_SPIN, 0, 300);
  AddOption(false, "DEVELOPMENT", "130", OPTION_SPIN, 0, 300);
  AddOption(false, "STATIC_EVAL_CACHE", "true", OPTION_CHECK, 0, 0);
  AddOption(false, "STATIC_EVAL_CACHE_SIZE", "4", OPTION_SPIN, 1, 128);
  AddOption(false, "NULLMOVE", "true", OPTION_CHECK, 0, 0);
  AddOption(false, "STATIC_PRUNING_DEPTH", "3", OPTION_SPIN, 1, 6);
  AddOption(false, "NULL_MOVE_REDUCTION_MIDDLE", "3", OPTION_SPIN, 1, 3);
  AddOption(false, "NULL_MOVE_REDUCTION_END", "2", OPTION_SPIN, 1, 3);
  AddOption(false, "LATE_MOVE_REDUCTION", "ALL", OPTION_COMBO, 0, 3, {"ALL", "NON_PV", "OFF"});
  AddOption(false, "REDUCE_ON", "KNOWLEDGE_AND_HISTORY", OPTION_COMBO, 0, 3,
            {"KNOWLEDGE", "HISTORY", "KNOWLEDGE_AND_HISTORY"});
  AddOption(false, "FUTILITY_PRUNING", "NON_PV", OPTION_COMBO, 0, 3, {"ALL", "NON_PV", "OFF"});
  AddOption(false, "FUTILITY_MARGIN0", "100", OPTION_SPIN, 0, 1000);
  AddOption(false, "FUTILITY_MARGIN1", "150", OPTION_SPIN, 0, 1000);
  AddOption(false, "FUTILITY_MARGIN2", "300", OPTION_SPIN, 0, 1000);
  AddOption(false, "CHECK_EXTENSION", "60", OPTION_SPIN, 0, 60);
  AddOption(false, "REPLAY_TO_CHECK_EXTENSION_1", "45", OPTION_SPIN, 0, 60);
  AddOption(false, "REPLAY_TO_CHECK_EXTENSION_2", "20", OPTION_SPIN, 0, 60);
  AddOption(false, "MATE_THREAT_EXTENSION", "45", OPTION_SPIN, 0, 60);
  AddOption(false, "PAWN_ON_7TH_RANK_EXTENSION", "45", OPTION_SPIN, 0, 60);
  AddOption(false, "THREAT_DEPTH", "5", OPTION_SPIN, 0, 20);
  AddOption(false, "CHECKS_IN_QUIESCENCE_SEARCH", "3", OPTION_SPIN, 0, 20);
  AddOption(false, "HASH_QUIESCENCE_SEARCH", "true", OPTION_CHECK, 0, 0);
  AddOption(false, "SPACE", "100", OPTION_SPIN, 0, 1000);
  AddOption(false, "MINIMUM_TREE_SPLIT_DEPTH", "4", OPTION_SPIN, 4, 7);
}

void cOptions::DeclareUciOptions() {
  AddOption(true, "NalimovPath", "./tb", OPTION_STRING, 0, 0);
  AddOption(true, "NalimovCache", "4", OPTION_SPIN, 1, 128);
  AddOption(true, "Hash", "64", OPTION_SPIN, 4, 1024);
  AddOption(true, "Clear Hash", "false", OPTION_BUTTON, 0, 0);
  AddOption(true, "Ponder", "false", OPTION_CHECK, 0, 0);
  AddOption(true, "Max CPUs", "2", OPTION_SPIN, 1, 8);
  AddOption(true, "OwnBook", "true", OPTION_CHECK, 0, 0);
  AddOption(true, "BookFile", "./book/vornabk.ctg", OPTION_STRING, 0, 0);
  AddOption(true, "MultiPV", "1", OPTION_SPIN, 1, 512);
  AddOption(true, "UCI_Chess960", "false", OPTION_CHECK, 0, 0);
}

// Example for Hash: "option name Hash type spin default 64 min 4 max 1024". A check prints "option
// name Ponder type check default false " and a button prints only name and type; both end with a
// trailing blank.
void cOptions::PrintOptions() const {
  for (int i = 0; i < optionCount; ++i) {
    const OptionRecord& record = options[i];
    if (!record.visible) continue;
    std::string line = "option name ";
    line += record.name;
    line += " type ";
    line += TYPE_WORDS[record.type];
    line += ' ';
    if (record.type != OPTION_BUTTON) {
      line += "default ";
      line += record.defaultValue;
      line += ' ';
    }
    if (record.type == OPTION_SPIN) line += "min " + std::to_string(record.min) + " max " + std::to_string(record.max);
    if (record.type == OPTION_COMBO) {
      // Stops at 15 choices or at the first empty slot, whichever comes first.
      for (int c = 0; c < MAX_COMBO_CHOICES && record.comboValues[c][0] != '\0'; ++c) {
        line += "var ";
        line += record.comboValues[c];
        line += ' ';
      }
    }
    line += '\n';
    PrintRaw(line.data(), line.size());
  }
}

// Names must match exactly, including case and blanks.
OptionRecord* cOptions::FindOption(const char* name) {
  for (int i = 0; i < optionCount; ++i) {
    if (std::strcmp(options[i].name, name) == 0) return &options[i];
  }
  return nullptr;
}

const OptionRecord* cOptions::FindOption(const char* name) const {
  // Reuses the non-const lookup; the lookup itself changes nothing.
  return const_cast<cOptions*>(this)->FindOption(name);
}

bool cOptions::SetOptionText(const char* name, const char* value) {
  OptionRecord* record = FindOption(name);
  if (!record) return false;
  // The text ends at its first line end; a longer one is refused whole
  // rather than cut into another name or number.
  std::size_t length = std::strcspn(value, "\r\n");
  return CopyWhole(record->value, value, length);
}

void cOptions::SetOptionValue(const char* name, const char* value) {
  if (!SetOptionText(name, value)) return;
  // Echoes the stored text, which is the value cut at its first line end.
  Print("cfg: [%s: %s]\n", name, FindOption(name)->value);
}

void cOptions::ApplyConfigFile() {
  if (!configReader) return;
  // Keys that name no option, or values too long for the record, are skipped without a message.
  for (const auto& [key, value] : configReader->Table()) SetOptionText(key.c_str(), value.c_str());
}

i32 cOptions::IntegerOf(const char* name) const {
  const OptionRecord* record = FindOption(name);
  if (!record) return 0;
  i32 value = ReadOptionInteger(record->value);
  // Only spins are clamped. For example, Hash "2000" gives 1024, and Hash "abc" reads as 0 and
  // then becomes 4.
  if (record->type == OPTION_SPIN) {
    if (value < record->min) value = record->min;
    if (value > record->max) value = record->max;
  }
  return value;
}

bool cOptions::BooleanOf(const char* name) const {
  const OptionRecord* record = FindOption(name);
  // A missing option gives false, as does "TRUE", because only a lowercase leading 't' counts.
  return record && ReadOptionBoolean(record->value);
}

const char* cOptions::TextOf(const char* name) const {
  const OptionRecord* record = FindOption(name);
  // The pointer refers to the record inside the table and stays valid only while the text is not
  // set again.
  return record ? record->value : "";
}
