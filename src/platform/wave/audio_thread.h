#pragma once

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

namespace corvane {

// The thread the output streams run on, so that a busy main loop (a window being drawn, a
// burst of datagrams, a slow disk) never starves the sound server of the bytes it was
// already given. It runs an event loop of its own for the streams' timers and nothing else.
//
// There is one such thread while any output stream exists: Acquire starts it, and it ends
// when the last holder lets go. Acquire and the holders' calls come from the main thread.
class AudioThread {
 public:
  // The running audio thread, started on first use.
  static std::shared_ptr<AudioThread> Acquire();

  AudioThread();
  ~AudioThread();
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;

  // Runs `work` on the audio thread and returns once it has run.
  void Run(const std::function<void()>& work);

 private:
  QThread thread_;
  QObject* context_;  // lives on the thread, queued calls run there; deleted by it at its end
};

}  // namespace corvane
