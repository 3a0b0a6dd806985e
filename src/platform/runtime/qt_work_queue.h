#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/runtime.h"

class QObject;

namespace corvane {

// Work posted to the Qt event loop of the thread that makes the queue, in posting order.
// Posting puts the work in a ring and, unless one is queued already, posts one "wake"
// event; the wake runs the work that was waiting when it arrived. Wake events live in slots
// the queue keeps, so in steady state posting allocates nothing (the ring and the slots
// grow only when more is pending than ever before). Work that throws is dropped; work
// still pending when the queue is destroyed is dropped.
class QtWorkQueue {
 public:
  QtWorkQueue();
  ~QtWorkQueue();
  QtWorkQueue(const QtWorkQueue&) = delete;
  QtWorkQueue& operator=(const QtWorkQueue&) = delete;

  // `tag` names the work for Withdraw; null for work that is never withdrawn.
  void Push(std::function<void()> work, const void* tag = nullptr);
  // Drops the pending work pushed with `tag`.
  void Withdraw(const void* tag);

 private:
  class Receiver;
  class WakeEvent;
  struct WakeSlot;
  struct Entry {
    std::function<void()> work;
    const void* tag = nullptr;
  };

  void PostWake();
  void RunPending();

  // Declared before the receiver: destroying the receiver deletes a wake still queued,
  // which marks its slot free.
  std::vector<std::unique_ptr<WakeSlot>> slots_;
  std::vector<Entry> ring_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool wake_posted_ = false;
  std::unique_ptr<QObject> receiver_;
};

// A PostedEvent on a QtWorkQueue: each post is one entry that only points back here.
class QtPostedEvent : public PostedEvent {
 public:
  QtPostedEvent(QtWorkQueue& queue, std::function<void()> work)
      : queue_(queue), work_(std::move(work)) {}
  ~QtPostedEvent() override { Cancel(); }
  QtPostedEvent(const QtPostedEvent&) = delete;
  QtPostedEvent& operator=(const QtPostedEvent&) = delete;

  void Post() override;
  void Cancel() override;
  bool Pending() const override { return pending_; }

 private:
  void OnDue();

  QtWorkQueue& queue_;
  std::function<void()> work_;
  bool pending_ = false;
};

}  // namespace corvane
