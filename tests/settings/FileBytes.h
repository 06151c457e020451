#pragma once
// Whole-file helpers and refusals of a write for the settings tests.

#include <QString>
#include <string>

namespace tovinex {

std::string ReadBytes(const QString& path);
void WriteBytes(const QString& path, const std::string& bytes);

// Names in a directory other than "." and "..".
QStringList DirectoryEntries(const QString& directory);

// Root writes through permission bits; the tests that rely on them skip then.
bool PermissionBitsBind();

// While alive, this process cannot make a file grow past the given size, as if
// the disk were full. Works for root too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long long previous_;
  void (*previousHandler_)(int);
};

}  // namespace tovinex
