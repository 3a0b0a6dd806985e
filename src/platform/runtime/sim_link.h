#pragma once

#include "platform/runtime/runtime.h"

namespace corvane {

// How one direction of a simulated network path treats datagrams. Probabilities are in
// 0..1 and drawn from the world's seeded generator, each datagram on its own.
struct LinkProfile {
  Millis delay{0};       // one-way delay every datagram has
  Millis jitter{0};      // plus a uniformly drawn 0..jitter, so datagrams may overtake each other
  double loss = 0;       // a datagram is dropped
  double duplicate = 0;  // a datagram arrives twice, each copy with its own delay
  double reorder = 0;    // a datagram is held back by `reorder_hold` more, so later ones pass it
  Millis reorder_hold{50};
};

}  // namespace corvane
