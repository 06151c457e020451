#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tovinex {

// One lookup of a host's first IPv4 address on a thread of its own, so that
// a slow resolver holds nothing but that thread. Its answer is posted to a
// receiver's thread. Abandoned (or destroyed) first, it answers nobody: the
// thread is never waited for, runs to the resolver's own end and touches
// nothing of the receiver's, which may be gone by then.
class HostLookup {
 public:
  // A host's first IPv4 address, in network byte order; it may take as long
  // as a resolver does.
  using Resolve = std::function<std::optional<std::uint32_t>(const std::string& host)>;
  using Found = std::function<void(std::optional<std::uint32_t> address)>;

  // The system's resolver.
  static std::optional<std::uint32_t> System(const std::string& host);

  // found runs in receiver's thread, from its event loop, unless the lookup
  // is abandoned first.
  HostLookup(const std::string& host, const Resolve& resolve, QObject* receiver, Found found);
  ~HostLookup();
  HostLookup(const HostLookup&) = delete;
  HostLookup& operator=(const HostLookup&) = delete;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tovinex
