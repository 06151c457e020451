/*
 * Finds and replaces values in INI text held in memory. FindKey walks the text line by line, with
 * LineAt setting the bounds and Parse classifying the content, and stops at the key or at the end
 * of its section. Reading and writing share that search, so a write changes the very line a read
 * would use. The places and names found are views and offsets into the caller's text, which must
 * therefore stay unchanged until the result is built.
 */
#include "ProfileText.h"

namespace tovinex {

namespace {

constexpr std::string_view kBlanks = "\t\n\v\f\r \x1A";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes outside A-Z compare exactly, so Cyrillic names that differ only in case are different
// names.
bool SameName(std::string_view a, std::string_view b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// One line: its text is [begin, textEnd), its line end [textEnd, end).
struct Line {
  std::size_t begin = 0, textEnd = 0, end = 0;
  bool HasLineEnd() const { return end > textEnd; }
};

Line LineAt(std::string_view text, std::size_t begin) {
  Line line{begin, text.find_first_of(kLineEnd, begin), 0};
  if (line.textEnd == std::string_view::npos) line.textEnd = text.size();
  line.end = line.textEnd;
  // CR LF counts as one line end: in "a\r\nb" the first line has textEnd 1 and end 3. At least one
  // byte is consumed even for an empty line, which keeps FindKey's loop advancing.
  if (line.end < text.size()) line.end += text.compare(line.end, 2, kLineEnd) == 0 ? 2 : 1;
  return line;
}

enum class LineKind { Blank, Section, Comment, Key };

struct ParsedLine {
  LineKind kind = LineKind::Blank;
  std::string_view name;                  // the section's or the key's name
  std::optional<std::string_view> value;  // a key's value, when its line has "="
};

ParsedLine Parse(std::string_view lineText) {
  const std::string_view s = Trim(lineText);
  if (s.empty()) return {};
  if (s.front() == '[') {
    const std::size_t close = s.rfind(']');
    // A "[" without any "]" falls through and is read as a key: "[a=b" holds key "[a" with value
    // "b".
    if (close != std::string_view::npos) return {LineKind::Section, Trim(s.substr(1, close - 1)), {}};
  }
  if (s.front() == ';') return {LineKind::Comment, {}, {}};
  const std::size_t equals = s.find('=');
  if (equals == std::string_view::npos) return {LineKind::Key, s, {}};
  return {LineKind::Key, Trim(s.substr(0, equals)), Trim(s.substr(equals + 1))};
}

// Where a key of the first section of a name is, or would go.
struct KeyPlace {
  bool sectionFound = false;
  Line lastSectionLine;  // the section's last non-blank line, its header at least
  std::optional<Line> keyLine;
  ParsedLine key;
};

KeyPlace FindKey(std::string_view text, std::string_view section, std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  KeyPlace place;
  for (std::size_t at = 0; at < text.size();) {
    const Line line = LineAt(text, at);
    at = line.end;
    const ParsedLine parsed = Parse(text.substr(line.begin, line.textEnd - line.begin));
    if (parsed.kind == LineKind::Blank) continue;
    if (parsed.kind == LineKind::Section) {
      // The next header ends the search, even one that repeats the same name.
      if (place.sectionFound) break;
      place.sectionFound = SameName(parsed.name, section);
      if (place.sectionFound) place.lastSectionLine = line;
      continue;
    }
    if (!place.sectionFound) continue;
    // Comments move this place along but blank lines do not, so a new key lands above the blank
    // lines that separate two sections.
    place.lastSectionLine = line;
    if (parsed.kind == LineKind::Key && SameName(parsed.name, key)) {
      place.keyLine = line;
      place.key = parsed;
      break;
    }
  }
  return place;
}

std::string_view Unquote(std::string_view value) {
  // The size check keeps a lone quote from serving as both the opening and the closing one.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

std::optional<std::string> ReadProfileString(std::string_view text, std::string_view section,
                                             std::string_view key) {
  const KeyPlace place = FindKey(text, section, key);
  // A matching line without "=" has already ended the search, so a later line with the same key
  // and a value is not consulted.
  if (!place.keyLine || !place.key.value) return std::nullopt;
  // Quotes go before the cut; the other way round, a long value would lose its closing quote and
  // keep the opening one.
  return std::string(Unquote(*place.key.value).substr(0, kMaxProfileValueLength));
}

std::string WriteProfileString(std::string_view text, std::string_view section, std::string_view key,
                               std::string_view value) {
  const KeyPlace place = FindKey(text, section, key);
  std::string result;
  result.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  const auto appendEntry = [&](std::string_view name) { ((result += name) += '=') += value; };
  if (place.keyLine) {
    // The whole line text is replaced, blanks around the name and "=" included: "  Key = 1" set to
    // 5 becomes "Key=5".
    result += text.substr(0, place.keyLine->begin);
    appendEntry(place.key.name);
    result += text.substr(place.keyLine->textEnd);
  } else if (place.sectionFound) {
    const Line& after = place.lastSectionLine;
    result += text.substr(0, after.end);
    // A section line that ends the text without a line end needs one first, or the entry would run
    // into it: "[T]" would become "[T]a=1".
    if (!after.HasLineEnd()) result += kLineEnd;
    appendEntry(Trim(key));
    result += kLineEnd;
    result += text.substr(after.end);
  } else {
    result += text;
    if (!text.empty() && text.back() != '\r' && text.back() != '\n') result += kLineEnd;
    ((result += '[') += Trim(section)) += ']';
    result += kLineEnd;
    appendEntry(Trim(key));
    result += kLineEnd;
  }
  return result;
}

}  // namespace tovinex
