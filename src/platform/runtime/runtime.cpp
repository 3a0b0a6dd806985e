#include "platform/runtime/runtime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace corvane {
namespace {

// A PostedEvent on top of Runtime::post, for runtimes that have no cheaper way. A queued run
// holds a weak reference to the event's state, so destroying the event drops it.
class PostedThroughRuntime : public PostedEvent {
 public:
  PostedThroughRuntime(Runtime& runtime, std::function<void()> work)
      : runtime_(runtime), state_(std::make_shared<State>(State{std::move(work)})) {}

  void Post() override {
    if (state_->pending) return;
    state_->pending = true;
    ++state_->generation;
    runtime_.post([weak = std::weak_ptr<State>(state_), generation = state_->generation] {
      const auto state = weak.lock();
      if (!state || !state->pending || state->generation != generation) return;
      state->pending = false;
      const std::function<void()> work = state->work;
      work();
    });
  }
  void Cancel() override { state_->pending = false; }
  bool Pending() const override { return state_->pending; }

 private:
  struct State {
    std::function<void()> work;
    bool pending = false;
    std::uint64_t generation = 0;  // tells a cancelled run from the one posted after it
  };

  Runtime& runtime_;
  std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<PostedEvent> Runtime::CreatePostedEvent(std::function<void()> work) {
  return std::make_unique<PostedThroughRuntime>(*this, std::move(work));
}

void Runtime::ResolveIpv4Async(std::string host, std::function<void(std::optional<Ipv4>)> done) {
  done(ResolveIpv4(host));
}

}  // namespace corvane
