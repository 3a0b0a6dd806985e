#include "platform/instance/socket_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace corvane {
namespace {

// The user's own folder under the temporary folder, made private if it is not yet; empty
// when it cannot be made or belongs to someone else.
QString PrivateTempFolder() {
  const QString folder = QDir::tempPath() + QStringLiteral("/corvane-%1").arg(getuid());
  const QByteArray native = QFile::encodeName(folder);
  if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
    return {};
  }
  if ((info.st_mode & 0777) != 0700 && chmod(native.constData(), 0700) != 0) return {};
  return folder;
}

QString RuntimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
  return PrivateTempFolder();
}

}  // namespace

QString InstanceSocketPath(const QString& settings_file) {
  const QString folder = RuntimeFolder();
  if (folder.isEmpty()) return {};
  const QByteArray key = QFileInfo(settings_file).absoluteFilePath().toUtf8();
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
  return folder + QStringLiteral("/corvane-") + QString::fromLatin1(hash.left(16).toHex());
}

}  // namespace corvane
