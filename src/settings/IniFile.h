#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovinex {

// A settings file read and written key by key, with the Windows profile-string
// rules of ProfileText.h. Section, key and value are Windows-1251 bytes.
//
// Creating it only records the path. Each read opens the file afresh; a
// missing or unreadable file, or a path that is a directory, reads as the
// defaults. Each write reads the file, changes its one key and puts the whole
// new content in place by writing a temporary file beside it and renaming it
// over the old one, so the file on disk is always either the old or the new
// content, and keeps its permissions. A refused write (read-only file or
// directory, a directory in its place, a full disk...) throws
// std::runtime_error "Unable to write to <full path>" (in UTF-8, as every
// error message is) and leaves the old file as it was.
class IniFile {
 public:
  explicit IniFile(const QString& fileName);

  // The absolute path of the file.
  const QString& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
  // See ParseInteger for the forms read; anything else gives defaultValue.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
  // An integer read with the default 0 or 1; true when not 0.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Decimal digits, "-" before a negative value.
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  // "1" or "0".
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Test seam: when set, runs during every write once the new content is
  // complete in the temporary file and before it replaces the file, so a test
  // can stop the process there. nullptr (the default) turns it off.
  using BeforeReplaceHook = void (*)();
  static void SetBeforeReplaceHookForTesting(BeforeReplaceHook hook);

 private:
  std::string ReadText() const;
  [[noreturn]] void FailWrite() const;

  QString fileName_;
};

}  // namespace tovinex
