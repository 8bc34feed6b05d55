// Tests of the transfer control against a web server on 127.0.0.1 in this process.
#include "platform/net/Inet.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SampleSiteProcess.h"

namespace {

using platform::Inet;
using platform::InetError;
using Bytes = std::vector<uint8_t>;

// Runs transfers of platform::Inet against an HTTP server on the loopback address and checks the
// bodies, the error codes and the order of the reported states. The InetTest fixture starts the
// server on a thread of its own; the server's handlers record requests under a mutex, and the
// tests read those records through helpers that take the same mutex. The control's StateChanged
// handler appends to states_, which tests clear before the fetch they look at. Slow handlers watch
// a release flag that has to be set before the server is stopped. The TLS and descriptor tests use
// servers of their own.
constexpr size_t kLimit = Inet::kMaxBodyBytes;

// 16 KiB in which every byte value occurs 64 times, in a changing order.
Bytes binaryBody() {
  Bytes b;
  // Since 7 is odd, 256 consecutive values of i * 7 hit each byte value once. Adding i / 256
  // shifts the next run by one: the first begins 0, 7, 14, the second 1, 8, 15. A piece lost,
  // repeated or swapped in transfer therefore shows up in the comparison.
  for (int i = 0; i < 256 * 64; ++i) b.push_back(static_cast<uint8_t>(i * 7 + i / 256));
  return b;
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The CRC-32 that gzip puts in its trailer, worked out bit by bit. 0u - (c & 1u) is all ones when
// the low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t crc32(const std::string& s) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char ch : s) {
    c ^= ch;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A gzip stream holding `text` in one stored (uncompressed) deflate block.
std::string gzipStored(const std::string& text) {
  // Ten bytes of gzip header, with no flags and no time, followed by the deflate block's first
  // byte: 1 marks the final block, and its type bits are zero for "stored".
  std::string z = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, '\xff', 1};
  // Appends the low n bytes of v, least significant first, as both gzip and deflate store their
  // numbers.
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) z.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // A stored block has a 16-bit length, so the text must be no longer than 65535 bytes. The length
  // is followed by its complement: the 52 bytes of kGzipText give 34 00 and then CB FF.
  const auto len = static_cast<uint16_t>(text.size());
  le(len, 2);
  le(static_cast<uint16_t>(~len), 2);
  z += text;
  // The trailer describes the decoded text, not the compressed data: first its checksum, then its
  // size.
  le(crc32(text), 4);
  le(static_cast<uint32_t>(text.size()), 4);
  return z;
}

const std::string kGzipText = "<html><body>Quarterly report: 1,234.56</body></html>";

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
  // The port stays 0 in the zeroed address, so bind picks a free one and getsockname tells which.
  // The socket never listens, and is closed before the number is used. The result is -1 if either
  // call fails.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = -1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// One server and one control for each test. Tests may replace the control's handlers freely, since
