#include "platform/wave/audio_thread.h"

#include <QMetaObject>

namespace corvane {

std::shared_ptr<AudioThread> AudioThread::Acquire() {
  static std::weak_ptr<AudioThread> running;
  std::shared_ptr<AudioThread> thread = running.lock();
  if (!thread) {
    thread = std::make_shared<AudioThread>();
    running = thread;
  }
  return thread;
}

AudioThread::AudioThread() : context_(new QObject) {
  thread_.setObjectName(QStringLiteral("corvane-audio"));
  context_->moveToThread(&thread_);
  // Above the main thread where the system lets us: its work is short and must be on time.
  thread_.start(QThread::TimeCriticalPriority);
}

AudioThread::~AudioThread() {
  // A thread deletes the objects left to it when it finishes.
  context_->deleteLater();
  thread_.quit();
  thread_.wait();
}

void AudioThread::Run(const std::function<void()>& work) {
  QMetaObject::invokeMethod(context_, work, Qt::BlockingQueuedConnection);
}

}  // namespace corvane
