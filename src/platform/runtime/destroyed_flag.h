#pragma once

namespace corvane {

// Tells a method that runs a callback whether the callback destroyed the method's object.
// The object holds a DestroyedFlag member; the method opens a Scope around the callback and
// asks Destroyed() before it touches the object again. Scopes may nest.
class DestroyedFlag {
 public:
  DestroyedFlag() = default;
  DestroyedFlag(const DestroyedFlag&) = delete;
  DestroyedFlag& operator=(const DestroyedFlag&) = delete;
  ~DestroyedFlag() {
    if (innermost_ != nullptr) *innermost_ = true;
  }

  // True while a Scope is open, that is while the object runs one of its callbacks.
  bool InCallback() const { return innermost_ != nullptr; }

  class Scope {
   public:
    explicit Scope(DestroyedFlag& flag) : flag_(flag), outer_(flag.innermost_) {
      flag.innermost_ = &destroyed_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() {
      if (destroyed_) {
        if (outer_ != nullptr) *outer_ = true;
      } else {
        flag_.innermost_ = outer_;
      }
    }
    bool Destroyed() const { return destroyed_; }

   private:
    DestroyedFlag& flag_;
    bool* outer_;
    bool destroyed_ = false;
  };

 private:
  bool* innermost_ = nullptr;
};

}  // namespace corvane
