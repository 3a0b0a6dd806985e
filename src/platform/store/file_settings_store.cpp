#include "platform/store/file_settings_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane {
namespace {

QString ToQString(const std::string& path) {
  return QString::fromStdString(path);
}

bool WriteAtomically(const QString& path, const std::string& bytes) {
  const bool is_new = !QFileInfo::exists(path);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // The store holds the private channel codes: a new file is for its owner only. An existing
  // file keeps the permissions it has.
  if (is_new) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // A write that fails leaves the old file in place: the temporary file is discarded when
  // commit() is not reached. The explicit flush matters: commit() notices only the errors
  // of writes that went straight to the file, not of the buffered bytes it flushes itself,
  // and would put a truncated file in place after a full disk.
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(bytes.data(), size) != size || !file.flush()) return false;
  return file.commit();
}

}  // namespace

std::string FileSettingsStore::DefaultPath(const EnvLookup& env) {
  return XdgConfigHome(env) + "/corvane/settings.ini";
}

bool FileSettingsStore::Open() {
  document_ = IniDocument();
  original_.clear();
  changed_ = false;
  readable_ = true;

  QFile file(ToQString(path_));
  if (!file.exists()) return true;  // a fresh store
  if (!file.open(QIODevice::ReadOnly)) {
    readable_ = false;
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    readable_ = false;
    return false;
  }
  original_.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  document_ = IniDocument::Parse(original_);
  return true;
}

bool FileSettingsStore::Close() {
  if (!changed_) return true;
  changed_ = false;
  if (!readable_) return false;

  const QString path = ToQString(path_);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  if (document_.damaged() && !SetDamagedFileAside()) return false;
  return WriteAtomically(path, document_.Serialize());
}

bool FileSettingsStore::SetDamagedFileAside() const {
  const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString base = ToQString(path_) + QStringLiteral(".damaged-") + stamp;
  QString aside = base;
  for (int n = 1; QFileInfo::exists(aside); ++n) aside = base + '-' + QString::number(n);
  return WriteAtomically(aside, original_);
}

std::optional<StoredValue> FileSettingsStore::Find(std::string_view section,
                                                   std::string_view key) const {
  if (!readable_) return std::nullopt;
  return document_.Find(section, key);
}

bool FileSettingsStore::Put(std::string_view section, std::string_view key, StoredValue value) {
  if (document_.Put(section, key, value)) changed_ = true;
  return true;
}

}  // namespace corvane
