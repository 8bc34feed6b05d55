#include "platform/net/Inet.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {

namespace {

constexpr int kWaitMs = 15;  // longest wait for network activity between two PumpEvents
constexpr const char* kUserAgent = "Pellandor/3.3";

// Transfer progress as the callbacks see it. The wait loop turns each step into states.
enum Phase { kStarted = 0, kConnected = 1, kReceiving = 2 };

bool globalInit() {
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

CURLM* M(void* p) { return static_cast<CURLM*>(p); }
CURL* E(void* p) { return static_cast<CURL*>(p); }

// Checks that the address is an absolute http or https address with a host and gives it
// back in curl's normal form; throws kInetBadAddress otherwise.
std::string checkAddress(const std::string& url) {
  if (url.empty()) throw InetError(kInetBadAddress, "No address given");
  CURLU* u = curl_url();
  if (!u) throw InetError(kInetInternal, "Out of memory");
  std::string normal, scheme, why;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    why = "Malformed address";
  } else {
    char* s = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) scheme = s;
    curl_free(s);
    char* host = nullptr;
    bool hasHost = curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    curl_free(host);
    char* full = nullptr;
    if (curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full) normal = full;
    curl_free(full);
    if (scheme != "http" && scheme != "https")
      why = "Only http and https addresses can be fetched";
    else if (!hasHost || normal.empty())
      why = "Address without a host";
  }
  curl_url_cleanup(u);
  if (!why.empty()) throw InetError(kInetBadAddress, why + ": " + url.substr(0, 200));
  return normal;
}

}  // namespace

struct Inet::Transfer {
  CURL* easy = nullptr;
  bool attached = false;   // in the multi handle
  bool cancelled = false;  // Cancel() reached it before it ended
  bool finished = false;   // its outcome is decided; no longer in progress
  bool done = false;       // libcurl has ended it; result holds how
  CURLcode result = CURLE_OK;
  int phase = kStarted;
  int reported = 3;        // last state reported through StateChanged
  bool closed = false;     // its connection was closed (states 9 and 10 to report)
  bool tooLarge = false;
  std::vector<uint8_t> body;
  char error[CURL_ERROR_SIZE] = {};
  // A transfer ahead: its address, and its time limit once an OpenURL takes it over.
  std::string address;
  long long aheadLimitMs = 0;  // 0: no limit
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

namespace {

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Inet::Transfer*>(user);
  const size_t len = size * n;
  if (t->cancelled) return 0;
  t->phase = std::max<int>(t->phase, kReceiving);
  if (len > Inet::kMaxBodyBytes - t->body.size()) {
    t->tooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  if (t->body.empty()) {
    curl_off_t declared = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK &&
        declared > 0)
      t->body.reserve(static_cast<size_t>(
          std::min<curl_off_t>(declared, static_cast<curl_off_t>(Inet::kMaxBodyBytes))));
  }
  t->body.insert(t->body.end(), reinterpret_cast<uint8_t*>(data),
                 reinterpret_cast<uint8_t*>(data) + len);
  return len;
}

size_t onHeader(char*, size_t size, size_t n, void* user) {
  auto* t = static_cast<Inet::Transfer*>(user);
  t->phase = std::max<int>(t->phase, kReceiving);
  return size * n;
}

int onConnected(void* user, char*, char*, int, int) {
  auto* t = static_cast<Inet::Transfer*>(user);
  t->phase = std::max<int>(t->phase, kConnected);
  return CURL_PREREQFUNC_OK;
}

// The transfers' sockets are not handed to the programs the program starts.
curl_socket_t onOpenSocket(void*, curlsocktype, struct curl_sockaddr* a) {
  return ::socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
}

// The descriptors the process has open (but the one that reads them).
std::vector<int> openDescriptors() {
  std::vector<int> fds;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] >= '0' && e->d_name[0] <= '9' && std::atoi(e->d_name) != ::dirfd(d))
        fds.push_back(std::atoi(e->d_name));
    ::closedir(d);
  }
  return fds;
}

