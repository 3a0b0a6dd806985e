#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>

// The tests talk to the daemon the fixture started in CORVANE_PULSE_DIR, never to a sound
// server of the user's.
int main(int argc, char** argv) {
  if (const char* dir = std::getenv("CORVANE_PULSE_DIR")) {
    setenv("XDG_RUNTIME_DIR", dir, 1);
    setenv("PULSE_SERVER", ("unix:" + std::string(dir) + "/pulse/native").c_str(), 1);
  }
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
