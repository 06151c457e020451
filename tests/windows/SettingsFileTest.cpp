// The settings file on Windows: in a folder with spaces and Cyrillic letters,
// read alike by Windows' own profile functions, and refused with its path as
// Windows writes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

#include "Settings.h"

namespace tovinex {
namespace {

// The marker keeps a file that cannot be opened apart from an empty one. Without the Text flag, CR
// LF arrives unchanged.
std::string ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll().toStdString();
}

// Each test gets a temporary folder of its own, which goes with base_.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(base_.isValid());
    const QString folder = base_.path() + QStringLiteral("/Мои программы/Tovinex");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Only the program's path is needed; no Tovinex.exe is put there.
    path_ = SettingsPath(folder + QStringLiteral("/Tovinex.exe"));
  }

  QTemporaryDir base_;
  QString path_;
};

TEST_F(SettingsFileTest, SavesAndLoadsAsWindowsReadsIt) {
  SaveSettings(path_, {30, true, true});

  EXPECT_EQ(ReadBytes(path_), "[Tovinex]\r\nInterval=30\r\nAutostart=1\r\nrnd=1\r\n");
  const StoredSettings loaded = LoadSettings(path_);
  EXPECT_EQ(loaded.Interval, 30);
  EXPECT_TRUE(loaded.Autostart);
  EXPECT_TRUE(loaded.rnd);
  const std::wstring file = QDir::toNativeSeparators(path_).toStdWString();
  // The defaults 5 and 0 differ from the saved 30 and 1, so a value Windows fails to find cannot
  // pass for a read one.
  EXPECT_EQ(GetPrivateProfileIntW(L"Tovinex", L"Interval", 5, file.c_str()), 30u);
  EXPECT_EQ(GetPrivateProfileIntW(L"Tovinex", L"rnd", 0, file.c_str()), 1u);
}

TEST_F(SettingsFileTest, AFileAnotherProgramHoldsRefusesTheSaveWithItsBackslashPath) {
  // The file must exist first, since OPEN_EXISTING does not create it.
  SaveSettings(path_, {});
  const std::string old = ReadBytes(path_);
  const std::wstring file = QDir::toNativeSeparators(path_).toStdWString();
  // Share mode 0 refuses every other open of the file until the handle is closed.
  HANDLE held =
      CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    SaveSettings(path_, {30, true, true});
    ADD_FAILURE() << "the save went through a file held without sharing";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), "Unable to write to " + QDir::toNativeSeparators(path_).toStdString());
    EXPECT_EQ(std::string(error.what()).find('/'), std::string::npos) << error.what();
  }
  // Closed before the comparison, or ReadBytes could not open the file and would give
  // "<unreadable>".
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(path_), old);
}

}  // namespace
}  // namespace tovinex
