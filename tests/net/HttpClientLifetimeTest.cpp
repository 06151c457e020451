// A client may go at any moment of an exchange, as when the program closes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EventLoop.h"
#include "HttpClient.h"
#include "ScriptedServer.h"
#include "SlowResolver.h"

namespace tovinex {
namespace {

using namespace std::chrono_literals;

struct Moment {
  const char* name;
  std::function<void(ScriptedServer&)> prepare;  // what the server will do
  std::function<bool(ScriptedServer&)> reached;  // the exchange has got this far
};

TEST(HttpClientLifetime, GoesAtAnyMomentWithoutCallingBack) {
  const std::vector<Moment> moments = {
      {"resolving", [](ScriptedServer&) {}, [](ScriptedServer&) { return true; }},
      {"awaiting the answer", [](ScriptedServer&) {},
       [](ScriptedServer& server) { return server.requests().size() == 1; }},
      {"reading the body",
       [](ScriptedServer& server) {
         server.Answer({"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part"});
       },
       [](ScriptedServer& server) { return server.requests().size() == 1; }},
  };
  for (const Moment& moment : moments) {
    SCOPED_TRACE(moment.name);
    ScriptedServer server;
    moment.prepare(server);
    auto called = std::make_shared<bool>(false);
    {
      // A name, not an address, so that the exchange starts with a lookup.
      HttpClient client("localhost", server.port());
      client.Get("/", [called](std::optional<std::string>) { *called = true; });
      EXPECT_TRUE(SpinUntil([&] { return moment.reached(server); }, 5s));
    }
    SpinFor(100ms);
    EXPECT_FALSE(*called);
  }
}

// A lookup the system's resolver holds longer than the client lives answers
// nobody when it ends.
TEST(HttpClientLifetime, GoesWhileItsLookupHangs) {
  SlowResolver resolver;
  auto called = std::make_shared<bool>(false);
  {
    HttpClient client("kvotarium.ru", 80, resolver.resolve());
    client.Get("/", [called](std::optional<std::string>) { *called = true; });
    ASSERT_TRUE(SpinUntil([&] { return resolver.asked() == 1; }, 5s));
  }
  resolver.Open();
  ASSERT_TRUE(resolver.WaitForAnswers(1));
  SpinFor(50ms);
  EXPECT_FALSE(*called);
}

}  // namespace
}  // namespace tovinex