bool configure(CURL* e, Inet::Transfer* t, Inet* control, const std::string& url, int timeoutSeconds,
               curl_closesocket_callback onClosed) {
  bool ok = true;
  auto set = [&](CURLoption o, auto v) { ok = ok && curl_easy_setopt(e, o, v) == CURLE_OK; };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, 5L);
  set(CURLOPT_FAILONERROR, 1L);
  set(CURLOPT_USERAGENT, kUserAgent);
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Inet::kMaxBodyBytes));
  set(CURLOPT_TIMEOUT_MS, timeoutSeconds > 0 ? static_cast<long>(timeoutSeconds) * 1000L : 0L);
  set(CURLOPT_WRITEFUNCTION, onBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(t));
  set(CURLOPT_HEADERFUNCTION, onHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(t));
  set(CURLOPT_PREREQFUNCTION, onConnected);
  set(CURLOPT_PREREQDATA, static_cast<void*>(t));
  set(CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
  set(CURLOPT_CLOSESOCKETFUNCTION, onClosed);
  set(CURLOPT_CLOSESOCKETDATA, static_cast<void*>(control));
  set(CURLOPT_ERRORBUFFER, t->error);
  set(CURLOPT_PRIVATE, static_cast<void*>(t));
  return ok;
}

InetError failure(const Inet::Transfer& t) {
  const std::string detail = t.error[0] ? std::string(": ") + t.error : std::string();
  if (t.cancelled) return InetError(kInetCancelled, "The transfer was cancelled");
  if (t.tooLarge)
    return InetError(kInetBodyTooLarge, "The page is larger than 32 MiB");
  switch (t.result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return InetError(kInetCannotConnect, "Unable to connect to the host" + detail);
    case CURLE_OPERATION_TIMEDOUT:
      return InetError(kInetTimeout, "The request timed out" + detail);
    case CURLE_HTTP_RETURNED_ERROR: {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      return InetError(kInetHttpStatus, "The server answered with status " + std::to_string(status),
                       static_cast<int>(status));
    }
    case CURLE_FILESIZE_EXCEEDED:
      return InetError(kInetBodyTooLarge, "The page is larger than 32 MiB");
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return InetError(kInetRedirectRefused, "Redirect refused" + detail);
    case CURLE_URL_MALFORMAT:
      return InetError(kInetBadAddress, "Malformed address" + detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return InetError(kInetTlsFailed, "Secure connection failed" + detail);
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
      return InetError(kInetInternal, "The transfer could not be set up" + detail);
    default:
      return InetError(kInetTransferFailed,
                       std::string("The transfer failed: ") +
                           (t.error[0] ? t.error : curl_easy_strerror(t.result)));
  }
}

}  // namespace

// A connection's socket is closed: by the server's "Connection: close", a failed or cancelled
// transfer, or the control's end. The running fetch (or the transfer ahead) that had its
// connection then learns it was closed. Sockets closed before a fetch is connected (a stale
// kept connection, the losing address of a dual-stack connect) are not that fetch's
// connection.
int Inet::onSocketClosed(void* self, int socket) {
  auto* inet = static_cast<Inet*>(self);
  auto mark = [](Transfer* t) {
    if (t->attached && t->phase >= kConnected) t->closed = true;
  };
  for (Transfer* t : inet->stack_) mark(t);
  if (inet->ahead_) mark(inet->ahead_.get());
  return ::close(socket);
}

