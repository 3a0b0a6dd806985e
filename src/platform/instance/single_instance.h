#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace corvane {

// Keeps to one running copy of the client per settings file. The first copy listens on a
// local socket named after the file (InstanceSocketPath); a later start connects to it,
// asks it to come to the front and ends. A socket left behind by a copy that crashed
// answers nobody, and the next copy that listens replaces it.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(const QString& settings_file, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when a copy with the same settings file runs; it has been asked to come to
  // the front.
  bool RaiseRunningCopy();
  // Starts answering later starts; false when it cannot listen.
  bool Listen();

  // The socket's path; empty when the user has no private folder for it.
  const QString& SocketPath() const { return path_; }

 signals:
  void raiseRequested();

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  QString path_;
  QLocalServer server_;
};

}  // namespace corvane
