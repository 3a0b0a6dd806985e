#pragma once

#include <QElapsedTimer>
#include <QMetaObject>
#include <memory>

#include "platform/runtime/qt_work_queue.h"
#include "platform/runtime/runtime.h"

class QObject;

namespace corvane {

// The Runtime of the real program: the Qt event loop of the thread that makes it, which
// must be the thread of the QCoreApplication (or QApplication) that already exists.
// now() counts from the runtime's creation. The idle step runs each time the loop is about
// to wait for new events, so once per burst of events and never in a busy loop.
class QtRuntime : public Runtime {
 public:
  QtRuntime();
  ~QtRuntime() override;
  QtRuntime(const QtRuntime&) = delete;
  QtRuntime& operator=(const QtRuntime&) = delete;

  Millis now() const override;
  // Work still pending when the runtime is destroyed is dropped. Posted work shares one
  // queued Qt event per burst (see QtWorkQueue).
  void post(std::function<void()> work) override;
  // Posted like post(), without allocating.
  std::unique_ptr<PostedEvent> CreatePostedEvent(std::function<void()> work) override;
  void processEvents() override;
  void processEvents(Millis max_wait) override;
  void setIdleStep(std::function<void()> step) override;

  std::unique_ptr<TimerSource> CreateTimerSource(std::function<void()> fire) override;
  std::unique_ptr<UdpSocket> CreateUdpSocket() override;

  std::string LocalHostName() const override;
  std::optional<Ipv4> ResolveIpv4(std::string_view host) override;
  // Through Qt's lookup threads; the answer comes as an event of the loop. Dropped when the
  // runtime goes first.
  void ResolveIpv4Async(std::string host, std::function<void(std::optional<Ipv4>)> done) override;
  // The local address of a UDP socket connected (not sent on) to a public address.
  std::optional<Ipv4> OutboundAddress() override;

 private:
  void RunIdleStep();

  QElapsedTimer clock_;
  QtWorkQueue work_;
  std::unique_ptr<QObject> context_;
  QMetaObject::Connection idle_connection_;
  std::function<void()> idle_step_;
  bool idle_step_replaced_ = false;  // setIdleStep was called while the idle step ran
  bool in_idle_step_ = false;
  int waiting_ = 0;  // depth of processEvents(max_wait) calls
};

}  // namespace corvane
