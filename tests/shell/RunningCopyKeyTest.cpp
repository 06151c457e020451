// The name of the running copy's mark: one settings file, one name, however
// the path to it is written; another folder, another name.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "RunningCopy.h"

namespace tovinex {

class RunningCopyKeyTest : public QObject {
  Q_OBJECT

 private slots:
  void oneFileOneNameAnotherFolderAnother() {
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("a/b")) && QDir(root.path()).mkpath(QStringLiteral("c")));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("a")), root.filePath(QStringLiteral("link"))));
    const QString file = root.filePath(QStringLiteral("a/Tovinex.ini"));
    const QString key = RunningCopyKey(file);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{40}$")).match(key).hasMatch());
    for (const QString& same : {root.filePath(QStringLiteral("a/b/../Tovinex.ini")),
                                root.filePath(QStringLiteral("link/Tovinex.ini"))})
      QCOMPARE(RunningCopyKey(same), key);
    QDir::setCurrent(root.filePath(QStringLiteral("a")));
    QCOMPARE(RunningCopyKey(QStringLiteral("Tovinex.ini")), key);
    QVERIFY(RunningCopyKey(root.filePath(QStringLiteral("c/Tovinex.ini"))) != key);
    QVERIFY(RunningCopyKey(root.filePath(QStringLiteral("a/Other.ini"))) != key);
  }
};

}  // namespace tovinex

QTEST_GUILESS_MAIN(tovinex::RunningCopyKeyTest)
#include "RunningCopyKeyTest.moc"
