#include "platform/runtime/qt_timer_source.h"

#include <QTimer>
#include <algorithm>
#include <climits>

namespace corvane {

QtTimerSource::QtTimerSource(std::function<void()> fire)
    : timer_(std::make_unique<QTimer>()), fire_(std::move(fire)) {
  // Voice and its watchdogs run on periods of a few tens of milliseconds.
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { OnTimeout(); });
}

QtTimerSource::~QtTimerSource() {
  timer_->stop();
  timer_->disconnect();
  // A QTimer must not be deleted from inside its own timeout signal; let the loop do it.
  if (destroyed_.InCallback()) timer_.release()->deleteLater();
}

void QtTimerSource::Start(Millis interval) {
  if (interval <= Millis(0)) {
    Stop();
    return;
  }
  timer_->start(static_cast<int>(std::min<Millis::rep>(interval.count(), INT_MAX)));
}

void QtTimerSource::Stop() {
  timer_->stop();
}

void QtTimerSource::OnTimeout() {
  DestroyedFlag::Scope scope(destroyed_);
  const std::function<void()> fire = fire_;
  try {
    fire();
  } catch (...) {
    // A failed tick never reaches the event loop.
  }
}

}  // namespace corvane
