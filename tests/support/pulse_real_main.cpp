#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

// The main of the real audio tests: they talk to the sound server in CORVANE_PULSE_DIR (one
// the fixture started, or an empty folder for a machine without one), never to a sound
// server of the user's.
int main(int argc, char** argv) {
  if (const char* dir = std::getenv("CORVANE_PULSE_DIR")) {
    setenv("XDG_RUNTIME_DIR", dir, 1);
    setenv("PULSE_SERVER", ("unix:" + std::string(dir) + "/pulse/native").c_str(), 1);
  }
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Qt Multimedia's sound server client may abort in its own clean-up at exit, after every
  // test has passed; the results are written by now, so the process ends without it.
  std::fflush(nullptr);
  std::_Exit(result);
}
