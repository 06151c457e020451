/*
 * Turns a settings file's path into a fixed-length hexadecimal name.
 */
#include "RunningCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace tovinex {

QString RunningCopyKey(const QString& settingsPath) {
  const QFileInfo file(settingsPath);
  // Empty when the folder does not exist; the unresolved absolute path then serves instead.
  const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
  const QString path = (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
  return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

}  // namespace tovinex
