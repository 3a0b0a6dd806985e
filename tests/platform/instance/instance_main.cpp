#include <gtest/gtest.h>

#include <QCoreApplication>

// The single-instance tests need a Qt event loop for the local sockets.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
