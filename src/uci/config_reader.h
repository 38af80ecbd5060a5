// Reader of a key/value configuration file into an ordered table.
#pragma once
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

class cConfigReader {
 public:
  // Files larger than this are not read at all.
  static constexpr long long MAX_FILE_SIZE = 1 << 20;

  cConfigReader(std::string separator, std::string comment, std::string endMarker);
  // Reads fileName when it is a regular file of at most MAX_FILE_SIZE bytes;
  // otherwise (missing, FIFO, device, directory, too big) the table stays
  // empty. Nothing is reported either way.
  cConfigReader(std::string fileName, std::string separator, std::string comment, std::string endMarker);
  virtual ~cConfigReader();
  static std::unique_ptr<cConfigReader> FromFile(const char* fileName, const char* separator, const char* comment,
                                                 const char* endMarker);

  bool GetValue(std::string& value, const std::string& key, const std::string& defaultValue) const;
  const std::map<std::string, std::string>& Table() const { return table; }

  static std::string Trim(const std::string& text);

  friend std::istream& operator>>(std::istream& input, cConfigReader& reader);

 private:
  std::string Cut(const std::string& line) const;
  bool HoldsEndMarker(const std::string& line) const;

  std::map<std::string, std::string> table;
  std::string separator;
  std::string comment;
  std::string endMarker;
};
