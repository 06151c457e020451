/*
 * Tests reading and writing of INI settings on real files, in a temporary directory made anew for
 * each test. Reads fall back to the caller's default, while a write reaches the disk at once, by
 * preparing the new content and then replacing the old file. Many tests disturb that write with
 * permissions, a size limit or SIGKILL and then require the old bytes, or a file that is entirely
 * old or entirely new. The hook that runs before the replacement belongs to the whole process, so
 * a test that sets it here must clear it.
 */
#include "IniFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <stdexcept>

#include "FileBytes.h"

namespace tovinex {
namespace {

class IniFileTest : public testing::Test {
 protected:
  // The write must fail with the message naming the file and change nothing on disk.
  void ExpectRefused(const QString& file, const std::function<void()>& write) {
    // Only names are compared, which reveals a leftover temporary file; callers check the contents
    // themselves.
    const QStringList entriesBefore = DirectoryEntries(dir.path());
    try {
      write();
      ADD_FAILURE() << "the write was not refused";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), "Unable to write to " + file.toStdString());
    }
    EXPECT_EQ(DirectoryEntries(dir.path()), entriesBefore) << "a temporary file was left behind";
  }

  QTemporaryDir dir;
  // Built from dir, which therefore has to be declared first.
  const QString path = dir.filePath("Tovinex.ini");
};

TEST_F(IniFileTest, AMissingFileOrADirectoryReadsAsTheDefaults) {
  QDir(dir.path()).mkdir("AsDirectory.ini");
  for (const QString& file : {path, dir.filePath("AsDirectory.ini")}) {
    const IniFile ini(file);
    EXPECT_EQ(ini.ReadString("Tovinex", "Interval", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("Tovinex", "Interval", -7), -7);
    EXPECT_TRUE(ini.ReadBool("Tovinex", "rnd", true));
    EXPECT_FALSE(ini.ReadBool("Tovinex", "rnd", false));
  }
  EXPECT_FALSE(QFile::exists(path)) << "reading must not create the file";
}

TEST_F(IniFileTest, ReadsIntegersAndBooleansInTheirForms) {
  WriteBytes(
      path,
      "[Tovinex]\r\nhex=0x0A\r\ntwo=2\r\nminus=-1\r\nzero=0\r\nword=yes\r\nempty=\r\nquoted=\" 12\"\r\n");
  const IniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("Tovinex", "hex", 5), 10);
  EXPECT_EQ(ini.ReadInteger("Tovinex", "quoted", 5), 12);
  EXPECT_EQ(ini.ReadInteger("Tovinex", "word", 5), 5);
  EXPECT_EQ(ini.ReadInteger("Tovinex", "empty", 5), 5);
  // Any nonzero number is true, and text that is no number gives the default, so "word" is read
  // with both defaults to show that the default decides.
  EXPECT_TRUE(ini.ReadBool("Tovinex", "two", false));
  EXPECT_TRUE(ini.ReadBool("Tovinex", "minus", false));
  EXPECT_FALSE(ini.ReadBool("Tovinex", "zero", true));
  EXPECT_TRUE(ini.ReadBool("Tovinex", "word", true));
  EXPECT_FALSE(ini.ReadBool("Tovinex", "word", false));
  EXPECT_TRUE(ini.ReadBool("Tovinex", "empty", true));
}

TEST_F(IniFileTest, WritesDecimalDigitsAndOneOrZero) {
  IniFile ini(path);
  ini.WriteInteger("Tovinex", "Interval", -5);
  ini.WriteBool("Tovinex", "Autostart", true);
  ini.WriteBool("Tovinex", "rnd", false);
  ini.WriteString("Other", "name", "\xCA\xE2\xEE\xF2");
  // Keys stand in the order of their first write, lines end in CR LF, and bytes above 0x7F go out
  // unchanged.
  EXPECT_EQ(ReadBytes(path),
            "[Tovinex]\r\nInterval=-5\r\nAutostart=1\r\nrnd=0\r\n[Other]\r\nname=\xCA\xE2\xEE\xF2\r\n");
}

TEST_F(IniFileTest, AWriteKeepsThePermissionsAndLeavesNoTemporaryFile) {
  WriteBytes(path, "[Tovinex]\r\nInterval=7\r\n");
  const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  ASSERT_TRUE(QFile::setPermissions(path, permissions));
  IniFile(path).WriteInteger("Tovinex", "Interval", 12);
  EXPECT_EQ(ReadBytes(path), "[Tovinex]\r\nInterval=12\r\n");
  // Qt also reports what the current user may do, in bits of their own; they are masked off, as
  // only the owner and group bits were set.
  const auto forAnyUser = ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
  EXPECT_EQ(QFile::permissions(path) & forAnyUser, permissions);
  EXPECT_EQ(DirectoryEntries(dir.path()), QStringList{"Tovinex.ini"});
}

TEST_F(IniFileTest, KeepsTheAbsolutePath) {
  EXPECT_EQ(IniFile("Tovinex.ini").FileName(), QDir::current().absoluteFilePath("Tovinex.ini"));
}

