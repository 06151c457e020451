// The toolkit's floor for a tray program: one tray icon with one menu and
// nothing else. The resource benchmark measures Tovinex against it.
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);

  QMenu menu;
  menu.addAction(QStringLiteral("Quit"), &application, &QCoreApplication::quit);
  QPixmap face(22, 22);
  face.fill(Qt::yellow);
  QSystemTrayIcon icon{QIcon(face)};
  icon.setContextMenu(&menu);
  icon.show();
  return application.exec();
}