// the next test gets a new fixture.
class InetTest : public ::testing::Test {
 protected:
  // The routes are registered before the server listens, so no request can meet a half-built
  // table. Handlers run on the server's threads and may touch only the records guarded by mu_ and
  // the atomic release_.
  void SetUp() override {
    using httplib::Request;
    using httplib::Response;
    // Keeps an idle connection from holding a server thread for more than a second.
    srv_.set_keep_alive_timeout(1);
    srv_.set_keep_alive_max_count(1000);  // the server never closes a kept connection by count
    // Sees a request before its route does and returns Unhandled so that routing goes on. A
    // followed redirect is a request too: fetching /redir/1 records both /redir/1 and /bin. The
    // client's port stands for the connection it came over.
    srv_.set_pre_routing_handler([this](const Request& req, Response&) {
      std::lock_guard<std::mutex> lock(mu_);
      clientPorts_.insert(req.remote_port);
      paths_.push_back(req.path);
      lastMethod_ = req.method;
      lastAgent_ = req.get_header_value("User-Agent");
      lastEncoding_ = req.get_header_value("Accept-Encoding");
      return httplib::Server::HandlerResponse::Unhandled;
    });
    srv_.Get("/bin", [](const Request&, Response& res) {
      const Bytes b = binaryBody();
      res.set_content(reinterpret_cast<const char*>(b.data()), b.size(), "application/octet-stream");
    });
    srv_.Get("/empty", [](const Request&, Response& res) { res.set_content("", "text/html"); });
    // The server closes the connection after the answer.
    srv_.Get("/close", [](const Request&, Response& res) {
      res.set_header("Connection", "close");
      res.set_content("last page", "text/html");
    });
    srv_.Get("/gzip", [](const Request&, Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(gzipStored(kGzipText), "text/html");
    });
    srv_.Get(R"(/status/(\d+))", [](const Request& req, Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("<html>error page</html>", "text/html");
    });
    srv_.Get(R"(/redir/(\d+))", [](const Request& req, Response& res) {
      // /redir/5 leads through 4, 3, 2 and 1 to /bin, which is five redirects; /redir/6 makes six.
      const int n = std::stoi(req.matches[1]);  // redirects still to come
      res.status = 302;
      res.set_header("Location", n <= 1 ? "/bin" : "/redir/" + std::to_string(n - 1));
    });
    srv_.Get("/to", [](const Request& req, Response& res) {
      res.status = 302;
      res.set_header("Location", req.get_param_value("u"));
    });
    // Answers only when the test ends (at most 3 s).
    srv_.Get("/stall", [this](const Request&, Response& res) {
      // 300 waits of 10 ms make the 3 s. The flag is looked at between waits, so a test that ends
      // early is not held up.
      for (int i = 0; i < 300 && !release_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("late", "text/plain");
    });
    // Headers at once, then one byte every 10 ms (30 bytes).
    srv_.Get("/trickle", [this](const Request&, Response& res) {
      // The provider is called again and again, with offset counting the bytes already sent. The
      // body takes about 300 ms, long enough for the control's wait loop to call PumpEvents while
      // the fetch runs.
      res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
        if (release_ || offset >= 30) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return sink.write("x", 1);
      });
    });
    // Declares 1000 bytes, sends 100, then drops the connection.
    srv_.Get("/short", [](const Request&, Response& res) {
      res.set_content_provider(1000, "text/html", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write(std::string(100, 'a').data(), 100);
        // Returning false makes the server give up the answer, so the client has 100 bytes of the
        // 1000 announced.
        return false;
      });
    });
    // Declares one byte more than the limit.
    srv_.Get("/huge", [](const Request&, Response& res) {
      res.set_content_provider(kLimit + 1, "application/octet-stream",
                               [](size_t, size_t length, httplib::DataSink& sink) {
                                 static const std::string zeros(65536, '\0');
                                 // The provider is called until the declared length is sent, with
                                 // length being what is still due. The block is static because a
                                 // client may refuse after the headers, and the data need not be
                                 // built for each call.
                                 return sink.write(zeros.data(), std::min(length, zeros.size()));
                               });
    });
    // Streams the given number of bytes without declaring a length.
    srv_.Get(R"(/chunked/(\d+))", [](const Request& req, Response& res) {
      const size_t total = std::stoull(req.matches[1]);
      res.set_chunked_content_provider("application/octet-stream",
                                       [total](size_t offset, httplib::DataSink& sink) {
                                         static const std::string block(65536, 'Z');
                                         if (offset >= total) {
                                           sink.done();
                                           return true;
                                         }
                                         // The last piece is cut to what remains. For 32 MiB plus
                                         // one byte that is 512 full blocks and then a single
                                         // byte.
                                         return sink.write(block.data(),
                                                           std::min(block.size(), total - offset));
                                       });
    });

    // Binding happens here and only listening on the thread, so the port is known before any test
    // builds an address.
    port_ = srv_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { srv_.listen_after_bind(); });
    // Waits at most 2 s for the listening thread.
    for (int i = 0; i < 1000 && !srv_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(srv_.is_running());
    inet_.StateChanged = [this](int s) { states_.push_back(s); };
  }

  // The order matters. release_ comes first so that handlers still sleeping or streaming return,
  // and then the control goes. stop() makes listen_after_bind return, which lets the join finish.
  // The thread is not joinable when SetUp failed before starting it. inet_ must not be used after
  // the reset.
  void TearDown() override {
    release_ = true;
    owned_.reset();  // closes the kept connection, so that the server need not wait for it
    srv_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Expands PORT (this server) and CLOSED (a port nobody listens on); a bare path is on
  // this server.
  std::string expand(std::string target) const {
    // A path is returned at once, without looking for the two words in it.
    if (target.starts_with("/")) return url(target);
    // Replaces the first occurrence of each word. closedPort() is called anew for each full
    // address, so two expansions of the same CLOSED target may differ; a test that needs the same
    // address twice has to keep the result.
    for (auto [key, value] : {std::pair<std::string, int>{"PORT", port_}, {"CLOSED", closedPort()}})
      if (auto at = target.find(key); at != std::string::npos)
        target.replace(at, key.size(), std::to_string(value));
    return target;
  }

  // Runs a fetch that must fail and gives back its error code.
  int failingFetch(const std::string& address) {
    // A fetch that succeeds is recorded as a test failure and gives 0. Exceptions other than
    // InetError pass through to the caller.
    try {
      Bytes body = inet_.OpenURL(address);
      ADD_FAILURE() << address << " returned " << body.size() << " bytes";
    } catch (const InetError& e) {
      return e.code;
    }
    return 0;
  }

  // Counts the distinct client ports, so a connection appears here only once it has carried a
  // request.
  size_t connectionsSeen() {
    std::lock_guard<std::mutex> lock(mu_);
    return clientPorts_.size();
  }

  // How often the server has been asked for `path` so far.
  long requestsFor(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu_);
    return std::count(paths_.begin(), paths_.end(), path);
  }

  // Waits (at most 2 s) until the server has been asked for `path` `n` times.
  bool requested(const std::string& path, long n = 1) {
    // 1000 polls of 2 ms. The count is taken once more after the loop, so a request that arrives
    // during the last wait still counts.
    for (int i = 0; i < 1000 && requestsFor(path) < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return requestsFor(path) >= n;
  }

  httplib::Server srv_;
  std::thread thread_;
  int port_ = -1;
  // Set by the test's thread and read by the server's handlers, hence atomic.
  std::atomic<bool> release_{false};
  // Guards clientPorts_, paths_ and the three last... strings, which the server's threads write.
  std::mutex mu_;
  std::set<int> clientPorts_;
  std::vector<std::string> paths_;
  std::string lastMethod_, lastAgent_, lastEncoding_;

  // Held by pointer so that TearDown can destroy the control before it stops the server.
  std::unique_ptr<Inet> owned_ = std::make_unique<Inet>();
  // Must stay below owned_: members are initialised in the order they are declared, and this one
  // dereferences the pointer.
  Inet& inet_ = *owned_;
  // Filled by the StateChanged handler from SetUp, without a lock. A test that installs its own
  // handler gets nothing here unless that handler adds to it.
  std::vector<int> states_;
};

