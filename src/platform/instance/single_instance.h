#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

class QLocalSocket;

namespace corvane {

// Keeps to one running copy of the client per settings file. The first copy listens on a
// local socket named after the file (InstanceSocketPath); a later start connects to it,
// asks it to come to the front and ends. A socket left behind by a copy that crashed
// answers nobody, and the next copy that listens replaces it.
//
// The socket carries one line per connection: "raise", or a command for the running copy,
// which answers "ok" once its command handler has taken the line. Only the user can reach
// the socket (its folder is private to the user); a line longer than kMaxLine, or one
// that does not come within a few seconds, is dropped unread.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The longest line the socket takes, without its newline.
  static constexpr qint64 kMaxLine = 64;

  // What became of a command sent to the running copy.
  enum class SendResult {
    kNoCopy,   // no copy runs with this settings file
    kTaken,    // the running copy took the command
    kRefused,  // a copy runs, but it did not take the command (or did not answer in time)
  };
  // Takes a command line (without its newline) and says whether it was carried out.
  using CommandHandler = std::function<bool(const QByteArray& line)>;

  explicit SingleInstance(const QString& settings_file, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when a copy with the same settings file runs; it has been asked to come to
  // the front.
  bool RaiseRunningCopy();
  // Starts answering later starts; false when it cannot listen.
  bool Listen();
  // Sends `line` (without its newline) to the copy that runs with the same settings file
  // and waits a few seconds for its answer. Blocks: for a process that only sends.
  SendResult SendCommand(const QByteArray& line);
  // What is done with a command line that a later start sends; none: every command is
  // refused.
  void SetCommandHandler(CommandHandler handler) { handler_ = std::move(handler); }

  // The socket's path; empty when the user has no private folder for it.
  const QString& SocketPath() const { return path_; }

 signals:
  void raiseRequested();

 private:
  void Accept();
  void Read(QLocalSocket* socket);

  QString path_;
  QLocalServer server_;
  CommandHandler handler_;
};

}  // namespace corvane
