/*
 * Exercises QtRuntime against real loopback sockets, Qt timers and its posted-work queue, all
 * driven by nested QEventLoops in wall time rather than a simulated clock. RunLoopUntil is the
 * shared pump: each test sets up sockets, timers or posted work, then spins the loop until a
 * predicate over captured state holds or a deadline passes. Listening binds a runtime socket on
 * loopback and appends every datagram to a caller-owned vector, so that vector must outlive the
 * socket. Each test gets a fresh QtRuntime from the fixture.
 */
#include "platform/runtime/qt_runtime.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/timer.h"

namespace corvane {
namespace {

using std::chrono_literals::operator""ms;

constexpr Ipv4 kLoopback{0x7F000001};

// Views the characters as bytes without copying, so the span is only valid while the text's
// storage lives; a temporary such as "pong:" + text lasts until the end of the SendTo call that
// uses it.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Runs the event loop until `done` holds or `timeout_ms` of wall time has passed.
bool RunLoopUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
  // Checking first lets an already-satisfied condition return without entering a loop at all.
  if (done()) return true;
  QEventLoop loop;
  QTimer check;
  // The predicate is not told when state changes, so a 1 ms poll keeps the wait short once it
  // becomes true.
  check.setInterval(1);
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  // Both the deadline and the poll quit the same loop; the final done() decides the result, so a
  // condition that turns true just as the deadline fires still counts as success.
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  check.start();
  loop.exec();
  return done();
}

// One datagram as a receive handler saw it: the payload as text and the endpoint it came from.
struct Received {
  std::string text;
  Endpoint from;
};

// A socket of the runtime bound on loopback that keeps what it receives.
std::unique_ptr<UdpSocket> Listening(Runtime& runtime, std::vector<Received>& inbox) {
  auto socket = runtime.CreateUdpSocket();
  // EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value; a
  // failed bind marks the test failed but the socket is still returned.
  EXPECT_TRUE(socket->Bind("127.0.0.1", 0));
  // The handler holds inbox by reference, so inbox must live as long as the socket or the handler
  // must be replaced first.
  socket->SetReceiveHandler([&inbox](std::span<const std::uint8_t> data, const Endpoint& from) {
    inbox.push_back({std::string(data.begin(), data.end()), from});
  });
  return socket;
}

class QtRuntimeTest : public testing::Test {
 protected:
  QtRuntime runtime_;
};

// Port 0 lets the system choose, hence the nonzero checks; b then echoes "pong:" plus each payload
// back to its source, so at_a reaching two proves both datagrams, the empty one included, made the
// round trip and carried a usable source endpoint.
TEST_F(QtRuntimeTest, SocketsExchangeDatagramsWithTheirSourceEndpoints) {
  std::vector<Received> at_a;
  std::vector<Received> at_b;
  auto a = Listening(runtime_, at_a);
  auto b = Listening(runtime_, at_b);
  ASSERT_NE(a->LocalPort(), 0);
  ASSERT_NE(b->LocalPort(), 0);
  // Replacing the handler set by Listening sends later datagrams only here; at_b is still filled
  // so the test can inspect what b received.
  b->SetReceiveHandler([&](std::span<const std::uint8_t> data, const Endpoint& from) {
    at_b.push_back({std::string(data.begin(), data.end()), from});
    b->SendTo(Bytes("pong:" + at_b.back().text), from);
  });
  ASSERT_TRUE(a->SendTo(Bytes("one"), Endpoint{kLoopback, b->LocalPort()}));
  // A zero-length datagram must be delivered too; its echo is "pong:" alone.
  ASSERT_TRUE(a->SendTo(Bytes(""), Endpoint{kLoopback, b->LocalPort()}));
  ASSERT_TRUE(RunLoopUntil([&] { return at_a.size() == 2; }));
  EXPECT_EQ(at_b[0].text, "one");
  EXPECT_EQ(at_b[1].text, "");
  EXPECT_EQ(at_b[0].from, (Endpoint{kLoopback, a->LocalPort()}));
  EXPECT_EQ(at_a[0].text, "pong:one");
  EXPECT_EQ(at_a[0].from, (Endpoint{kLoopback, b->LocalPort()}));
}

// A socket is read a bounded batch at a time: bursts larger than a batch, and bursts that
// come after the socket was read empty, all arrive, in order, with either kind of handler,
// also when the handler lets events run (as the control socket's does), which must not
// leave the socket unread.
TEST_F(QtRuntimeTest, EveryDatagramOfRepeatedBurstsArrives) {
  constexpr int kBursts = 4;
  constexpr int kBurst = 150;  // above the datagrams handed on per wake-up
  // Three receive paths: the ordinary handler, the local handler whose extra Ipv4 argument is
  // ignored here, and an ordinary handler that re-enters the event loop for every datagram.
  enum class Handler { kPlain, kLocal, kLettingEventsRun };
  for (const Handler kind : {Handler::kPlain, Handler::kLocal, Handler::kLettingEventsRun}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto receiver = runtime_.CreateUdpSocket();
    ASSERT_TRUE(receiver->Bind("127.0.0.1", 0));
    std::vector<std::string> got;
    if (kind == Handler::kLocal) {
      receiver->SetLocalReceiveHandler([&](std::span<const std::uint8_t> data, const Endpoint&,
                                           Ipv4) { got.emplace_back(data.begin(), data.end()); });
    } else {
      receiver->SetReceiveHandler([&, kind](std::span<const std::uint8_t> data, const Endpoint&) {
        got.emplace_back(data.begin(), data.end());
        // Re-entering the loop here can deliver further datagrams while this call is still on the
        // stack; got must still end up in send order.
        if (kind == Handler::kLettingEventsRun) runtime_.processEvents();
      });
    }
    auto sender = runtime_.CreateUdpSocket();
    ASSERT_TRUE(sender->Bind("127.0.0.1", 0));
    std::vector<std::string> sent;
    // Each burst waits until every earlier datagram has arrived before the next is sent, so every
    // burst after the first meets a socket that was just drained.
    for (int burst = 0; burst < kBursts; ++burst) {
      for (int i = 0; i < kBurst; ++i) {
        // Payloads are consecutive numbers across bursts, e.g. burst 2, i 5 gives "305", so
        // EXPECT_EQ(got, sent) checks order as well as count.
        sent.push_back(std::to_string(burst * kBurst + i));
        ASSERT_TRUE(sender->SendTo(Bytes(sent.back()), Endpoint{kLoopback, receiver->LocalPort()}));
      }
      ASSERT_TRUE(RunLoopUntil([&] { return got.size() == sent.size(); }))
          << "burst " << burst << ": " << got.size() << " of " << sent.size();
    }
    EXPECT_EQ(got, sent);
  }
}

// The port the first socket gets from an empty address blocks the second socket on both an empty
// and a loopback address until Close, after which LocalPort reads 0 and the port can be taken.
TEST_F(QtRuntimeTest, BindRefusesATakenPortUntilItIsClosed) {
  auto first = runtime_.CreateUdpSocket();
  ASSERT_TRUE(first->Bind("", 0));
  const std::uint16_t port = first->LocalPort();
  auto second = runtime_.CreateUdpSocket();
  EXPECT_FALSE(second->Bind("", port));
  EXPECT_FALSE(second->Bind("127.0.0.1", port));
  EXPECT_FALSE(first->Bind("", 0));  // already bound
  EXPECT_FALSE(second->Bind("not-an-address", 0));
  EXPECT_FALSE(second->Bind("192.0.2.1", 0));  // not an address of this machine
  first->Close();
  EXPECT_EQ(first->LocalPort(), 0);
  EXPECT_TRUE(second->Bind("", port));
  EXPECT_EQ(second->LocalPort(), port);
}

// ResolveIpv4 is checked on a name, a dotted literal, an unresolvable name and the empty string;
// SendTo by name must then fail on an unbound socket, an unresolvable name or port 0, and succeed
// otherwise.
TEST_F(QtRuntimeTest, NamesResolveForEverySend) {
  EXPECT_FALSE(runtime_.LocalHostName().empty());
  EXPECT_EQ(runtime_.ResolveIpv4("localhost"), kLoopback);
  EXPECT_EQ(runtime_.ResolveIpv4("127.0.0.1"), kLoopback);
  EXPECT_EQ(runtime_.ResolveIpv4("no-such-host.invalid"), std::nullopt);
  EXPECT_EQ(runtime_.ResolveIpv4(""), std::nullopt);

  std::vector<Received> inbox;
  auto receiver = Listening(runtime_, inbox);
  auto sender = runtime_.CreateUdpSocket();
  // Comes before Bind: SendTo by name refuses a socket that has no local port even when the
  // destination is valid.
  EXPECT_FALSE(sender->SendTo(Bytes("unbound"), "localhost", receiver->LocalPort()));
  ASSERT_TRUE(sender->Bind("", 0));
  EXPECT_FALSE(sender->SendTo(Bytes("lost"), "no-such-host.invalid", receiver->LocalPort()));
  EXPECT_FALSE(sender->SendTo(Bytes("port zero"), "localhost", 0));
  EXPECT_TRUE(sender->SendTo(Bytes("by name"), "localhost", receiver->LocalPort()));
  ASSERT_TRUE(RunLoopUntil([&] { return !inbox.empty(); }));
  EXPECT_EQ(inbox[0].text, "by name");
  // The receiver sees the sender's bound port as the source.
  EXPECT_EQ(inbox[0].from.port, sender->LocalPort());
}

TEST_F(QtRuntimeTest, TimerFiresAndIdleStepRuns) {
  TTimer timer(runtime_, 10ms, true);
  std::vector<Millis> fires;
  // Each fire records runtime_.now(), so the fire times are on the runtime's own clock.
  timer.OnTimer = [&] { fires.push_back(runtime_.now()); };
  int idle = 0;
  runtime_.setIdleStep([&] { ++idle; });
  ASSERT_TRUE(RunLoopUntil([&] { return fires.size() >= 3 && idle >= 3; }));
  // With a 10 ms interval, the third fire cannot come before 30 ms on that clock.
  EXPECT_GE(fires[2], 30ms);
  timer.SetEnabled(false);
  const auto fired = fires.size();
  // The predicate never holds, so this just runs the loop for 50 ms to give the disabled timer a
  // chance to fire.
  RunLoopUntil([] { return false; }, 50);
  EXPECT_EQ(fires.size(), fired);
}

TEST_F(QtRuntimeTest, IdleStepDoesNotSpinWhileNothingHappens) {
  int idle = 0;
  runtime_.setIdleStep([&] { ++idle; });
  // A bare QEventLoop is used because RunLoopUntil's 1 ms check timer would itself keep waking the
  // loop.
  QEventLoop loop;
  QTimer::singleShot(200, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_GE(idle, 1);
  EXPECT_LT(idle, 20);  // a zero-interval timer would have run it many thousand times
}

TEST_F(QtRuntimeTest, PostedWorkRunsLaterAndProcessEventsRunsItNested) {
  std::string trace;
  runtime_.post([&] { trace += 'a'; });
  runtime_.post([&] {
    trace += '(';
    runtime_.post([&] { trace += 'c'; });
    runtime_.processEvents();
    trace += ')';
  });
  runtime_.post([&] { trace += 'b'; });
  // post never runs work at once; nothing has run before the loop starts.
  EXPECT_EQ(trace, "");
  ASSERT_TRUE(RunLoopUntil([&] { return trace.size() == 5; }));
  EXPECT_EQ(trace.substr(0, 2), "a(");
  // Only the first three characters are fixed; whether 'c' runs before or after ')' is not
  // asserted.
  EXPECT_EQ(trace.find('b'), 2u);  // the nested call runs what was already pending
}

// Plain posted work and posted events share one queue: the event runs once, at the place of its
// first Post after item 100, and the cancelled event never runs.
TEST_F(QtRuntimeTest, PostedEventsAndWorkKeepOneOrderAndDieWithTheirRuntime) {
  std::vector<int> order;
  auto event = runtime_.CreatePostedEvent([&] { order.push_back(-1); });
  auto cancelled = runtime_.CreatePostedEvent([&] { order.push_back(-2); });
  // More than the ring holds at first, with the event posted twice in the middle.
  for (int i = 0; i < 200; ++i) {
    runtime_.post([&order, i] { order.push_back(i); });
    // The second Post at 150 comes while the event is still queued, so expected holds -1 only
    // once.
    if (i == 100 || i == 150) event->Post();
    if (i == 120) cancelled->Post();
  }
  cancelled->Cancel();
  std::vector<int> expected;
  for (int i = 0; i < 200; ++i) {
    expected.push_back(i);
    if (i == 100) expected.push_back(-1);
  }
  // Waiting for >= rather than == lets any extra run also end the wait, where the comparison then
  // shows it.
  ASSERT_TRUE(RunLoopUntil([&] { return order.size() >= expected.size(); }));
  EXPECT_EQ(order, expected);

  bool ran = false;
  {
    // A second runtime is destroyed while work and an event are still queued on it; neither may
    // run afterwards.
    QtRuntime gone;
    gone.post([&] { ran = true; });
    auto dropped = gone.CreatePostedEvent([&] { ran = true; });
    dropped->Post();
  }
  bool later = false;
  runtime_.post([&] { later = true; });
  // Waiting for work posted after gone was destroyed gives the loop a pass in which gone's
  // leftovers would have run.
  ASSERT_TRUE(RunLoopUntil([&] { return later; }));
  EXPECT_FALSE(ran);
}

// Timers, the idle step, posted work and receive handlers all throw; the wait only succeeds if the
// loop keeps going after each throw: three ticks, three idle steps, the post queued after the
// throwing one, and both datagrams handled.
TEST_F(QtRuntimeTest, FailuresAreSwallowedAndTheLoopCarriesOn) {
  TTimer failing(runtime_, 5ms, true);
  int failing_ticks = 0;
  failing.OnTimer = [&] {
    ++failing_ticks;
    throw std::runtime_error("tick");
  };
  int idle = 0;
  runtime_.setIdleStep([&] {
    ++idle;
    throw std::runtime_error("idle");
  });
  runtime_.post([] { throw std::runtime_error("posted"); });
  bool after_post = false;
  runtime_.post([&] { after_post = true; });

  std::vector<Received> inbox;
  auto receiver = Listening(runtime_, inbox);
  int handled = 0;
  receiver->SetReceiveHandler([&](std::span<const std::uint8_t>, const Endpoint&) {
    ++handled;
    throw std::runtime_error("datagram");
  });
  auto sender = runtime_.CreateUdpSocket();
  ASSERT_TRUE(sender->Bind("127.0.0.1", 0));
  sender->SendTo(Bytes("1"), Endpoint{kLoopback, receiver->LocalPort()});
  sender->SendTo(Bytes("2"), Endpoint{kLoopback, receiver->LocalPort()});

  EXPECT_TRUE(
      RunLoopUntil([&] { return failing_ticks >= 3 && idle >= 3 && after_post && handled == 2; }));
}

// Each handler destroys the object that called it, the timer on its first tick and the socket on
// its first datagram; ticks and handled staying at 1 show that nothing reached them after
// destruction, and the trailing post gives the loop one more pass in which it could have.
TEST_F(QtRuntimeTest, HandlersMayDestroyTheirOwnTimerAndSocket) {
  auto timer = std::make_unique<TTimer>(runtime_, 5ms, true);
  int ticks = 0;
  timer->OnTimer = [&] {
    ++ticks;
    timer.reset();
  };
  std::vector<Received> unused;
  auto receiver = Listening(runtime_, unused);
  const Endpoint to{kLoopback, receiver->LocalPort()};
  int handled = 0;
  receiver->SetReceiveHandler([&](std::span<const std::uint8_t>, const Endpoint&) {
    ++handled;
    receiver.reset();
  });
  auto sender = runtime_.CreateUdpSocket();
  ASSERT_TRUE(sender->Bind("127.0.0.1", 0));
  for (int i = 0; i < 3; ++i) sender->SendTo(Bytes("x"), to);

  bool later = false;
  ASSERT_TRUE(RunLoopUntil([&] { return timer == nullptr && receiver == nullptr; }));
  runtime_.post([&] { later = true; });
  ASSERT_TRUE(RunLoopUntil([&] { return later; }));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(handled, 1);
}

}  // namespace
}  // namespace corvane