Inet::Inet() : alive_(std::make_shared<bool>(true)) {
  // libcurl opens descriptors of its own for the multi handle (its wake-up pair) without
  // close-on-exec; they are made so here.
  std::vector<int> before = openDescriptors();
  if (globalInit()) multi_ = curl_multi_init();
  for (int fd : openDescriptors())
    if (fd > 2 && std::find(before.begin(), before.end(), fd) == before.end())
      ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

Inet::~Inet() {
  *alive_ = false;
  DropAhead();
  // Fetches still waiting (this runs from one of their handlers) lose their handles here;
  // each of them fails as soon as the handler returns, without touching the control again.
  for (Transfer* t : stack_) {
    if (t->attached) curl_multi_remove_handle(M(multi_), t->easy);
    t->attached = false;
    t->cancelled = t->cancelled || !t->finished;
    if (t->easy) curl_easy_cleanup(t->easy);
    t->easy = nullptr;
  }
  for (void* e : spareHandles_) curl_easy_cleanup(E(e));
  if (multi_) curl_multi_cleanup(M(multi_));
}

void Inet::setRequestTimeout(int seconds) { requestTimeout_ = std::max(0, seconds); }

int Inet::requestTimeout() const { return requestTimeout_; }

bool Inet::StillExecuting() const {
  return std::any_of(stack_.begin(), stack_.end(),
                     [](const Transfer* t) { return !t->finished && !t->cancelled; });
}

void Inet::Cancel() {
  for (Transfer* t : stack_) {
    if (t->finished || t->cancelled) continue;
    t->cancelled = true;
    // Handles never leave the multi handle while libcurl is on the stack; there the body
    // callback ends the transfer instead.
    if (inCurl_ == 0) detach(*t);
  }
  DropAhead();
}

void Inet::DropAhead() {
  if (!ahead_ || inCurl_ != 0) return;
  detach(*ahead_);
  spareHandles_.push_back(ahead_->easy);
  ahead_.reset();
}

void Inet::Ahead(const std::string& url) {
  if (!multi_ || inCurl_ != 0 || StillExecuting()) return;
  std::string address;
  try {
    address = checkAddress(url);
  } catch (const InetError&) {
    return;
  }
  if (ahead_ && ahead_->address == address) return;
  DropAhead();
  std::unique_ptr<Transfer> t;
  try {
    t = newTransfer(address, 0);  // its time limit starts when an OpenURL takes it over
  } catch (const InetError&) {
    return;
  }
  t->address = address;
  t->aheadLimitMs = static_cast<long long>(requestTimeout_) * 1000;
  if (curl_multi_add_handle(M(multi_), t->easy) != CURLM_OK) {
    spareHandles_.push_back(t->easy);
    return;
  }
  t->attached = true;
  ahead_ = std::move(t);
  // A few turns without waiting put the request on the wire: at once on a kept connection,
  // once connected on a new one. The answer waits in the socket until it is taken over.
  for (int turn = 0; turn < 3; ++turn) {
    if (!drive() || ahead_->phase >= kConnected || ahead_->done) break;
    ++inCurl_;
    curl_multi_poll(M(multi_), nullptr, 0, 0, nullptr);
    --inCurl_;
  }
}

std::unique_ptr<Inet::Transfer> Inet::newTransfer(const std::string& address, int timeoutSeconds) {
  CURL* easy = nullptr;
  if (!spareHandles_.empty()) {
    easy = E(spareHandles_.back());
    spareHandles_.pop_back();
    curl_easy_reset(easy);
  } else {
    easy = curl_easy_init();
  }
  if (!easy) throw InetError(kInetInternal, "The transfer could not be set up");
  auto t = std::make_unique<Transfer>();
  t->easy = easy;
  if (!configure(easy, t.get(), this, address, timeoutSeconds, onSocketClosed)) {
    spareHandles_.push_back(easy);
    throw InetError(kInetInternal, "The transfer could not be set up");
  }
  return t;
}

void Inet::detach(Transfer& t) {
  if (t.attached) curl_multi_remove_handle(M(multi_), t.easy);
  t.attached = false;
}

void Inet::release(Transfer& t) {
  detach(t);
  stack_.erase(std::remove(stack_.begin(), stack_.end(), &t), stack_.end());
  if (t.easy) spareHandles_.push_back(t.easy);
  t.easy = nullptr;
}

bool Inet::drive() {
  ++inCurl_;
  int running = 0;
  const bool ok = curl_multi_perform(M(multi_), &running) == CURLM_OK;
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(M(multi_), &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    void* p = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &p);
    if (auto* t = static_cast<Transfer*>(p)) {
      t->done = true;
      t->result = m->data.result;
    }
  }
  --inCurl_;
  return ok;
}

