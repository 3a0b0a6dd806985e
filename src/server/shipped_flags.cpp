/*
 * Returns the first candidate that is a directory, path cleaned: the folder beside the running
 * program first, then the build-time source folder. Otherwise it returns an empty string.
 */
#include "server/shipped_flags.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace corvane {

QString ShippedFlagsFolder() {
  const QString candidates[] = {
      QDir(QCoreApplication::applicationDirPath()).filePath(CORVANE_INSTALLED_FLAGS),
      QStringLiteral(CORVANE_SOURCE_FLAGS),
  };
  for (const QString& folder : candidates) {
    if (QFileInfo(folder).isDir()) return QDir::cleanPath(folder);
  }
  return {};
}

}  // namespace corvane
