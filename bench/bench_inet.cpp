// Fetch loop through the transfer control against plain libcurl easy fetches of the same
// pages from a web server on 127.0.0.1 in this process; prints Inet's time over curl's.
#include "platform/net/Inet.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The byte count serves three ends: the benchmark's argument, the last part of the page's address,
// and the suffix of the run's name, as in "BM_Inet/20480" for 20 * 1024.
constexpr int kSmall = 20 * 1024;
constexpr int kLarge = 2 * 1024 * 1024;
// Stays 0 until main has bound the server; pageUrl reads it, so no benchmark may run before that.
int gPort = 0;

std::string pageUrl(int size) {
  return "http://127.0.0.1:" + std::to_string(gPort) + "/page/" + std::to_string(size);
}

// Fills the page from a xorshift generator with a fixed seed, so that each run serves the same
// bytes. The seed must not be 0, since the shifts and xors would then give 0 for ever.
std::string pageBody(size_t size) {
  std::string s(size, '\0');
  uint32_t x = 2463534242u;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

void BM_Inet(benchmark::State& state) {
  const std::string url = pageUrl(static_cast<int>(state.range(0)));
  // One control serves all the iterations, as one easy handle does in BM_CurlEasy, so set-up stays
  // out of both loops.
  platform::Inet inet;
  long pumps = 0;
  inet.PumpEvents = [&] { ++pumps; };
  inet.StateChanged = [](int s) { benchmark::DoNotOptimize(s); };
  for (auto _ : state) {
    auto body = inet.OpenURL(url);
    // A wrong length marks the run as failed; RatioReporter then leaves it out and no ratio is
    // printed from it.
    if (body.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("short page");
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["pumps/fetch"] = static_cast<double>(pumps) / static_cast<double>(state.iterations());
}

// libcurl hands over a page in pieces, so each is appended. Returning anything but the full count
// would make it abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* user) {
  auto* body = static_cast<std::vector<uint8_t>*>(user);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  body->insert(body->end(), bytes, bytes + size * n);
  return size * n;
}

void BM_CurlEasy(benchmark::State& state) {
  const std::string url = pageUrl(static_cast<int>(state.range(0)));
  CURL* easy = curl_easy_init();
  std::vector<uint8_t> body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  for (auto _ : state) {
    // Without this the second small page would bring the body to 40960 bytes and fail the length
    // check; the capacity is kept for the next fetch.
    body.clear();
    if (curl_easy_perform(easy) != CURLE_OK || body.size() != static_cast<size_t>(state.range(0)))
      state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(body.data());
  }
  curl_easy_cleanup(easy);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Inet)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurlEasy)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

// Remembers each run's time so that the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  std::map<std::string, double> times;
  // Times are in each run's own unit; both benchmarks are registered in microseconds, so they
  // divide directly.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  httplib::Server srv;
  srv.set_tcp_nodelay(true);  // else small pages wait for delayed acknowledgements
  srv.set_keep_alive_max_count(1000000);
  const std::string small = pageBody(kSmall), large = pageBody(kLarge);
  // The handler holds both pages by reference, so they must outlive the server thread, which main
  // joins before it returns.
  srv.Get(R"(/page/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::stoi(req.matches[1]) == kLarge ? large : small, "application/octet-stream");
  });
  // Binding comes before the thread starts, so the port is known and a failure can still return
  // with no thread to join.
  gPort = srv.bind_to_any_port("127.0.0.1");
  if (gPort <= 0) {
    std::fprintf(stderr, "cannot bind a port on 127.0.0.1\n");
    return 1;
  }
  std::thread server([&] { srv.listen_after_bind(); });
  // Waits about two seconds at most for the server to accept requests.
  for (int i = 0; i < 1000 && !srv.is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (int size : {kSmall, kLarge}) {
    const std::string arg = "/" + std::to_string(size);
    auto a = reporter.times.find("BM_Inet" + arg), b = reporter.times.find("BM_CurlEasy" + arg);
    // A benchmark that was filtered out or failed has no entry, and its size is passed over.
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
      std::printf("Inet / curl easy, %d-byte page: %.2f\n", size, a->second / b->second);
  }
  // Ends listen_after_bind in the thread; join would otherwise wait for ever.
  srv.stop();
  server.join();
  return 0;
}
