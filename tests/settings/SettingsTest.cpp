/*
 * Tests how the program's settings go to and from an INI file, using real files in a temporary
 * directory. SettingsPath derives the file's name from the executable's, LoadSettings turns the
 * file into a StoredSettings, and SaveSettings writes the three values back into the text already
 * there. Loading is expected to fall back to defaults on missing or unusable input, while a save
 * that cannot be completed must throw and leave the old content. The main table runs load, save
 * and load again on one file and compares bytes as well as values.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <stdexcept>

#include "FileBytes.h"

namespace tovinex {

// Kept out of the unnamed namespace, together with PrintTo, so that GoogleTest's templates can
// find both by argument-dependent lookup. A field added to StoredSettings has to be added here
// too, or the tests will not notice when it differs.
bool operator==(const StoredSettings& a, const StoredSettings& b) {
  return a.Interval == b.Interval && a.Autostart == b.Autostart && a.rnd == b.rnd;
}

void PrintTo(const StoredSettings& s, std::ostream* out) {
  *out << "{Interval " << s.Interval << ", Autostart " << s.Autostart << ", rnd " << s.rnd << "}";
}

namespace {

using namespace std::string_literals;

// Compares without printing megabytes on a failure.
testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  // Ends at the first differing byte, or at the shorter length if one string begins with the
  // other. For "abc" and "abcd" it is 3, so it never passes either size and substr cannot throw;
  // the shorter side then prints as an empty string.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                     << ", first difference at " << at << ": "
                                     << testing::PrintToString(actual.substr(at, 40)) << " instead of "
                                     << testing::PrintToString(expected.substr(at, 40));
}

// What a save of default settings adds to a file without the section. The order of the keys
// matters, as missing ones are appended as Interval, Autostart, rnd.
const std::string kDefaultSection = "[Tovinex]\r\nInterval=5\r\nAutostart=0\r\nrnd=0\r\n";

TEST(SettingsPath, ReplacesOrAddsTheExtensionOfTheFileName) {
  // Only the last dot of the file name counts, so Tovinex.tar.gz loses just .gz. A dot in a
  // directory name, as in my.apps, must not be taken for the start of an extension.
  const std::pair<QString, QString> cases[] = {
      {"/opt/tovinex/Tovinex", "/opt/tovinex/Tovinex.ini"},
      {"/opt/tovinex/Tovinex.exe", "/opt/tovinex/Tovinex.ini"},
      {"/opt/tovinex/Tovinex.tar.gz", "/opt/tovinex/Tovinex.tar.ini"},
      {"/opt/tovinex/Tovinex.", "/opt/tovinex/Tovinex.ini"},
      {"/opt/my.apps/Tovinex", "/opt/my.apps/Tovinex.ini"},
      {"/opt/my.apps/Tovinex.bin", "/opt/my.apps/Tovinex.ini"},
      {QString::fromUtf16(u"/home/вася/Товинекс"), QString::fromUtf16(u"/home/вася/Товинекс.ini")},
  };
  for (const auto& [executable, expected] : cases) EXPECT_EQ(SettingsPath(executable), expected);
}

class SettingsTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  // Must stay declared after dir, because members are initialised in that order and the path is
  // built from the directory. GoogleTest makes a new fixture for each test, so no test sees a file
  // left by another.
  const QString path = dir.filePath("Tovinex.ini");
};

TEST_F(SettingsTest, NoFileGivesTheDefaultsAndSavingCreatesIt) {
  EXPECT_EQ(LoadSettings(path), StoredSettings{});
  SaveSettings(path, LoadSettings(path));
  EXPECT_EQ(ReadBytes(path), kDefaultSection);
  // All three keys exist by now, so their values are replaced where they stand and the order of
  // the lines stays the same.
  SaveSettings(path, {30, true, true});
  EXPECT_EQ(ReadBytes(path), "[Tovinex]\r\nInterval=30\r\nAutostart=1\r\nrnd=1\r\n");
  EXPECT_EQ(LoadSettings(path), (StoredSettings{30, true, true}));
}

// Each file is loaded, then what was loaded is saved, as a run of the program
// without changes does.
TEST_F(SettingsTest, AnyFileLoadsAndSavesKeepingEveryOtherByte) {
  struct Case {
    const char* what;
    std::string before;
    StoredSettings loaded;
    std::string after;
  };
  std::string junk;
  // Holds all 256 byte values once, CR, LF, brackets and = among them. It ends in 0xFF and not in
  // a line end, which is why the expected result has a CR LF before the new section.
  for (int byte = 0; byte < 256; ++byte) junk += static_cast<char>(byte);
  const std::string longLine(10 << 20, 'x');
  const std::string longNumber(10 << 20, '1');
  std::string sectionsBefore, sectionsAfter;
  // The sections on both sides hold Interval and rnd keys of their own, so a search that strayed
  // out of [tovinex] would load a wrong value and a save could change a wrong line.
  for (int i = 0; i < 3000; ++i) {
    sectionsBefore += "[S" + std::to_string(i) + "]\r\nInterval=" + std::to_string(i) + "\r\n";
    sectionsAfter += "[T" + std::to_string(i) + "]\r\nrnd=1\r\n";
  }
  // Unusable numbers load as that field's default and are overwritten by it on saving. Usable ones
  // are normalised: 0x0A is saved as 10, and a nonzero rnd such as 2 or -1 loads as true and is
  // saved as 1. Interval is not limited to a range here, so -5, 0 and 31 survive. In the NUL row
  // the literals are split after \0 because "\05" would be read as a single octal escape.
  const Case cases[] = {
      {"empty", "", {}, kDefaultSection},
      {"binary junk", junk, {}, junk + "\r\n" + kDefaultSection},
      {"NUL bytes",
       "[Tovinex]\r\nInterval=1\0"
       "5\r\n\0\0\0\r\nrnd=\0"
       "1\r\n"s,
       {},
       "[Tovinex]\r\nInterval=5\r\n\0\0\0\r\nrnd=0\r\nAutostart=0\r\n"s},
      {"UTF-8 byte-order mark",
       "\xEF\xBB\xBF[Tovinex]\r\nInterval=9\r\nrnd=1\r\n",
       {},
       "\xEF\xBB\xBF[Tovinex]\r\nInterval=9\r\nrnd=1\r\n" + kDefaultSection},
      {"a 10 MiB single line", longLine, {}, longLine + "\r\n" + kDefaultSection},
      {"a 10 MiB value",
       "[Tovinex]\r\nrnd=" + longNumber,
       {},
       "[Tovinex]\r\nrnd=0\r\nInterval=5\r\nAutostart=0\r\n"},
      {"thousands of sections",
       sectionsBefore + "[tovinex]\r\nInterval=12\r\nrnd=-1\r\n" + sectionsAfter,
       {12, false, true},
       sectionsBefore + "[tovinex]\r\nInterval=12\r\nrnd=1\r\nAutostart=0\r\n" + sectionsAfter},
      {"header without ]", "[Tovinex\r\nInterval=9\r\n", {}, "[Tovinex\r\nInterval=9\r\n" + kDefaultSection},
      {"overflowing values",
       "[Tovinex]\r\nInterval=99999999999\r\nAutostart=$123456789\r\nrnd=-2147483649\r\n",
       {},
       kDefaultSection},
      {"Interval -5",
       "[Tovinex]\r\nInterval=-5\r\n",
       {-5, false, false},
       "[Tovinex]\r\nInterval=-5\r\nAutostart=0\r\nrnd=0\r\n"},
      {"Interval 0",
       "[Tovinex]\r\nInterval=0\r\n",
       {0, false, false},
       "[Tovinex]\r\nInterval=0\r\nAutostart=0\r\nrnd=0\r\n"},
      {"Interval 31",
       "[Tovinex]\r\nInterval=31\r\n",
       {31, false, false},
       "[Tovinex]\r\nInterval=31\r\nAutostart=0\r\nrnd=0\r\n"},
      {"Interval 2147483648", "[Tovinex]\r\nInterval=2147483648\r\n", {}, kDefaultSection},
      {"Interval 0x", "[Tovinex]\r\nInterval=0x\r\n", {}, kDefaultSection},
      {"Interval $", "[Tovinex]\r\nInterval=$\r\n", {}, kDefaultSection},
      {"Interval 0x0A",
       "[Tovinex]\r\nInterval=0x0A\r\n",
       {10, false, false},
       "[Tovinex]\r\nInterval=10\r\nAutostart=0\r\nrnd=0\r\n"},
      {"Interval a word", "[Tovinex]\r\nInterval=ten\r\n", {}, kDefaultSection},
      {"rnd 2",
       "[Tovinex]\r\nrnd=2\r\n",
       {5, false, true},
       "[Tovinex]\r\nrnd=1\r\nInterval=5\r\nAutostart=0\r\n"},
      {"other sections, comments and spellings",
       "; note\r\n[Other]\r\nInterval=9\r\n\r\n[TOVINEX] old\r\n  interval = \"0x0A\"\n"
       "rnd=yes\r\n\r\n[Last]\r\nk=v",
       {10, false, false},
       "; note\r\n[Other]\r\nInterval=9\r\n\r\n[TOVINEX] old\r\ninterval=10\nrnd=0\r\nAutostart=0\r\n"
       "\r\n[Last]\r\nk=v"},
  };
  for (const auto& c : cases) {
    WriteBytes(path, c.before);
    const StoredSettings loaded = LoadSettings(path);
    EXPECT_EQ(loaded, c.loaded) << c.what;
    SaveSettings(path, loaded);
    EXPECT_TRUE(SameBytes(ReadBytes(path), c.after)) << c.what;
    // A second load must agree with the first, so that repeated runs do not make the settings
    // drift.
    EXPECT_EQ(LoadSettings(path), loaded) << c.what;
  }
}

TEST_F(SettingsTest, AFileThatIsADirectoryLoadsTheDefaultsAndRefusesTheSave) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("Tovinex.ini"));
  // Loading does not throw even though the path exists and cannot be read as a file; only the save
  // reports the problem.
  EXPECT_EQ(LoadSettings(path), StoredSettings{});
  try {
    SaveSettings(path, {});
    ADD_FAILURE() << "the save was not refused";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), ("Unable to write to " + path.toStdString()).c_str());
  }
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(SettingsTest, ARefusedWriteSkipsTheWritesAfterIt) {
  // The disk holds the file with "rnd=0" added but not with "Autostart=0"
  // added, so a save that went on after the refused Autostart would store rnd.
  const std::string old = "[Tovinex]\r\nInterval=5\r\n";
  WriteBytes(path, old);
  try {
    // The old text has 23 bytes and "rnd=0\r\n" has 7, so the limit is 30. Adding
    // "Autostart=0\r\n" would need 36 and is refused. The limit is a local of the try block, so it
    // is destroyed before the handler and the final ReadBytes run.
    const FileSizeLimit diskFull(old.size() + std::string("rnd=0\r\n").size());
    SaveSettings(path, {});
    ADD_FAILURE() << "the save was not refused";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(e.what(), "Unable to write to " + path.toStdString());
  }
  EXPECT_EQ(ReadBytes(path), old);
}

TEST_F(SettingsTest, AReadOnlyDirectoryRefusesTheSaveAndKeepsTheFile) {
  if (!PermissionBitsBind()) GTEST_SKIP() << "root writes through permission bits";
  const std::string old = "[Tovinex]\r\nInterval=7\r\n";
  WriteBytes(path, old);
  const auto permissions = QFile::permissions(dir.path());
  // Takes the write permission from the directory and leaves the file's own permissions alone. A
  // save that simply overwrote the file in place would not be stopped by this, so the test also
  // depends on the save needing to write to the directory.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  EXPECT_THROW(SaveSettings(path, {12, false, false}), std::runtime_error);
  // Reached even if the expectation above fails, as EXPECT_THROW does not leave the test. Without
  // it the temporary directory could not be emptied and removed.
  QFile::setPermissions(dir.path(), permissions);
  EXPECT_EQ(ReadBytes(path), old);
}

}  // namespace
}  // namespace tovinex
