// Inet: the program's transfer control. It fetches a web page synchronously on the
// user-interface thread while the window keeps running its events.
//
// How it is driven
//   OpenURL(url) performs one GET and returns the whole body as bytes. While it waits it
//   runs PumpEvents (the window's pending events) every few milliseconds and reports the
//   transfer's progress through StateChanged. Both handlers may call back into the
//   control: Cancel(), setRequestTimeout(), StillExecuting() and even a nested OpenURL().
//   Handlers are never called from inside libcurl; they run from OpenURL's own wait loop.
//
// One transfer at a time
//   A nested OpenURL first cancels every transfer still in progress (as Cancel() does) and
//   then fetches on its own. The cancelled outer OpenURL fails with kCancelled as soon as
//   control returns to it; it never returns part of a body.
//
// States reported through StateChanged, in this order:
//   3 connecting (the fetch has started), 4 connected, 5 requesting, 6 request sent,
//   7 receiving the response, 8 response received, 9 disconnecting and 10 disconnected
//   (only when the fetch's connection was closed: the server closed it, or the fetch
//   failed or was cancelled after it had connected), 12 response completed (success).
//   A started fetch that fails (cancel included) reports 11 error instead of 8/12, after 9
//   and 10 when its connection was closed, at the latest just before OpenURL throws. A
//   connection kept open for the next fetch reports no 9 or 10. States 1 and 2 are never
//   reported; a fetch of a reused connection still reports 3 and 4. An address refused
//   before any network activity (see kBadAddress) reports no state at all.
//   StillExecuting() is true from state 3 until the transfer has ended; it is already
//   false while 8 to 12 are reported, and Cancel() from those handlers changes
//   nothing (the body of a completed fetch is kept).
//
// Request time-out
//   The whole fetch, redirects included, may take at most requestTimeout() seconds
//   (default 60). A value of 0 or less means no limit. A change made while a fetch runs
//   applies to the next fetch; the running one keeps the limit it started with.
//
// What is fetched
//   Plain GET of http and https addresses only, also on redirects (at most 5 followed).
//   TLS certificates are always verified. The server may send gzip or deflate; the body
//   is returned decoded. A decoded body longer than kMaxBodyBytes fails the fetch, and so
//   does an HTTP status of 400 or above: an error page is never returned as a body.
//   Connections are kept open and reused between fetches for the control's life.
//   The system's proxy settings (http_proxy, https_proxy, no_proxy) apply.
//
// Request ahead
//   A caller that knows which address it will fetch next names it with Ahead(url) between
//   two fetches. The control starts that GET at once (on a kept connection when there is
//   one) and returns without waiting, so the server answers while the caller works. The
//   next OpenURL of the same address takes that transfer over: it reports the states above
//   from 3 on, in the same order and by the same rules as any fetch (the ones the transfer
//   has already passed follow each other at once), returns the same body and fails in the
//   same ways; a failure of the transfer ahead shows only there. Its time limit is the
//   requestTimeout() in force at Ahead(), counted from that OpenURL's start.
//   Until then the transfer ahead reports nothing, runs no handler, and StillExecuting()
//   does not count it. It is dropped quietly (no state reported, its body never handed to
//   anyone) by an OpenURL of another address, Cancel(), DropAhead(), another Ahead() of
//   another address and the control's end. There is at most one transfer ahead. Ahead() of
//   an address that cannot be fetched, or while a fetch is in progress, does nothing.
//
// Destroying the control from a handler while OpenURL waits is allowed: the waiting
// OpenURL then fails with kCancelled without touching the destroyed control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Failure codes of OpenURL (InetError::code).
enum InetErrorCode : int {
  kInetCannotConnect = 35754,    // the host cannot be resolved or refuses the connection
  kInetTimeout = 35761,          // the fetch took longer than the request time-out
  kInetCancelled = 35765,        // Cancel(), a nested OpenURL, or the control was destroyed
  kInetTransferFailed = 35766,   // connection reset, short body, garbled reply, other faults
  kInetTlsFailed = 35767,        // TLS handshake or certificate check failed
  kInetRedirectRefused = 35769,  // more than 5 redirects, or a redirect to a non-http(s) address
  kInetHttpStatus = 35770,       // the server answered 400 or above (InetError::httpStatus)
  kInetBodyTooLarge = 35771,     // the body is longer than Inet::kMaxBodyBytes
  kInetBadAddress = 35772,       // empty or malformed address, or a scheme other than http(s)
  kInetNotBound = 35773,         // for callers: a fetch while no control is bound (never thrown here)
  kInetInternal = 35774,         // libcurl could not be set up (out of memory and the like)
};

struct InetError : std::runtime_error {
  InetError(int code, const std::string& what, int httpStatus = 0)
      : std::runtime_error(what), code(code), httpStatus(httpStatus) {}
  int code;
  int httpStatus;  // the HTTP status for kInetHttpStatus, else 0
};

class Inet {
 public:
  static constexpr std::size_t kMaxBodyBytes = 32u * 1024u * 1024u;
  static constexpr int kDefaultRequestTimeout = 60;

  Inet();
  ~Inet();
  Inet(const Inet&) = delete;
  Inet& operator=(const Inet&) = delete;

  std::function<void(int state)> StateChanged;
  std::function<void()> PumpEvents;

  void setRequestTimeout(int seconds);
  int requestTimeout() const;

  // True while a fetch is in progress (started, not yet ended, not cancelled).
  bool StillExecuting() const;

  // Ends every fetch in progress; each of their OpenURL calls fails with kInetCancelled.
  // Drops the transfer ahead.
  void Cancel();

  // Starts the GET of the address the next OpenURL will ask for (see "Request ahead").
  void Ahead(const std::string& url);
  // Drops the transfer ahead, if there is one.
  void DropAhead();

  // Synchronous GET of the whole body. Throws InetError.
  std::vector<uint8_t> OpenURL(const std::string& url);

  struct Transfer;  // one running OpenURL; internal

 private:
  static int onSocketClosed(void* self, int socket);  // curl's close-socket callback
  std::unique_ptr<Transfer> newTransfer(const std::string& address, int timeoutSeconds);
  void release(Transfer& t);
  void detach(Transfer& t);
  bool drive();  // false when the multi handle fails
  void emit(int state);
  void pump();

  void* multi_ = nullptr;              // CURLM*
  std::vector<void*> spareHandles_;    // CURL* ready for the next fetch
  std::vector<Transfer*> stack_;       // running OpenURL calls, innermost last
  std::unique_ptr<Transfer> ahead_;    // the transfer ahead, started by Ahead()
  int requestTimeout_ = kDefaultRequestTimeout;
  int inCurl_ = 0;                     // >0 while libcurl is on the stack
  std::shared_ptr<bool> alive_;        // false once the control is destroyed
};

}  // namespace platform
