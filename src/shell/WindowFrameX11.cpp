#include "WindowFrame.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

namespace tovinex {
namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The window manager's own word, _NET_FRAME_EXTENTS: Qt keeps a copy that,
// read at the wrong moment, stays empty or holds a frame smaller than the
// window for as long as the window is shown.
QMargins FrameExtents(xcb_connection_t* connection, xcb_window_t window) {
  static constexpr char kName[] = "_NET_FRAME_EXTENTS";
  const Owned<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, sizeof kName - 1, kName), nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return {};
  const Owned<xcb_get_property_reply_t> property(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, false, window, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                             nullptr),
      &std::free);
  if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16) return {};
  const auto* extents = static_cast<const quint32*>(xcb_get_property_value(property.get()));
  // left, right, top, bottom
  return QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]), static_cast<int>(extents[1]),
                  static_cast<int>(extents[3]));
}

}  // namespace

QMargins WindowFrame(const QWidget& window) {
  // Qt's offscreen platform answers as X11 too, with no connection.
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 && x11->connection() && window.windowHandle())
    return FrameExtents(x11->connection(), static_cast<xcb_window_t>(window.windowHandle()->winId()));
  // A Wayland compositor leaves the frame to the program, which Qt draws.
  return window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
}

}  // namespace tovinex
