#include "DataControlClipboard.h"

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string_view>

#include "PipeWriting.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace tovinex {

// What readers may ask for; every one gets the same UTF-8 text. Xwayland's
// bridge maps the first and last to X11's UTF8_STRING and TEXT.
constexpr const char* kMimeTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT"};
constexpr std::chrono::milliseconds kReaderPatience{1000};
// A compositor answers at once, a busy one within a moment; one that does not
// within this has stopped.
constexpr std::chrono::milliseconds kCompositorPatience{3000};

struct DataControlClipboard::Connection {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  zwlr_data_control_manager_v1* manager = nullptr;
  zwlr_data_control_device_v1* device = nullptr;
  zwlr_data_control_source_v1* source = nullptr;  // ours while it holds the clipboard
  zwlr_data_control_offer_v1* selection = nullptr;
  bool selectionAnnounced = false;
  QByteArray text;

  ~Connection() {
    if (selection) zwlr_data_control_offer_v1_destroy(selection);
    if (source) zwlr_data_control_source_v1_destroy(source);
    if (device) zwlr_data_control_device_v1_destroy(device);
    if (manager) zwlr_data_control_manager_v1_destroy(manager);
    if (seat) wl_seat_destroy(seat);
    if (registry) wl_registry_destroy(registry);
    if (display) wl_display_disconnect(display);
  }
};

namespace {

using Connection = DataControlClipboard::Connection;

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t /*version*/) {
  auto* c = static_cast<Connection*>(data);
  if (!c->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
    c->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (!c->manager && std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
    c->manager = static_cast<zwlr_data_control_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnDataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}

void OnSelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  auto* c = static_cast<Connection*>(data);
  if (c->selection) zwlr_data_control_offer_v1_destroy(c->selection);
  c->selection = offer;
  c->selectionAnnounced = offer != nullptr;
}

void OnFinished(void* data, zwlr_data_control_device_v1* device) {
  auto* c = static_cast<Connection*>(data);
  zwlr_data_control_device_v1_destroy(device);
  c->device = nullptr;
}

void OnPrimarySelection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  if (offer) zwlr_data_control_offer_v1_destroy(offer);
}

const zwlr_data_control_device_v1_listener kDeviceListener = {OnDataOffer, OnSelection, OnFinished,
                                                              OnPrimarySelection};

// The reader's end is a pipe. One that stops reading, or reads slowly, holds
// the program up for a second at most and gets the rest refused.
void OnSend(void* data, zwlr_data_control_source_v1*, const char* /*mimeType*/, int32_t fd) {
  const QByteArray& text = static_cast<Connection*>(data)->text;
  WriteToReader(fd, std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                kReaderPatience);
  ::close(fd);
}

void OnCancelled(void* data, zwlr_data_control_source_v1* source) {
  auto* c = static_cast<Connection*>(data);
  if (c->source == source) c->source = nullptr;
  zwlr_data_control_source_v1_destroy(source);
}

const zwlr_data_control_source_v1_listener kSourceListener = {OnSend, OnCancelled};

// Handles what the compositor has sent, waiting for it at most timeoutMs;
// never waits when there is nothing to read. False when the connection has
// failed.
bool DispatchWithin(wl_display* display, int timeoutMs) {
  while (wl_display_prepare_read(display) != 0)
    if (wl_display_dispatch_pending(display) < 0) return false;
  // What is not sent yet goes once the socket has room: a roundtrip waits
  // for that too.
  const bool flushed = wl_display_flush(display) >= 0;
  if (!flushed && errno != EAGAIN) {
    wl_display_cancel_read(display);
    return false;
  }
  pollfd socket{wl_display_get_fd(display), static_cast<short>(POLLIN | (flushed ? 0 : POLLOUT)), 0};
  int ready = 0;
  do {
    ready = ::poll(&socket, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready > 0 && (socket.revents & (POLLIN | POLLHUP | POLLERR))) {
    if (wl_display_read_events(display) < 0) return false;
  } else {
    wl_display_cancel_read(display);
  }
  return wl_display_dispatch_pending(display) >= 0;
}

void OnSyncDone(void* data, wl_callback* callback, uint32_t /*serial*/) {
  *static_cast<bool*>(data) = true;
  wl_callback_destroy(callback);
}

const wl_callback_listener kSyncListener = {OnSyncDone};

// wl_display_roundtrip, given up when the compositor does not answer.
bool Roundtrip(wl_display* display) {
  bool done = false;
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &kSyncListener, &done);
  const auto deadline = std::chrono::steady_clock::now() + kCompositorPatience;
  while (!done) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !DispatchWithin(display, static_cast<int>(left.count()))) {
      // Its answer, should it come later, goes nowhere.
      if (!done) wl_callback_destroy(sync);
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<DataControlClipboard> DataControlClipboard::Connect() {
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return nullptr;
  auto c = std::make_unique<Connection>();
  c->display = wl_display_connect(nullptr);
  if (!c->display) return nullptr;
  c->registry = wl_display_get_registry(c->display);
  wl_registry_add_listener(c->registry, &kRegistryListener, c.get());
  if (!Roundtrip(c->display) || !c->seat || !c->manager) return nullptr;
  c->device = zwlr_data_control_manager_v1_get_data_device(c->manager, c->seat);
  zwlr_data_control_device_v1_add_listener(c->device, &kDeviceListener, c.get());
  if (!Roundtrip(c->display)) return nullptr;
  // A reader that closes its end early must not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  return std::unique_ptr<DataControlClipboard>(new DataControlClipboard(std::move(c)));
}

DataControlClipboard::DataControlClipboard(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)),
      notifier_(
          std::make_unique<QSocketNotifier>(wl_display_get_fd(connection_->display), QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
}

DataControlClipboard::~DataControlClipboard() = default;

// The socket's readiness may be gone by now: a copy's roundtrip, run first in
// the same pass of the event loop, may have read what had come.
void DataControlClipboard::Dispatch() {
  if (!DispatchWithin(connection_->display, 0)) notifier_->setEnabled(false);
}

bool DataControlClipboard::SetText(const QByteArray& utf8) {
  Connection& c = *connection_;
  if (Failed()) return false;
  c.text = utf8;
  zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(c.manager);
  zwlr_data_control_source_v1_add_listener(source, &kSourceListener, &c);
  for (const char* type : kMimeTypes) zwlr_data_control_source_v1_offer(source, type);
  zwlr_data_control_device_v1_set_selection(c.device, source);
  if (c.source) zwlr_data_control_source_v1_destroy(c.source);
  c.source = source;
  c.selectionAnnounced = false;
  // The compositor announces the selection it took to every clipboard tool,
  // this one too; a source it refused, or that another program replaced at
  // once, is cancelled.
  if (Roundtrip(c.display)) return c.source == source && c.selectionAnnounced;
  // A copy reported refused must not turn up once a stopped compositor goes
  // on: the offer is withdrawn, after the request that made it.
  if (c.source == source) {
    zwlr_data_control_source_v1_destroy(source);
    c.source = nullptr;
    wl_display_flush(c.display);
  }
  return false;
}

bool DataControlClipboard::Failed() const {
  return !connection_->device || wl_display_get_error(connection_->display) != 0;
}

}  // namespace tovinex
