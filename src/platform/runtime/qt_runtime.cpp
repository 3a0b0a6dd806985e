#include "platform/runtime/qt_runtime.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QHostInfo>
#include <QObject>
#include <QThread>
#include <stdexcept>

#include "platform/runtime/qt_host_lookup.h"
#include "platform/runtime/qt_timer_source.h"
#include "platform/runtime/qt_udp_socket.h"

namespace corvane {

QtRuntime::QtRuntime() : context_(std::make_unique<QObject>()) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || app->thread() != QThread::currentThread()) {
    throw std::logic_error("QtRuntime needs the thread of an existing QCoreApplication");
  }
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr) throw std::logic_error("QtRuntime needs an event dispatcher");
  idle_connection_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                      context_.get(), [this] { RunIdleStep(); });
  clock_.start();
}

QtRuntime::~QtRuntime() {
  QObject::disconnect(idle_connection_);
}

Millis QtRuntime::now() const {
  return Millis(clock_.elapsed());
}

void QtRuntime::post(std::function<void()> work) {
  QMetaObject::invokeMethod(
      context_.get(),
      [work = std::move(work)] {
        try {
          work();
        } catch (...) {
          // Posted work that fails never reaches the event loop.
        }
      },
      Qt::QueuedConnection);
}

void QtRuntime::processEvents() {
  QCoreApplication::processEvents();
}

void QtRuntime::setIdleStep(std::function<void()> step) {
  idle_step_ = std::move(step);
}

void QtRuntime::RunIdleStep() {
  // A nested loop started by the idle step itself (a modal dialog) does not run it again.
  if (in_idle_step_ || !idle_step_) return;
  in_idle_step_ = true;
  const std::function<void()> step = idle_step_;
  try {
    step();
  } catch (...) {
    // A failed idle step is dropped; the next idle period runs it again.
  }
  in_idle_step_ = false;
}

std::unique_ptr<TimerSource> QtRuntime::CreateTimerSource(std::function<void()> fire) {
  return std::make_unique<QtTimerSource>(std::move(fire));
}

std::unique_ptr<UdpSocket> QtRuntime::CreateUdpSocket() {
  return std::make_unique<QtUdpSocket>();
}

std::string QtRuntime::LocalHostName() const {
  return QHostInfo::localHostName().toStdString();
}

std::optional<Ipv4> QtRuntime::ResolveIpv4(std::string_view host) {
  return LookUpIpv4(host);
}

}  // namespace corvane
