// Fresh directories under the system's temporary directory, in the
// system's own path form (backslashes and a drive letter on Windows).
#pragma once
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace testsupport {

// Creates a new directory named prefix + a random suffix; "" on failure.
inline std::string MakeTempDirectory(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return "";
  // The clock as well: some runtimes' random_device repeats from run to run.
  std::mt19937_64 random(std::random_device{}() ^
                         static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / (prefix + std::to_string(random() % 1000000000));
    if (fs::create_directory(candidate, error)) return candidate.string();
  }
  return "";
}

// dir joined with name by the system's separator.
inline std::string JoinPath(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

// A directory that lives as long as the object, removed with its contents.
class TempDirectory {
 public:
  explicit TempDirectory(const std::string& prefix = "vorna_test_") : path_(MakeTempDirectory(prefix)) {}
  ~TempDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return JoinPath(path_, name); }

 private:
  std::string path_;
};

}  // namespace testsupport
