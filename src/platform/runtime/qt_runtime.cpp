#include "platform/runtime/qt_runtime.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QHostInfo>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cstdint>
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
  work_.Push(std::move(work));
}

std::unique_ptr<PostedEvent> QtRuntime::CreatePostedEvent(std::function<void()> work) {
  return std::make_unique<QtPostedEvent>(work_, std::move(work));
}

void QtRuntime::processEvents() {
  QCoreApplication::processEvents();
}

void QtRuntime::processEvents(Millis max_wait) {
  // The timer only wakes the wait; the loop returns after the first burst of events.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(static_cast<int>(std::clamp<Millis::rep>(max_wait.count(), 0, INT32_MAX)));
  ++waiting_;
  try {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  } catch (...) {
    --waiting_;
    throw;
  }
  --waiting_;
}

void QtRuntime::setIdleStep(std::function<void()> step) {
  idle_step_ = std::move(step);
  idle_step_replaced_ = true;
}

void QtRuntime::RunIdleStep() {
  // A nested loop started by the idle step itself (a modal dialog) does not run it again.
  // Nor does a wait inside a handler: the step runs when that handler has returned.
  if (in_idle_step_ || waiting_ > 0 || !idle_step_) return;
  in_idle_step_ = true;
  // The step runs out of the member, not from a copy (a copy may allocate, every idle
  // period), and goes back unless it replaced itself meanwhile.
  std::function<void()> step = std::move(idle_step_);
  idle_step_ = nullptr;
  idle_step_replaced_ = false;
  try {
    step();
  } catch (...) {
    // A failed idle step is dropped; the next idle period runs it again.
  }
  if (!idle_step_replaced_) idle_step_ = std::move(step);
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

void QtRuntime::ResolveIpv4Async(std::string host, std::function<void(std::optional<Ipv4>)> done) {
  if (host.empty() || ParseIpv4(host)) {
    done(LookUpIpv4(host));
    return;
  }
  QHostInfo::lookupHost(QString::fromStdString(host), context_.get(),
                        [done = std::move(done)](const QHostInfo& info) {
                          try {
                            done(FirstIpv4(info));
                          } catch (...) {
                            // As every callback of the loop: a failed step is dropped.
                          }
                        });
}

std::optional<Ipv4> QtRuntime::OutboundAddress() {
  // Connecting a UDP socket only picks the route and the local address; nothing is sent.
  // The destination is a documentation address, reached through the default route.
  QUdpSocket probe;
  probe.connectToHost(QHostAddress(QStringLiteral("192.0.2.1")), 9);
  if (!probe.waitForConnected(1000)) return std::nullopt;
  bool ok = false;
  const quint32 address = probe.localAddress().toIPv4Address(&ok);
  if (!ok || address == 0) return std::nullopt;
  return Ipv4{address};
}

}  // namespace corvane
