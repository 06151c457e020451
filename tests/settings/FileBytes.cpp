/*
 * Gives the settings tests whole-file reads and writes that throw on failure, a directory listing,
 * and a scoped limit that makes writes fail as on a full disk.
 */
#include "FileBytes.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <stdexcept>

namespace tovinex {

std::string ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return file.readAll().toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
    throw std::runtime_error("cannot write " + path.toStdString());
}

QStringList DirectoryEntries(const QString& directory) {
  // Hidden entries are included so that a leftover temporary file with a leading dot is seen too.
  return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool PermissionBitsBind() { return geteuid() != 0; }

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  previous_ = limit.rlim_cur;
  // Only the soft limit is lowered; the hard one stays, so an ordinary user can raise it again.
  limit.rlim_cur = bytes;
  // Past the limit a write fails with EFBIG instead of killing the process.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = previous_;
  setrlimit(RLIMIT_FSIZE, &limit);
  // Restored after the limit, so the signal is still ignored while the limit holds.
  std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace tovinex
