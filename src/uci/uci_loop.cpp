#include <cstring>
#include <string>

#include "board/fen.h"
#include "platform/input.h"
#include "platform/output.h"
#include "search/search_globals.h"
#include "uci/options.h"
#include "uci/uci.h"

namespace {

bool StartsWithWord(const std::string& line, const char* word) {
  std::size_t length = std::strlen(word);
  if (line.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// The text a handler gets: from a fixed place behind the word and its
// separator, or empty when the line is shorter.
const char* TextFrom(const std::string& line, std::size_t index) {
  return index <= line.size() ? line.c_str() + index : "";
}

int ReadBenchLimit(const char* text) {
  int limit = 0;
  while (*text == ' ' || *text == '\t') ++text;
  for (; *text >= '0' && *text <= '9' && limit < 1000; ++text) limit = limit * 10 + (*text - '0');
  return limit;
}

}  // namespace

void UciLoop() {
  std::string line;
  do {
    if (!ReadLine(line)) line = "quit";
  } while (UciDispatch(line));
}

// The order matters: "ucinewgame" before "uci", and only the word's own
// length is compared, so anything may follow a word.
bool UciDispatch(const std::string& line) {
  if (StartsWithWord(line, "ucinewgame")) return true;
  if (StartsWithWord(line, "uci")) {
    UciHello();
  } else if (StartsWithWord(line, "isready")) {
    Print("readyok\n");
  } else if (StartsWithWord(line, "position")) {
    ParsePosition(TextFrom(line, 9));
  } else if (StartsWithWord(line, "quit")) {
    return false;
  } else if (StartsWithWord(line, "go")) {
    return ParseGo(TextFrom(line, 3));
  } else if (StartsWithWord(line, "setoption name")) {
    SetOptionCommand(TextFrom(line, 15));
  } else if (StartsWithWord(line, "bench")) {
    return Bench(ReadBenchLimit(TextFrom(line, 5)));
  }
  return true;
}

void UciHello() {
  currentSearchState = SEARCH_IDLE;
  SetFen(UCI_START_FEN);
  Print("id name %s %s %s MT\n", "Vorna", "13.1", "w32");
  Print("id author Quennor\n");
  theOptions.PrintOptions();
  Print("uciok\n");
}

// The name runs up to the blank before the first "value"; the value from
// one character behind it to the end of the line.
void SetOptionCommand(const char* text) {
  std::string command(text);
  std::size_t found = command.find("value");
  if (found == std::string::npos) {
    std::string name = command.substr(0, command.find_first_of("\r\n"));
    if (OptionRecord* record = theOptions.FindOption(name.c_str())) std::strcpy(record->value, "true");
    return;
  }
  std::string name = command.substr(0, found == 0 ? 0 : found - 1);
  std::size_t valueStart = found + 6;
  std::string value = valueStart <= command.size() ? command.substr(valueStart) : "";
  theOptions.SetOptionValue(name.c_str(), value.c_str());
}
