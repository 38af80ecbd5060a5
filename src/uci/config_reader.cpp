/*
 * Reads key/value lines from a stream, or from a small file, into an ordered map. operator>> cuts
 * each line at the comment text, stops at the end marker, and splits at the first separator. It
 * then gathers the following lines into the value until something ends it. A line read ahead that
 * ends a value is kept as pending and handled as the next line. Keys and values are trimmed of
 * blanks, a later duplicate key replaces an earlier one, and GetValue falls back to a default.
 */
#include "uci/config_reader.h"

#include <istream>
#include <sstream>

#include "platform/file.h"

namespace {

const char* const BLANKS = " \n\t\v\r\f";

// One line as a text-mode read gives it: the carriage return before the
// line feed goes with it.
bool ReadTextLine(std::istream& input, std::string& line) {
  if (!std::getline(input, line)) {
    line.clear();
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

cConfigReader::cConfigReader(std::string separatorText, std::string commentText, std::string endMarkerText)
    : separator(std::move(separatorText)), comment(std::move(commentText)), endMarker(std::move(endMarkerText)) {}

cConfigReader::cConfigReader(std::string fileName, std::string separatorText, std::string commentText,
                             std::string endMarkerText)
    : cConfigReader(std::move(separatorText), std::move(commentText), std::move(endMarkerText)) {
  std::string contents;
  // If the file cannot be read, the table stays empty.
  if (!ReadSmallFile(fileName.c_str(), static_cast<std::size_t>(MAX_FILE_SIZE), contents)) return;
  std::istringstream input(contents);
  input >> *this;
}

cConfigReader::~cConfigReader() = default;

std::unique_ptr<cConfigReader> cConfigReader::FromFile(const char* fileName, const char* separatorText,
                                                       const char* commentText, const char* endMarkerText) {
  return std::make_unique<cConfigReader>(std::string(fileName), std::string(separatorText),
                                         std::string(commentText), std::string(endMarkerText));
}

bool cConfigReader::GetValue(std::string& value, const std::string& key, const std::string& defaultValue) const {
  auto found = table.find(key);
  if (found == table.end()) {
    value = defaultValue;
    return false;
  }
  value = found->second;
  return true;
}

std::string cConfigReader::Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(BLANKS);
  return text.substr(first, last - first + 1);
}

std::string cConfigReader::Cut(const std::string& line) const {
  if (comment.empty()) return line;
  // Everything from the first occurrence of the comment text onward is dropped; an empty comment
  // text turns this off.
  return line.substr(0, line.find(comment));
}

bool cConfigReader::HoldsEndMarker(const std::string& line) const {
  // An empty end marker never matches.
  return !endMarker.empty() && line.find(endMarker) != std::string::npos;
}

std::istream& operator>>(std::istream& input, cConfigReader& reader) {
  std::string pending;
  for (;;) {
    // The loop ends only when the stream has failed and no read-ahead line is waiting.
    if (!input && pending.empty()) break;
    std::string line;
    if (!pending.empty()) {
      line.swap(pending);
    } else {
      ReadTextLine(input, line);
    }
    line = reader.Cut(line);
    // The marker is looked for after the comment is cut, so a marker inside a comment is ignored.
    if (reader.HoldsEndMarker(line)) break;
    std::size_t split = line.find(reader.separator);
    // Lines without a separator are skipped, and so is every line when the separator is empty.
    if (reader.separator.empty() || split == std::string::npos) continue;

    std::string key = line.substr(0, split);
    std::string value = line.substr(split + reader.separator.size());
    // A value goes on over the following lines until a blank line, a line
    // with a separator or end marker, or the end of the file.
    while (input) {
      ReadTextLine(input, pending);
      // A blank line ends the value and is then skipped as a line with no separator.
      if (cConfigReader::Trim(pending).empty()) break;
      // The comment is cut before the separator test, so a separator inside a comment does not end
      // the value.
      pending = reader.Cut(pending);
      if (pending.find(reader.separator) != std::string::npos || reader.HoldsEndMarker(pending)) break;
      // A newline goes in only before a continuation that holds more than blanks.
      if (!cConfigReader::Trim(pending).empty()) value += '\n';
      value += pending;
      pending.clear();
    }
    // Only the ends are trimmed: the lines "a = 1" and "  2" give key "a" and value "1\n  2".
    reader.table[cConfigReader::Trim(key)] = cConfigReader::Trim(value);
  }
  return input;
}
