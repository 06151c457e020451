#include "DBusNotificationBalloon.h"

#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <utility>

namespace tovinex {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

// The calls block the user interface; a server that has not answered by then
// is taken as gone. Asking may start a server first, so it gets longer.
constexpr int kProbeTimeoutMs = 5000;
constexpr int kCallTimeoutMs = 3000;

// The reasons of NotificationClosed that mean the balloon ran its course.
constexpr uint kExpired = 1;
constexpr uint kDismissed = 2;

QDBusMessage Call(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

QString IconName(BalloonIcon icon) {
  switch (icon) {
    case BalloonIcon::Info:
      return QStringLiteral("dialog-information");
    case BalloonIcon::Warning:
      return QStringLiteral("dialog-warning");
    case BalloonIcon::Error:
      return QStringLiteral("dialog-error");
    case BalloonIcon::None:
      break;
  }
  return QString();
}

// What a markup reader needs so that "<nick>" stays text.
QString MarkupEscaped(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (QChar c : text) {
    if (c == u'&')
      escaped += QLatin1String("&amp;");
    else if (c == u'<')
      escaped += QLatin1String("&lt;");
    else if (c == u'>')
      escaped += QLatin1String("&gt;");
    else
      escaped += c;
  }
  return escaped;
}

// The caption of the menu's copy command: a click copies, as the command does.
QString DefaultActionLabel() { return QString::fromStdU16String(u"Скопировать последнюю цитату"); }

}  // namespace

std::optional<DBusNotificationBalloon::Capabilities> DBusNotificationBalloon::Probe(
    const QDBusConnection& bus) {
  if (!bus.isConnected()) return std::nullopt;
  const QDBusMessage reply = bus.call(Call(QStringLiteral("GetCapabilities")), QDBus::Block, kProbeTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  const QStringList names = reply.arguments().constFirst().toStringList();
  return Capabilities{names.contains(QLatin1String("body-markup")), names.contains(QLatin1String("actions"))};
}

DBusNotificationBalloon::DBusNotificationBalloon(const QDBusConnection& bus, Capabilities capabilities)
    : bus_(bus), capabilities_(capabilities) {
  bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(OnActionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(OnNotificationClosed(uint, uint)));
}

void DBusNotificationBalloon::Show(const QString& title, const QString& text, BalloonIcon icon,
                                   int timeoutSeconds) {
  QDBusMessage notify = Call(QStringLiteral("Notify"));
  QStringList actions;
  if (capabilities_.actions) actions << kDefaultAction << DefaultActionLabel();
  notify << QStringLiteral("Tovinex") << id_ << IconName(icon) << title
         << (capabilities_.bodyMarkup ? MarkupEscaped(text) : text) << actions << QVariantMap{}
         << qint32(timeoutSeconds * 1000);
  const QDBusMessage reply = bus_.call(notify, QDBus::Block, kCallTimeoutMs);
  id_ = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            ? reply.arguments().constFirst().toUInt()
            : 0;
}

void DBusNotificationBalloon::Hide() {
  if (id_ == 0) return;
  QDBusMessage close = Call(QStringLiteral("CloseNotification"));
  close << std::exchange(id_, 0u);
  bus_.send(close);
}

void DBusNotificationBalloon::OnActionInvoked(uint id, const QString& actionKey) {
  if (id == 0 || id != id_ || actionKey != kDefaultAction) return;
  id_ = 0;
  emit Clicked();
}

void DBusNotificationBalloon::OnNotificationClosed(uint id, uint reason) {
  if (id == 0 || id != id_) return;
  id_ = 0;
  if (reason == kExpired || reason == kDismissed) emit Closed();
}

}  // namespace tovinex
