/*
 * Tests the link between an audio subject and its observers. A Producer exposes a subject, and
 * each Consumer's observer logs its name and may run an extra hook. Observers join either through
 * the subject's AddObserver and RemoveObserver or through the observer's SetSource. SetSource
 * rejects the component itself and components without a subject, and it leaves any previous
 * source. The tests cover delivery order, duplicate entries, removal during delivery, exceptions
 * governed by an error handler and its raise flag, and the destruction of either side.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/audio_errors.h"
#include "audio/audio_observer.h"
#include "audio/audio_subject.h"
#include "audio/wave_format.h"

namespace corvane {
namespace {

// A component that produces audio.
class Producer : public TdeAudioComponent {
 public:
  IdeAudioSubject* AsAudioSubject() override { return &subject; }
  TdeWaveFormat format;
  // Follows format so that the format is initialised before the subject is built from it.
  TdeAudioSubject subject{*this, format};
};

// A component that consumes audio and records what reached it.
class Consumer : public TdeAudioComponent {
 public:
  Consumer(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  // Optional hook run after the name is logged; tests use it to detach or to throw during
  // delivery.
  std::function<void()> on_data;
  TdeAudioObserver observer{*this, [this](IdeAudioSubject&, const std::uint8_t*, std::size_t) {
                              log_.push_back(name_);
                              if (on_data) on_data();
                            }};

 private:
  std::string name_;
  // Held by reference, so the shared log must outlive the consumer.
  std::vector<std::string>& log_;
};

const std::uint8_t kBlock[4] = {1, 2, 3, 4};

TEST(AudioSubject, DeliversToObserversInOrderAndAsOftenAsAdded) {
  Producer p;
  std::vector<std::string> log;
  Consumer a("a", log), b("b", log);
  p.subject.AddObserver(a.observer);
  p.subject.AddObserver(b.observer);
  // Adding the same observer twice gives it two deliveries for each block.
  p.subject.AddObserver(a.observer);
  p.subject.Notify(kBlock, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

  log.clear();
  p.subject.RemoveObserver(a.observer);  // only the first entry
  p.subject.Notify(kBlock, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
  p.subject.RemoveObserver(a.observer);
  p.subject.RemoveObserver(b.observer);
}

TEST(AudioSubject, ObserverThatRemovesItselfDoesNotSkipTheNext) {
  Producer p;
  std::vector<std::string> log;
  Consumer a("a", log), b("b", log), c("c", log);
  a.observer.SetSource(&p);
  b.observer.SetSource(&p);
  c.observer.SetSource(&p);
  // Both a and b detach while being notified, yet c is still reached and only c remains attached.
  a.on_data = [&] { a.observer.SetSource(nullptr); };
  b.on_data = [&] { b.observer.SetSource(nullptr); };
  p.subject.Notify(kBlock, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(p.subject.ObserverCount(), 1u);
}

TEST(AudioSubject, FailingObserverStopsDeliveryUnlessHandlerSwallows) {
  Producer p;
  std::vector<std::string> log;
  Consumer a("a", log), b("b", log);
  a.observer.SetSource(&p);
  b.observer.SetSource(&p);
  a.on_data = [] { throw std::runtime_error("boom"); };

  // With no handler the exception escapes Notify, and b is never reached.
  EXPECT_THROW(p.subject.Notify(kBlock, 4), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));

  std::vector<std::string> seen;
  p.subject.SetErrorHandler(
      [&](TdeAudioSubject& s, IdeAudioObserver& o, const std::exception& e, bool& raise) {
        EXPECT_EQ(&s, &p.subject);
        EXPECT_EQ(&o, &a.observer);
        // The flag starts true, so an exception propagates unless the handler clears it.
        EXPECT_TRUE(raise);
        seen.push_back(e.what());
        // Clearing the flag swallows the exception, and delivery goes on to b.
        raise = false;
      });
  log.clear();
  p.subject.Notify(kBlock, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"boom"}));

  // A handler that leaves the flag set lets the exception go on.
  p.subject.SetErrorHandler(
      [](TdeAudioSubject&, IdeAudioObserver&, const std::exception&, bool&) {});
  EXPECT_THROW(p.subject.Notify(kBlock, 4), std::runtime_error);
  // With the default false, the same do-nothing handler now swallows the exception.
  p.subject.SetRaiseExceptionDefault(false);
  EXPECT_NO_THROW(p.subject.Notify(kBlock, 4));
}

TEST(AudioObserver, RefusesItselfAndComponentsThatAreNotSubjects) {
  std::vector<std::string> log;
  Consumer a("a", log), b("b", log);
  try {
    a.observer.SetSource(&a);
    FAIL();
  } catch (const EACMError& e) {
    EXPECT_STREQ(e.what(), "Component cannot observe itself.");
  }
  try {
    // Consumer does not override AsAudioSubject, so it cannot act as a source.
    a.observer.SetSource(&b);
    FAIL();
  } catch (const EACMError& e) {
    EXPECT_STREQ(e.what(), "The selected component is not an audio subject.");
  }
  // Both failed calls leave the observer without a source.
  EXPECT_EQ(a.observer.Source(), nullptr);
}

TEST(AudioObserver, SettingTheSameSourceAgainMovesItToTheEnd) {
  Producer p;
  std::vector<std::string> log;
  Consumer a("a", log), b("b", log);
  a.observer.SetSource(&p);
  b.observer.SetSource(&p);
  // Setting the same source again removes the old entry and appends a new one, so the count stays
  // 2 and a is notified last.
  a.observer.SetSource(&p);
  p.subject.Notify(kBlock, 4);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(p.subject.ObserverCount(), 2u);
}

TEST(AudioObserver, SwitchingSourcesLeavesTheOldOne) {
  Producer p, q;
  std::vector<std::string> log;
  Consumer a("a", log);
  a.observer.SetSource(&p);
  a.observer.SetSource(&q);
  EXPECT_EQ(p.subject.ObserverCount(), 0u);
  EXPECT_EQ(q.subject.ObserverCount(), 1u);
  EXPECT_EQ(a.observer.Source(), &q);
}

TEST(AudioObserver, DestroyingEitherSideUnhooksTheOther) {
  std::vector<std::string> log;
  auto p = std::make_unique<Producer>();
  {
    Consumer gone("gone", log);
    gone.observer.SetSource(p.get());
    EXPECT_EQ(p->subject.ObserverCount(), 1u);
  }
  // Destroying the consumer removed its observer from the producer.
  EXPECT_EQ(p->subject.ObserverCount(), 0u);

  Consumer a("a", log);
  a.observer.SetSource(p.get());
  // Destroying the producer clears the observer's source.
  p.reset();
  EXPECT_EQ(a.observer.Source(), nullptr);
  a.observer.SetSource(nullptr);  // nothing left to leave
}

}  // namespace
}  // namespace corvane