void Inet::emit(int state) {
  // A copy, so that the handler may replace StateChanged or destroy the control.
  auto handler = StateChanged;
  if (handler) handler(state);
}

void Inet::pump() {
  auto handler = PumpEvents;
  if (handler) handler();
}

std::vector<uint8_t> Inet::OpenURL(const std::string& url) {
  const std::string address = checkAddress(url);
  if (!multi_) throw InetError(kInetInternal, "The network library could not be started");

  // The transfer ahead of this very address is taken over; any other one is dropped.
  std::unique_ptr<Transfer> owned;
  if (ahead_ && ahead_->address == address) owned = std::move(ahead_);
  Cancel();  // one transfer at a time
  if (owned) {
    if (owned->aheadLimitMs > 0) {
      owned->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(owned->aheadLimitMs);
    }
  } else {
    owned = newTransfer(address, requestTimeout_);
  }
  Transfer& t = *owned;
  CURL* easy = t.easy;
  stack_.push_back(&t);

  // Gives the handle back on every way out, unless the control is gone.
  const std::shared_ptr<bool> alive = alive_;
  struct Guard {
    Inet* self;
    Transfer& t;
    const std::shared_ptr<bool>& alive;
    ~Guard() {
      if (*alive) self->release(t);
    }
  } guard{this, t, alive};
  auto gone = [&] { return !*alive; };
  // 9 disconnecting and 10 disconnected, when the fetch's connection was closed.
  auto reportClosed = [&] {
    if (!t.closed) return;
    for (int state : {9, 10})
      if (!gone()) emit(state);
  };
  auto fail = [&]() -> InetError {
    if (gone()) return InetError(kInetCancelled, "The transfer control was closed");
    t.finished = true;
    detach(t);
    InetError e = failure(t);
    reportClosed();
    if (!gone()) emit(11);
    return e;
  };

  emit(3);
  if (gone() || t.cancelled) throw fail();
  if (!t.attached) {
    if (curl_multi_add_handle(M(multi_), easy) != CURLM_OK) {
      t.result = CURLE_FAILED_INIT;
      throw fail();
    }
    t.attached = true;
  }

  // States still to report for each phase: connected -> 4, 5; receiving -> 6, 7.
  const int lastStateOf[] = {3, 5, 7};
  for (;;) {
    if (!drive()) {
      t.result = CURLE_OUT_OF_MEMORY;  // the multi handle is broken; nothing more will move
      throw fail();
    }
    if (t.deadline && !t.done && std::chrono::steady_clock::now() >= *t.deadline) {
      t.result = CURLE_OPERATION_TIMEDOUT;  // its connection is closed as the fetch fails
      t.done = true;
    }
    while (!t.cancelled && t.reported < lastStateOf[t.phase]) {
      emit(++t.reported);
      if (gone()) throw fail();
    }
    if (t.cancelled || t.done) break;
    pump();
    if (gone()) throw fail();
    if (t.cancelled || t.done) break;
    ++inCurl_;
    const CURLMcode waited = curl_multi_poll(M(multi_), nullptr, 0, kWaitMs, nullptr);
    --inCurl_;
    if (waited != CURLM_OK) {
      t.result = CURLE_OUT_OF_MEMORY;
      throw fail();
    }
  }

  if (t.cancelled || t.result != CURLE_OK || t.tooLarge) throw fail();
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    t.result = CURLE_HTTP_RETURNED_ERROR;
    throw fail();
  }

  t.finished = true;
  detach(t);
  std::vector<uint8_t> body = std::move(t.body);
  // Once the control is gone the body is still complete: it is handed over all the same.
  emit(8);
  reportClosed();
  if (!gone()) emit(12);
  return body;
}

}  // namespace platform
