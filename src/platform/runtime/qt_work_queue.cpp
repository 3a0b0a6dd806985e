#include "platform/runtime/qt_work_queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <new>
#include <utility>

namespace corvane {
namespace {

// Room for the work usually pending at once before the ring has to grow.
constexpr std::size_t kInitialRing = 64;
// A wake being delivered plus the next one posted from inside it.
constexpr std::size_t kInitialSlots = 2;

QEvent::Type WakeType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

// Qt deletes a posted event once it has been delivered (or dropped with its receiver). A
// wake is built in one of the queue's slots; deleting it only ends its life and frees the
// slot, the memory stays with the queue.
class QtWorkQueue::WakeEvent : public QEvent {
 public:
  explicit WakeEvent(bool& in_use) : QEvent(WakeType()), in_use_(in_use) { in_use_ = true; }
  ~WakeEvent() override { in_use_ = false; }

  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
  static void operator delete(void*) noexcept {}

 private:
  bool& in_use_;
};

struct QtWorkQueue::WakeSlot {
  alignas(WakeEvent) unsigned char storage[sizeof(WakeEvent)];
  bool in_use = false;
};

class QtWorkQueue::Receiver : public QObject {
 public:
  explicit Receiver(QtWorkQueue& queue) : queue_(queue) {}
  bool event(QEvent* event) override {
    if (event->type() != WakeType()) return QObject::event(event);
    queue_.RunPending();
    return true;
  }

 private:
  QtWorkQueue& queue_;
};

QtWorkQueue::QtWorkQueue() : ring_(kInitialRing), receiver_(std::make_unique<Receiver>(*this)) {
  for (std::size_t i = 0; i < kInitialSlots; ++i) slots_.push_back(std::make_unique<WakeSlot>());
}

QtWorkQueue::~QtWorkQueue() {
  // Drops a queued wake while the slots still exist.
  receiver_.reset();
}

void QtWorkQueue::Push(std::function<void()> work, const void* tag) {
  if (count_ == ring_.size()) {
    std::vector<Entry> larger(ring_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i) {
      larger[i] = std::move(ring_[(head_ + i) % ring_.size()]);
    }
    ring_ = std::move(larger);
    head_ = 0;
  }
  ring_[(head_ + count_) % ring_.size()] = Entry{std::move(work), tag};
  ++count_;
  if (!wake_posted_) PostWake();
}

void QtWorkQueue::Withdraw(const void* tag) {
  // The entry stays as a gap, so that a drain in progress keeps its count.
  for (std::size_t i = 0; i < count_; ++i) {
    Entry& entry = ring_[(head_ + i) % ring_.size()];
    if (entry.tag != tag) continue;
    entry.work = nullptr;
    entry.tag = nullptr;
  }
}

void QtWorkQueue::PostWake() {
  WakeSlot* slot = nullptr;
  for (const auto& candidate : slots_) {
    if (!candidate->in_use) {
      slot = candidate.get();
      break;
    }
  }
  if (slot == nullptr) {
    // Wakes nested deeper than ever before (work that lets events run from inside a wake).
    slots_.push_back(std::make_unique<WakeSlot>());
    slot = slots_.back().get();
  }
  wake_posted_ = true;
  QCoreApplication::postEvent(receiver_.get(), new (slot->storage) WakeEvent(slot->in_use));
}

void QtWorkQueue::RunPending() {
  wake_posted_ = false;
  // Only what is pending now: work posted from here on comes after the events that are
  // pending now, through the next wake.
  std::size_t left = count_;
  while (left > 0 && count_ > 0) {
    --left;
    Entry& front = ring_[head_];
    const std::function<void()> work = std::move(front.work);
    front.work = nullptr;
    front.tag = nullptr;
    head_ = (head_ + 1) % ring_.size();
    --count_;
    if (!work) continue;
    try {
      work();
    } catch (...) {
      // Posted work that fails never reaches the event loop.
    }
  }
}

void QtPostedEvent::Post() {
  if (pending_) return;
  pending_ = true;
  queue_.Push([this] { OnDue(); }, this);
}

void QtPostedEvent::Cancel() {
  if (!pending_) return;
  pending_ = false;
  queue_.Withdraw(this);
}

void QtPostedEvent::OnDue() {
  pending_ = false;
  // Runs from a copy: the work may destroy this event.
  const std::function<void()> work = work_;
  work();
}

}  // namespace corvane
