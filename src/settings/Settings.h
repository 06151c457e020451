#pragma once
// The program's three settings, kept between runs in an INI file beside the
// executable.

#include <QString>

namespace tovinex {

// The settings as the file holds them. Interval is in minutes and is not
// brought into range here: the settings window's field does that.
struct StoredSettings {
  int Interval = 5;
  bool Autostart = false;
  bool rnd = false;
};

// The executable's full path with the extension of its file name replaced by
// ".ini", or ".ini" appended when the name has none.
QString SettingsPath(const QString& executablePath);

// Reads "Interval", then "Autostart", then "rnd" of section "Tovinex"; what is
// missing or does not parse gives the default. Never fails.
StoredSettings LoadSettings(const QString& path);

// Writes "Interval", then "Autostart", then "rnd"; the first refused write
// throws std::runtime_error "Unable to write to <path>" and the rest are
// skipped. Every other byte of the file stays.
void SaveSettings(const QString& path, const StoredSettings& settings);

}  // namespace tovinex
