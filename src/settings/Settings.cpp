/*
 * Maps the three settings to keys of one INI section, each read or written by its own IniFile
 * call.
 */
#include "Settings.h"

#include "IniFile.h"

namespace tovinex {

namespace {
constexpr const char* kSection = "Tovinex";
}

QString SettingsPath(const QString& executablePath) {
  // A dot before the name belongs to a directory: in "/opt/app.d/tool" the dot is at 8 and the
  // name starts at 11, so the result is "/opt/app.d/tool.ini".
  const qsizetype nameStart = executablePath.lastIndexOf(u'/') + 1;
  const qsizetype dot = executablePath.lastIndexOf(u'.');
  return executablePath.left(dot >= nameStart ? dot : executablePath.size()) + QStringLiteral(".ini");
}

StoredSettings LoadSettings(const QString& path) {
  const IniFile ini(path);
  StoredSettings settings;
  settings.Interval = ini.ReadInteger(kSection, "Interval", 5);
  settings.Autostart = ini.ReadBool(kSection, "Autostart", false);
  settings.rnd = ini.ReadBool(kSection, "rnd", false);
  return settings;
}

void SaveSettings(const QString& path, const StoredSettings& settings) {
  IniFile ini(path);
  // Each call replaces the file separately, so when a later one throws, the keys written before it
  // keep their new values.
  ini.WriteInteger(kSection, "Interval", settings.Interval);
  ini.WriteBool(kSection, "Autostart", settings.Autostart);
  ini.WriteBool(kSection, "rnd", settings.rnd);
}

}  // namespace tovinex
