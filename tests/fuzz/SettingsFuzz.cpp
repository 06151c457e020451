// A settings file of arbitrary bytes read, saved and read again, as the
// program does it key by key but over the text alone. The second read gives
// the values saved; each save changes at most the text of its key's line (or
// adds lines); keys nobody saved read the same; saving again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "IntegerText.h"
#include "ProfileText.h"

namespace {

using tovinex::ReadProfileString;

constexpr std::string_view kSection = "Tovinex";

struct OtherKey {
  std::string_view section, key;
};
// Neighbours of the saved keys: same section, same key in other sections,
// names that differ by a letter, and names of other programs.
constexpr OtherKey kOtherKeys[] = {
    {"Tovinex", "Version"}, {"Tovinex", "Intervals"}, {"Tovinex", "rn"},   {"Other", "Interval"},
    {"Tovinex2", "rnd"},    {"Window", "Left"},       {"tovinex", "Left"}, {"Other", "x"},
};

// Names the broken invariant before the abort that libFuzzer reports.
#define Require(condition) \
  ((condition) ? void() : (std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition), std::abort()))

struct Values {
  std::int32_t Interval = 5;
  bool Autostart = false;
  bool rnd = false;
  bool operator==(const Values&) const = default;
};

std::int32_t ReadInteger(std::string_view text, std::string_view key, std::int32_t defaultValue) {
  return tovinex::ParseInteger(ReadProfileString(text, kSection, key).value_or("")).value_or(defaultValue);
}

Values Read(std::string_view text) {
  Values values;
  values.Interval = ReadInteger(text, "Interval", 5);
  values.Autostart = ReadInteger(text, "Autostart", 0) != 0;
  values.rnd = ReadInteger(text, "rnd", 0) != 0;
  return values;
}

bool HasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// One key written: the bytes that left the text lie within one line.
std::string Write(const std::string& text, std::string_view key, const std::string& value) {
  std::string written = tovinex::WriteProfileString(text, kSection, key, value);
  Require(ReadProfileString(written, kSection, key) == value);
  std::size_t prefix = 0;
  while (prefix < text.size() && prefix < written.size() && text[prefix] == written[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < text.size() - prefix && suffix < written.size() - prefix &&
         text[text.size() - 1 - suffix] == written[written.size() - 1 - suffix]) {
    ++suffix;
  }
  Require(!HasLineEnd(std::string_view(text).substr(prefix, text.size() - suffix - prefix)));
  return written;
}

std::string Save(const std::string& text, const Values& values) {
  std::string saved = Write(text, "Interval", std::to_string(values.Interval));
  saved = Write(saved, "Autostart", values.Autostart ? "1" : "0");
  return Write(saved, "rnd", values.rnd ? "1" : "0");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Values values = Read(text);
  const std::string saved = Save(text, values);
  Require(Read(saved) == values);
  for (const OtherKey& other : kOtherKeys) {
    Require(ReadProfileString(text, other.section, other.key) ==
            ReadProfileString(saved, other.section, other.key));
  }
  Require(Save(saved, values) == saved);
  return 0;
}