TEST_F(IniFileTest, RefusedWritesThatHoldForRootToo) {
  // A directory where the file should be.
  ASSERT_TRUE(QDir(dir.path()).mkpath("Tovinex.ini/inside"));
  ExpectRefused(path, [&] { IniFile(path).WriteInteger("Tovinex", "Interval", 5); });
  // The refused write must also leave what the directory holds.
  EXPECT_TRUE(QFileInfo(dir.filePath("Tovinex.ini/inside")).isDir());

  // A directory that is gone; its name need not be Windows-1251 to be reported.
  const QString gone = dir.filePath(QString::fromUtf16(u"Папка 設定/Tovinex.ini"));
  ExpectRefused(gone, [&] { IniFile(gone).WriteInteger("Tovinex", "Interval", 5); });
}

TEST_F(IniFileTest, AFullDiskLeavesTheOldFile) {
  // The filler line makes the file more than 64 KiB long, so its rewritten form cannot fit under
  // the limit of 4096 bytes.
  const std::string old = "[Tovinex]\r\nInterval=7\r\n" + std::string(64 * 1024, ';') + "\r\n";
  WriteBytes(path, old);
  ExpectRefused(path, [&] {
    // Lives inside the lambda, so the limit is lifted even when the write throws, before the
    // checks that follow.
    const FileSizeLimit diskFull(4096);
    IniFile(path).WriteInteger("Tovinex", "Interval", 12);
  });
  EXPECT_EQ(ReadBytes(path), old);
}

TEST_F(IniFileTest, RefusedWritesOfPermissions) {
  if (!PermissionBitsBind()) GTEST_SKIP() << "root writes through permission bits";
  const std::string old = "[Other]\r\nk=v\r\n";
  WriteBytes(path, old);
  const auto write = [&] { IniFile(path).WriteBool("Tovinex", "rnd", true); };
  const auto readWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

  // Replacing a file by a rename needs only a writable directory, so this shows that the file's
  // own write permission is respected as well.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
  ExpectRefused(path, write);

  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
  ExpectRefused(path, write);  // a file we cannot read must not lose its content

  // With the file readable and writable again, the next refusal can come only from the directory.
  ASSERT_TRUE(QFile::setPermissions(path, readWrite));
  const auto directoryPermissions = QFile::permissions(dir.path());
  // Without write permission on the directory no new entry can be made in it, although the file
  // itself could be written.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  ExpectRefused(path, write);
  // Given back so that the temporary directory can be emptied when the fixture goes.
  QFile::setPermissions(dir.path(), directoryPermissions);

  EXPECT_EQ(ReadBytes(path), old);
}

TEST_F(IniFileTest, AProcessKilledBeforeTheRenameLeavesTheOldFileWhole) {
  // SIGKILL allows no cleanup, and the hook raises it once the new content is written but not yet
  // in place. The hook is set only in the child, so the parent has nothing to reset.
  const std::string old = "[Tovinex]\r\nInterval=7\r\n" + std::string(1 << 20, 'x') + "\r\n";
  WriteBytes(path, old);
  // The child is forked with this state, so it writes this very file.
  EXPECT_EXIT(
      {
        IniFile::SetBeforeReplaceHookForTesting([] { std::raise(SIGKILL); });
        IniFile(path).WriteInteger("Tovinex", "Interval", 12);
      },
      testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(ReadBytes(path), old);
}

TEST_F(IniFileTest, AProcessKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  // Contents of different sizes, so that a truncated or mixed file shows.
  const std::string values[] = {std::string(2 << 20, 'a'), std::string(1 << 20, 'b')};
  const std::string first = "[Tovinex]\r\nData=" + values[0] + "\r\n";
  const std::string second = "[Tovinex]\r\nData=" + values[1] + "\r\n";
  WriteBytes(path, first);
  // The spread of delays lets the kill land in different phases of a write. Each round starts from
  // whichever content the one before left.
  for (const int killAfterMs : {2, 5, 9, 14, 20, 27, 35, 44}) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      try {
        // Starts at 1, so the first write already changes the size from 2 MiB to 1 MiB; the many
        // rounds keep the child busy until it is killed.
        for (int i = 1; i <= 1000; ++i) IniFile(path).WriteString("Tovinex", "Data", values[i % 2]);
      } catch (...) {
        // Leaves without unwinding into the test framework or running the fixture's destructor,
        // which would remove the directory the parent still uses.
        _exit(1);
      }
      _exit(0);
    }
    QThread::msleep(static_cast<unsigned long>(killAfterMs));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, so nothing writes while the file is read below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that finished by itself was not interrupted, and the round would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended on its own after " << killAfterMs << " ms";
    const std::string now = ReadBytes(path);
    EXPECT_TRUE(now == first || now == second)
        << "killed after " << killAfterMs << " ms, the file holds " << now.size() << " bytes";
  }
}

TEST_F(IniFileTest, TheFileChangesOnlyAfterTheNewContentIsWritten) {
  // The hook captures nothing, so the path and the bytes it saw pass through static variables.
  static QString watched;
  static std::string seenAtHook;
  watched = path;
  WriteBytes(path, "[Tovinex]\r\nInterval=7\r\n");
  IniFile::SetBeforeReplaceHookForTesting([] { seenAtHook = ReadBytes(watched); });
  IniFile(path).WriteInteger("Tovinex", "Interval", 12);
  // Otherwise the hook would run again on writes of later tests in this process.
  IniFile::SetBeforeReplaceHookForTesting(nullptr);
  EXPECT_EQ(seenAtHook, "[Tovinex]\r\nInterval=7\r\n");
  EXPECT_EQ(ReadBytes(path), "[Tovinex]\r\nInterval=12\r\n");
}

}  // namespace
}  // namespace tovinex
