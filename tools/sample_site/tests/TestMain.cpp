#include <QCoreApplication>

#include <gtest/gtest.h>

// The process tests drive QProcess and QTcpSocket, which want an application object.
int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
