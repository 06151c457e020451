// A fair floor for Tovinex: what any Qt program doing its work costs. The
// settings window's widgets and menu bar, a tray icon with its menu, one fetch
// of the site's front page over QTcpSocket and one balloon of its first bytes,
// written as plainly as Qt allows. The resource benchmark holds Tovinex's
// memory against it.
//   fair_floor <port of the site on 127.0.0.1>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTcpSocket>

namespace {

void AddSettingsWindowControls(QMainWindow& window) {
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("Файл"));
  file->addAction(QStringLiteral("Лог"))->setEnabled(false);
  file->addSeparator();
  file->addAction(QStringLiteral("Выход"), &window, &QWidget::close);
  window.menuBar()->addMenu(QStringLiteral("?"))->addAction(QStringLiteral("О программе"));

  auto* client = new QWidget(&window);
  window.setCentralWidget(client);
  auto* group = new QGroupBox(QStringLiteral("Настройки"), client);
  auto* groupLayout = new QGridLayout(group);
  groupLayout->addWidget(new QLabel(QStringLiteral("Периодичность проверки (в минутах)")), 0, 0);
  auto* interval = new QSpinBox;
  interval->setRange(1, 30);
  interval->setValue(5);
  groupLayout->addWidget(interval, 0, 1);
  groupLayout->addWidget(new QLabel(QStringLiteral("Регулярное выражение")), 1, 0);
  groupLayout->addWidget(new QLineEdit(QStringLiteral("а?")), 1, 1);
  groupLayout->addWidget(new QCheckBox(QStringLiteral("Запускать при старте системы")), 2, 0);
  groupLayout->addWidget(new QCheckBox(QStringLiteral("Случайные цитаты")), 3, 0);
  groupLayout->addWidget(new QPushButton(QStringLiteral("Восстановить умолчания")), 4, 0);
  auto* layout = new QGridLayout(client);
  layout->addWidget(group, 0, 0, 1, 2);
  layout->addWidget(new QPushButton(QStringLiteral("Вручную")), 1, 0);
  layout->addWidget(new QPushButton(QStringLiteral("OK")), 1, 1);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  const quint16 port = argc > 1 ? static_cast<quint16>(QByteArray(argv[1]).toUShort()) : 80;

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("fair_floor"));
  AddSettingsWindowControls(window);

  QMenu menu;
  for (const char* item : {"Отключить", "Настройки", "Скопировать последнюю цитату"})
    menu.addAction(QString::fromUtf8(item));
  menu.addSeparator();
  menu.addAction(QStringLiteral("Выход"), &application, &QCoreApplication::quit);
  QPixmap face(22, 22);
  face.fill(Qt::yellow);
  QSystemTrayIcon icon{QIcon(face)};
  icon.setContextMenu(&menu);
  icon.show();
  window.show();

  QTcpSocket socket;
  QByteArray page;
  QObject::connect(&socket, &QTcpSocket::connected,
                   [&] { socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"); });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { page += socket.readAll(); });
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
    icon.showMessage(QStringLiteral("fair_floor"), QString::fromLatin1(page.left(200)),
                     QSystemTrayIcon::Information, 50000);
  });
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  return application.exec();
}
