/*
 * Reads and writes single values of a settings file. The typed calls convert to or from text and
 * go through ReadString and WriteString, which leave the syntax to ReadProfileString and
 * WriteProfileString. An object keeps nothing but the path between calls, so a read sees what is
 * on disk at that moment. Failures split by direction: reading falls back to the caller's default,
 * writing throws through FailWrite.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "IntegerText.h"
#include "ProfileText.h"

namespace tovinex {

namespace {
// Shared by every IniFile in the process, so a test that sets it must also reset it.
IniFile::BeforeReplaceHook beforeReplaceHook = nullptr;
}

void IniFile::SetBeforeReplaceHookForTesting(BeforeReplaceHook hook) { beforeReplaceHook = hook; }

IniFile::IniFile(const QString& fileName) : fileName_(QFileInfo(fileName).absoluteFilePath()) {}

std::string IniFile::ReadText() const {
  QFile file(fileName_);
  if (QFileInfo(fileName_).isDir() || !file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  // A read that breaks off midway counts as no text, so a truncated copy cannot pass for the
  // settings.
  if (file.error() != QFileDevice::NoError) return {};
  return bytes.toStdString();
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  return ReadProfileString(ReadText(), section, key).value_or(std::string(defaultValue));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t defaultValue) const {
  // The empty default makes a missing key look like an unparsable value, as ParseInteger rejects
  // empty text; both end in defaultValue.
  return ParseInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const QFileInfo info(fileName_);
  std::string text;
  if (info.exists()) {
    // A file that cannot be read must not be replaced by one holding only our key.
    QFile current(fileName_);
    if (info.isDir() || !current.open(QIODevice::ReadOnly)) FailWrite();
    const QByteArray bytes = current.readAll();
    if (current.error() != QFileDevice::NoError) FailWrite();
    text = bytes.toStdString();
  }
  const std::string updated = WriteProfileString(text, section, key, value);

  // QSaveFile writes beside the file, keeps its permissions, syncs, renames
  // into place on commit, and removes the temporary file on every failure.
  QSaveFile file(fileName_);
  if (!file.open(QIODevice::WriteOnly)) FailWrite();
  const auto size = static_cast<qint64>(updated.size());
  // The flush empties the write buffer, so that a failure to write the last bytes shows before the
  // hook runs.
  if (file.write(updated.data(), size) != size || !file.flush()) FailWrite();
  if (beforeReplaceHook) beforeReplaceHook();
  if (!file.commit()) FailWrite();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// The path as the system writes it: backslashes on Windows.
void IniFile::FailWrite() const {
  throw std::runtime_error("Unable to write to " + QDir::toNativeSeparators(fileName_).toStdString());
}

}  // namespace tovinex