// The run of a successful fetch whose connection stays open. A closed connection adds 9 and 10
// before the last state, and a failed fetch ends with 11 in place of 12.
const std::vector<int> kSuccessStates = {3, 4, 5, 6, 7, 8, 12};

// ---- successful fetches ---------------------------------------------------------------

struct GoodCase {
  const char* name;
  const char* path;
  Bytes expected;
};

TEST_F(InetTest, ReturnsTheWholeBodyAndReportsTheStatesInOrder) {
  const GoodCase cases[] = {
      {"binary body, every byte value", "/bin", binaryBody()},
      {"empty body", "/empty", {}},
      {"gzip body comes back decoded", "/gzip", bytesOf(kGzipText)},
      {"five redirects are followed", "/redir/5", binaryBody()},
  };
  // The same control serves all the cases, so each also shows that the one before left it ready
  // for use.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    states_.clear();
    Bytes body;
    ASSERT_NO_THROW(body = inet_.OpenURL(url(c.path)));
    EXPECT_EQ(body, c.expected);
    // Redirects are not visible in the states: five of them still give the same seven reports as a
    // direct answer.
    EXPECT_EQ(states_, kSuccessStates);
    EXPECT_FALSE(inet_.StillExecuting());
  }
}

// The pair 9, 10 belongs to the connection, not to the result: a good page from /close has it, and
// so has a 404. The 8 appears only when the page came through whole. A stalled server gets no
// further than 5, and a refused connection has nothing to close, so only 3 and 11 remain.
TEST_F(InetTest, ReportsDisconnectingOnlyWhenTheConnectionIsClosed) {
  struct Case {
    const char* name;
    const char* target;
    std::vector<int> states;
    int timeout = 60;
  } cases[] = {
      {"kept open for the next fetch", "/bin", kSuccessStates},
      {"closed by the server after the page", "/close", {3, 4, 5, 6, 7, 8, 9, 10, 12}},
      {"closed on an error status", "/status/404", {3, 4, 5, 6, 7, 9, 10, 11}},
      {"dropped by the server", "/short", {3, 4, 5, 6, 7, 9, 10, 11}},
      {"closed at the time-out", "/stall", {3, 4, 5, 9, 10, 11}, 1},
      {"never connected", "http://127.0.0.1:CLOSED/bin", {3, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    states_.clear();
    inet_.setRequestTimeout(c.timeout);
    // The outcome is left aside here, because some cases succeed and others fail; only the states
    // are compared.
    try {
      inet_.OpenURL(expand(c.target));
    } catch (const InetError&) {
    }
    EXPECT_EQ(states_, c.states);
  }
}

TEST_F(InetTest, SendsAPlainGetWithTheProgramsUserAgent) {
  ASSERT_NO_THROW(inet_.OpenURL(url("/empty")));
  // The fetch is over, but these strings belong to the server's threads, so they are read under
  // the lock.
  std::lock_guard<std::mutex> lock(mu_);
  EXPECT_EQ(lastMethod_, "GET");
  EXPECT_EQ(lastAgent_, "Pellandor/3.3");
  EXPECT_THAT(lastEncoding_, ::testing::HasSubstr("gzip"));
}

TEST_F(InetTest, ReusesOneConnectionForFetchesFromTheSameHost) {
  for (const char* path : {"/bin", "/gzip", "/redir/1"}) ASSERT_NO_THROW(inet_.OpenURL(url(path)));
  // Four requests reach the server, since /redir/1 leads on to /bin, and all must come from one
  // client port.
  EXPECT_EQ(connectionsSeen(), 1u);
}

// ---- failures -------------------------------------------------------------------------

struct BadCase {
  const char* name;
  const char* target;  // a path on the test server, or an address with PORT / CLOSED
  int code;
  // In seconds. Only the stalled case lowers it, to stay below the 3 s after which /stall would
  // answer.
  int timeout = 60;
};

// The cases share one control, and a good fetch of /bin follows each failure. A failure that left
// a broken connection or a stale state behind would therefore show up in its own case.
TEST_F(InetTest, FailedTransfersThrowAndReportAnError) {
  const BadCase cases[] = {
      {"HTTP 404", "/status/404", platform::kInetHttpStatus},
      {"HTTP 500", "/status/500", platform::kInetHttpStatus},
      {"refused connection", "http://127.0.0.1:CLOSED/bin", platform::kInetCannotConnect},
      {"body shorter than declared, then reset", "/short", platform::kInetTransferFailed},
      {"server stalls past the time-out", "/stall", platform::kInetTimeout, 1},
      {"six redirects", "/redir/6", platform::kInetRedirectRefused},
      {"redirect to file://", "/to?u=file:///etc/passwd", platform::kInetRedirectRefused},
      {"redirect to ftp://", "/to?u=ftp://127.0.0.1:9/x", platform::kInetRedirectRefused},
      {"https to a plain http server", "https://127.0.0.1:PORT/bin", platform::kInetTlsFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    states_.clear();
    inet_.setRequestTimeout(c.timeout);
    // The target is expanded here and not in the table, because the server's port is known only at
    // run time.
    EXPECT_EQ(failingFetch(expand(c.target)), c.code);
    ASSERT_FALSE(states_.empty());
    EXPECT_EQ(states_.front(), 3);
    EXPECT_EQ(states_.back(), 11);
    EXPECT_THAT(states_, ::testing::Not(::testing::Contains(12)));
    EXPECT_FALSE(inet_.StillExecuting());
    // The control goes on working after any failure.
    inet_.setRequestTimeout(60);
    // This fetch adds its own states to states_, which is why the list is cleared at the top of
    // each round.
    EXPECT_EQ(inet_.OpenURL(url("/bin")), binaryBody());
  }
}

TEST_F(InetTest, HttpErrorCarriesTheStatus) {
  try {
    inet_.OpenURL(url("/status/503"));
    FAIL() << "no failure";
  } catch (const InetError& e) {
    EXPECT_EQ(e.code, platform::kInetHttpStatus);
    EXPECT_EQ(e.httpStatus, 503);
  }
}

// The limit itself is allowed and one byte more is not. Both ways of noticing the excess are
// covered: by counting a body of unknown length, and from a declared length.
TEST_F(InetTest, BodiesUpTo32MiBAreAcceptedLargerOnesFail) {
  struct {
    const char* name;
    std::string path;
    bool ok;
  } cases[] = {
      {"exactly 32 MiB, streamed", "/chunked/" + std::to_string(kLimit), true},
      {"one byte more, streamed", "/chunked/" + std::to_string(kLimit + 1), false},
      {"one byte more, declared up front", "/huge", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ok) {
      Bytes body = inet_.OpenURL(url(c.path));
      EXPECT_EQ(body.size(), kLimit);
      // The size alone would not show a block overwritten or left empty, so the bytes are counted
      // too.
      EXPECT_EQ(std::count(body.begin(), body.end(), 'Z'), static_cast<long>(kLimit));
    } else {
      EXPECT_EQ(failingFetch(url(c.path)), platform::kInetBodyTooLarge);
    }
  }
}

// The address is judged before anything starts: not even state 3 is reported, the wait loop is
// never entered and the server sees no connection.
TEST_F(InetTest, BadAddressesFailAtOnceWithoutNetwork) {
  int pumps = 0;
  inet_.PumpEvents = [&] { ++pumps; };
  for (const char* address : {"", "127.0.0.1/bin", "http://", "http:// spaced.example/",
                              "ftp://127.0.0.1/x", "file:///etc/passwd", "mailto:a@b.example",
                              "gopher://127.0.0.1/"}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(failingFetch(address), platform::kInetBadAddress);
  }
  EXPECT_TRUE(states_.empty());
  EXPECT_EQ(pumps, 0);
  EXPECT_EQ(connectionsSeen(), 0u);
}

// ---- the wait loop and its handlers ----------------------------------------------------

TEST_F(InetTest, StillExecutingWhileWaitingNotOnceCompleted) {
  std::vector<bool> seenInPump;
  // Starts as true so that the check below also fails if state 12 is never reported.
  bool seenAtCompletion = true;
  inet_.PumpEvents = [&] { seenInPump.push_back(inet_.StillExecuting()); };
  // Replaces the fixture's handler, so states_ stays empty in this test. When 12 is reported the
  // fetch must already count as finished: StillExecuting() is false and Cancel() no longer takes
  // the 30 bytes away.
  inet_.StateChanged = [&](int s) {
    if (s == 12) {
      seenAtCompletion = inet_.StillExecuting();
      inet_.Cancel();  // what Stop does at the end of a run: must not spoil the page
    }
  };
  Bytes body = inet_.OpenURL(url("/trickle"));
  EXPECT_EQ(body.size(), 30u);
  ASSERT_FALSE(seenInPump.empty());
  EXPECT_THAT(seenInPump, ::testing::Each(true));
  EXPECT_FALSE(seenAtCompletion);
  EXPECT_FALSE(inet_.StillExecuting());
}

TEST_F(InetTest, CancelFromAHandlerFailsTheFetch) {
  struct {
    const char* name;
    int state;  // cancel when this state is reported; 0: from PumpEvents
    // Empty for PumpEvents, because how far the transfer has come when the first pump is called
    // depends on timing.
    std::optional<std::vector<int>> states;  // all the states reported, where they are certain
  } cases[] = {{"at connecting, before any connection", 3, {{3, 11}}},
               {"while receiving: the connection is closed", 7, {{3, 4, 5, 6, 7, 9, 10, 11}}},
               {"from PumpEvents", 0, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    states_.clear();
    // Starts as true so that a case whose cancel never runs fails.
    bool executingAfterCancel = true;
    auto cancel = [&] {
      // StillExecuting() must be false as soon as Cancel() returns, while OpenURL is still on the
      // stack below this handler.
      inet_.Cancel();
      executingAfterCancel = inet_.StillExecuting();
    };
    inet_.StateChanged = [&](int s) {
      states_.push_back(s);
      if (s == c.state) cancel();
    };
    inet_.PumpEvents = [&] {
      if (c.state == 0) cancel();
    };
    EXPECT_EQ(failingFetch(url("/trickle")), platform::kInetCancelled);
    EXPECT_FALSE(executingAfterCancel);
    ASSERT_FALSE(states_.empty());
    EXPECT_EQ(states_.back(), 11);
    EXPECT_THAT(states_, ::testing::Not(::testing::Contains(12)));
    if (c.states) {
      EXPECT_EQ(states_, *c.states);
    }

    // Both handlers would cancel again: the fetch of /bin also reports 3 and 7 and may pump. They
    // are removed first to show that the control itself is usable.
    inet_.StateChanged = nullptr;
    inet_.PumpEvents = nullptr;
    EXPECT_EQ(inet_.OpenURL(url("/bin")), binaryBody());
  }
}

// A control runs one fetch at a time. Starting another from PumpEvents cancels the waiting one,
// whether or not the caller called Cancel() first, and the inner fetch still returns its whole
// body.
TEST_F(InetTest, NestedFetchEndsTheOuterOneAndRunsOnItsOwn) {
  for (bool cancelFirst : {true, false}) {
    SCOPED_TRACE(cancelFirst ? "caller cancels first" : "nested fetch cancels by itself");
    states_.clear();
    Bytes inner;
    bool nested = false;
    inet_.PumpEvents = [&] {
      // The inner fetch may pump as well. Without this guard each pump would start another fetch
      // inside the last.
      if (nested) return;
      nested = true;
      if (cancelFirst) inet_.Cancel();
      inner = inet_.OpenURL(url("/bin"));
    };
    EXPECT_EQ(failingFetch(url("/trickle")), platform::kInetCancelled);
    EXPECT_EQ(inner, binaryBody());
    // The outer 3 and, after the inner fetch's complete run, the outer 11.
    ASSERT_GE(states_.size(), kSuccessStates.size() + 2);
    EXPECT_EQ(states_.front(), 3);
    EXPECT_EQ(states_.back(), 11);
    // Only the inner fetch completes.
    EXPECT_EQ(std::count(states_.begin(), states_.end(), 12), 1);
    EXPECT_FALSE(inet_.StillExecuting());
  }
}

TEST_F(InetTest, TimeOutChangedDuringAFetchAppliesToTheNextOne) {
  inet_.setRequestTimeout(1);
  // Were the new value to apply at once, /stall would answer after its 3 s, well within 30, and
  // the fetch would succeed. The time-out error shows that the running fetch kept its 1 s.
  inet_.PumpEvents = [&] { inet_.setRequestTimeout(30); };
  EXPECT_EQ(failingFetch(url("/stall")), platform::kInetTimeout);
  EXPECT_EQ(inet_.requestTimeout(), 30);
}

TEST_F(InetTest, ControlDestroyedFromPumpEventsFailsTheFetch) {
  auto owned = std::make_unique<Inet>();
  Inet* inet = owned.get();
  // Destroys the control, and this handler with it, while OpenURL is still running. After the
  // handler returns, OpenURL must not touch its object and can only throw.
  inet->PumpEvents = [&] { owned.reset(); };
  try {
    inet->OpenURL(url("/trickle"));
    FAIL() << "no failure";
  } catch (const InetError& e) {
    EXPECT_EQ(e.code, platform::kInetCancelled);
  }
  EXPECT_EQ(owned, nullptr);
}

TEST_F(InetTest, ExceptionFromAHandlerLeavesTheControlUsable) {
  // A type of its own, unrelated to InetError and std::exception, so the test passes only if
  // OpenURL lets foreign exceptions through unchanged.
  struct Boom {};
  inet_.PumpEvents = [] { throw Boom{}; };
  EXPECT_THROW(inet_.OpenURL(url("/trickle")), Boom);
  EXPECT_FALSE(inet_.StillExecuting());
  inet_.PumpEvents = nullptr;
  EXPECT_EQ(inet_.OpenURL(url("/bin")), binaryBody());
}

// ---- the request ahead ---------------------------------------------------------------

TEST_F(InetTest, AFetchNamedAheadIsAskedAtOnceAndTakenOverWithTheSameBodyAndStates) {
  const struct {
    const char* name;
    const char* path;
    Bytes expected;
    std::vector<int> states;
  } cases[] = {
      {"binary body", "/bin", binaryBody(), kSuccessStates},
      {"empty body", "/empty", {}, kSuccessStates},
      {"gzip body", "/gzip", bytesOf(kGzipText), kSuccessStates},
      {"redirects followed", "/redir/3", binaryBody(), kSuccessStates},
      {"connection closed by the server", "/close", bytesOf("last page"), {3, 4, 5, 6, 7, 8, 9, 10, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    states_.clear();
    // Requests are counted from here, since /bin is also where the redirect case ends up.
    const long before = requestsFor(c.path);
    inet_.Ahead(url(c.path));
    EXPECT_TRUE(requested(c.path, before + 1)) << "the request ahead did not reach the server";
    // Until OpenURL asks for the address, the request ahead is invisible: no states are reported
    // and the control does not count as executing. The states then come in full, in the usual
    // order, even if the answer has long arrived.
    EXPECT_TRUE(states_.empty());
    EXPECT_FALSE(inet_.StillExecuting());
    Bytes body;
    ASSERT_NO_THROW(body = inet_.OpenURL(url(c.path)));
    EXPECT_EQ(body, c.expected);
    EXPECT_EQ(states_, c.states);
    EXPECT_EQ(requestsFor(c.path), before + 1);  // taken over, not asked again
    EXPECT_FALSE(inet_.StillExecuting());
  }
}

// The first fetch opens the connection. Each request ahead must use it and give it back when
// OpenURL takes the result over; otherwise a second client port would appear.
TEST_F(InetTest, FetchesNamedAheadGoOverTheKeptConnection) {
  ASSERT_NO_THROW(inet_.OpenURL(url("/bin")));
  for (const char* path : {"/gzip", "/empty", "/bin"}) {
    inet_.Ahead(url(path));
    ASSERT_NO_THROW(inet_.OpenURL(url(path)));
  }
  EXPECT_EQ(connectionsSeen(), 1u);
}

TEST_F(InetTest, AFailureOfTheFetchAheadShowsOnlyInItsOpenUrl) {
  const struct {
    const char* name;
    const char* target;
    int code;
    std::vector<int> states;
    // Set before Ahead, so it is in force when the request starts.
    int timeout = 60;
  } cases[] = {
      {"HTTP 500", "/status/500", platform::kInetHttpStatus, {3, 4, 5, 6, 7, 9, 10, 11}},
      {"body cut short", "/short", platform::kInetTransferFailed, {3, 4, 5, 6, 7, 9, 10, 11}},
      {"too large", "/huge", platform::kInetBodyTooLarge, {3, 4, 5, 6, 7, 9, 10, 11}},
      {"six redirects", "/redir/6", platform::kInetRedirectRefused, {3, 4, 5, 6, 7, 11}},
      {"time-out", "/stall", platform::kInetTimeout, {3, 4, 5, 9, 10, 11}, 1},
      {"refused connection", "http://127.0.0.1:CLOSED/bin", platform::kInetCannotConnect, {3, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    states_.clear();
    inet_.setRequestTimeout(c.timeout);
    // Expanded once and kept, because OpenURL must name the same address as Ahead, and a second
    // expansion of CLOSED could give another port.
    const std::string address = expand(c.target);
    inet_.Ahead(address);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the server has answered meanwhile
    EXPECT_TRUE(states_.empty());
    EXPECT_FALSE(inet_.StillExecuting());
    EXPECT_EQ(failingFetch(address), c.code);
    // For this case the list in the table is not compared; only its first and last state are
    // checked, and that no 12 appears.
    if (c.code == platform::kInetRedirectRefused) {
      // Whether the sixth redirect's connection stays open is the server's choice.
      EXPECT_EQ(states_.front(), 3);
      EXPECT_EQ(states_.back(), 11);
      EXPECT_THAT(states_, ::testing::Not(::testing::Contains(12)));
    } else {
      EXPECT_EQ(states_, c.states);
    }
    EXPECT_FALSE(inet_.StillExecuting());
    inet_.setRequestTimeout(60);
    EXPECT_EQ(inet_.OpenURL(url("/bin")), binaryBody());
  }
}

TEST_F(InetTest, AFetchAheadIsDroppedQuietlyByAnythingButItsOwnOpenUrl) {
  const struct {
    const char* name;
    // Some of these steps fetch and some do not, so the checks after it must hold for both.
    std::function<void()> between;  // what comes after Ahead("/gzip")
  } cases[] = {
      {"a fetch of another address", [this] { EXPECT_EQ(inet_.OpenURL(url("/bin")), binaryBody()); }},
      {"Cancel()", [this] { inet_.Cancel(); }},
      {"DropAhead()", [this] { inet_.DropAhead(); }},
      {"another address named ahead", [this] {
         inet_.Ahead(url("/empty"));
         EXPECT_TRUE(inet_.OpenURL(url("/empty")).empty());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const long before = requestsFor("/gzip");
    inet_.Ahead(url("/gzip"));
    // Waits until the request has reached the server, so that there is a running or finished fetch
    // to drop.
    ASSERT_TRUE(requested("/gzip", before + 1));
    states_.clear();
    c.between();
    // The dropped fetch reported nothing: only the fetches asked for did.
    EXPECT_EQ(states_.size() % kSuccessStates.size(), 0u);
    for (size_t i = 0; i < states_.size(); ++i) EXPECT_EQ(states_[i], kSuccessStates[i % kSuccessStates.size()]);
    // Its body went to no one: the address is fetched afresh.
    states_.clear();
    EXPECT_EQ(inet_.OpenURL(url("/gzip")), bytesOf(kGzipText));
    EXPECT_EQ(states_, kSuccessStates);
    // One request from Ahead and one from the OpenURL just above. A count of one more than before
    // would mean that the dropped body had been handed out.
    EXPECT_EQ(requestsFor("/gzip"), before + 2);
  }
}

// With /stall the control goes away while the answer is still outstanding; with /bin the answer
// may already be in. Neither may call StateChanged.
TEST_F(InetTest, AControlDestroyedWithAFetchAheadReportsNothing) {
  for (const char* path : {"/stall", "/bin"}) {
    SCOPED_TRACE(path);
    // Declared outside the block because the handler refers to it and it is read after the control
    // is gone.
    std::vector<int> states;
    {
      Inet inet;
      inet.StateChanged = [&](int s) { states.push_back(s); };
      inet.Ahead(url(path));
      EXPECT_TRUE(requested(path));
    }
    EXPECT_TRUE(states.empty());
  }
}

TEST_F(InetTest, NamingAheadWhileAFetchWaitsChangesNothing) {
  // Names /bin on each pump of the running fetch. That must neither disturb the fetch nor send
  // anything: the one request for /bin counted at the end is the one OpenURL makes itself.
  inet_.PumpEvents = [&] { inet_.Ahead(url("/bin")); };
  EXPECT_EQ(inet_.OpenURL(url("/trickle")).size(), 30u);
  inet_.PumpEvents = nullptr;
  EXPECT_EQ(states_, kSuccessStates);
  states_.clear();
  EXPECT_EQ(inet_.OpenURL(url("/bin")), binaryBody());
  EXPECT_EQ(states_, kSuccessStates);
  EXPECT_EQ(requestsFor("/bin"), 1);
}

TEST_F(InetTest, AddressesThatCannotBeFetchedAreNotNamedAhead) {
  for (const char* address : {"", "ftp://127.0.0.1/x", "http://"}) {
    SCOPED_TRACE(address);
    inet_.Ahead(address);
    // OpenURL gives the same error as it would without Ahead, which itself neither throws nor
    // reports a state.
    EXPECT_EQ(failingFetch(address), platform::kInetBadAddress);
  }
  EXPECT_TRUE(states_.empty());
  EXPECT_EQ(connectionsSeen(), 0u);
}

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
// A server whose certificate nobody vouches for: the control must refuse it.
TEST(InetTls, SelfSignedCertificateIsRefused) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  ASSERT_TRUE(key && cert);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from now for one hour, so the dates are no reason to refuse the certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  // The subject is the very address the test asks for.
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same, and the certificate is signed with its own key, which makes
  // it self-signed.
  X509_set_issuer_name(cert, name);
  ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);

  httplib::SSLServer srv(cert, key);
  // The server's TLS context holds references of its own, so these can be released before it
  // listens.
  X509_free(cert);
  EVP_PKEY_free(key);
  ASSERT_TRUE(srv.is_valid());
  // Written on a server thread without a lock, so it may be read only after the join below.
  bool reached = false;
  srv.Get("/bin", [&](const httplib::Request&, httplib::Response& res) {
    reached = true;
    res.set_content("secret", "text/plain");
  });
  const int port = srv.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread t([&] { srv.listen_after_bind(); });
  for (int i = 0; i < 1000 && !srv.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

  int code = 0;
  {
    // The control lives in an inner block so that any connection it holds is gone before the
    // server is stopped.
    Inet inet;
    inet.setRequestTimeout(2);
    try {
      inet.OpenURL("https://127.0.0.1:" + std::to_string(port) + "/bin");
    } catch (const InetError& e) {
      code = e.code;
    }
  }
  srv.stop();
  t.join();
  EXPECT_EQ(code, platform::kInetTlsFailed);
  // The error code alone would not show whether the request had been sent before the refusal. The
  // handler never having run does.
  EXPECT_FALSE(reached);
}
#endif

// The descriptors of this process that a program it starts would inherit.
std::set<int> inheritedDescriptors() {
  // Lists /proc/self/fd, where each open descriptor is an entry named by its number, and keeps
  // those without FD_CLOEXEC, which survive an exec.
  std::set<int> fds;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d)) {
      int fd = std::atoi(e->d_name);
      // The names "." and ".." would turn into 0 and pass for standard input, so they are skipped.
      // So is the descriptor of the directory being read, which is gone once the function returns.
      if (e->d_name[0] != '.' && fd != ::dirfd(d) && !(::fcntl(fd, F_GETFD) & FD_CLOEXEC)) fds.insert(fd);
    }
    ::closedir(d);
  }
  return fds;
}

TEST(InetDescriptors, NoneOfATransferIsHandedToAStartedProgram) {
  SampleSiteProcess site;  // a server of its own: its sockets are not this process's
  ASSERT_GT(site.port(), 0);
  // Taken after the site has started, so whatever starting it left open is in both sets and does
  // not count against the control.
  const std::set<int> before = inheritedDescriptors();
  Inet inet;
  ASSERT_NO_THROW(inet.OpenURL(site.root() + "/"));  // its connection stays open for the next
  // The control is still alive here and its connection open, so its socket is among the
  // descriptors looked at and must carry the close-on-exec flag.
  EXPECT_EQ(inheritedDescriptors(), before);
}

}  // namespace
