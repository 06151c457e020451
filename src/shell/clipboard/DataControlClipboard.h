#pragma once

#include <QByteArray>
#include <memory>

class QSocketNotifier;

namespace tovinex {

// The clipboard of a Wayland session, set through the compositor's clipboard
// tool protocol (wlr-data-control: sway and other wlroots compositors, KDE).
// A window's own copy counts only while it has the keyboard focus or has just
// had input, which a click on a notification or on a tray's menu never gives;
// this protocol needs neither. The text is served from the event loop until
// another program takes the clipboard.
class DataControlClipboard {
 public:
  // Null where the session has no Wayland compositor or it lacks the protocol.
  static std::unique_ptr<DataControlClipboard> Connect();
  ~DataControlClipboard();

  // False when the compositor did not take the text, has gone, or does not
  // answer within three seconds; then the text is not offered either.
  bool SetText(const QByteArray& utf8);
  // The connection is lost, as when the compositor has ended or restarted;
  // only a new one copies.
  bool Failed() const;

  struct Connection;

 private:
  explicit DataControlClipboard(std::unique_ptr<Connection> connection);
  void Dispatch();

  std::unique_ptr<Connection> connection_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tovinex
