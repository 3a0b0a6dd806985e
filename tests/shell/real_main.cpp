#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkProxy>

// Downloads need an application object and its event loop; they go straight to the test's
// own server on loopback, never through a proxy of the machine's.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
  return RUN_ALL_TESTS();
}
