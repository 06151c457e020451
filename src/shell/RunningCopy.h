#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace tovinex {

// One running copy of the program per settings file. The first start with a
// settings file holds a mark named after the file's path for its whole run;
// a later start with the same file finds the mark, asks the copy holding it
// to bring its settings window forward, and goes no further: no window, no
// check, no write. Copies with settings files of their own (portable copies
// in different folders) run side by side.
class RunningCopy : public QObject {
  Q_OBJECT
 public:
  // Takes the mark, or asks the copy that holds it; after the application
  // object, before any window.
  explicit RunningCopy(const QString& settingsPath);
  ~RunningCopy() override;

  // Whether this start holds the mark, and so goes on.
  bool First() const { return first_; }

  struct Mark;

 signals:
  // A later start with the same settings file asked for the settings window.
  void SettingsWanted();

 private:
  std::unique_ptr<Mark> mark_;
  bool first_ = true;
};

// What names the mark: a digest of the settings file's full path, its folder
// taken as the file system resolves it, so that two ways to one file give
// one name and any path gives a name of letters and digits only.
QString RunningCopyKey(const QString& settingsPath);

}  // namespace tovinex
