// The screener's transfer control: the program's synchronous transfer control (platform::Inet)
// with an asynchronous GET beside its synchronous fetch.
//
// Execute(url, "GET") returns at once. The transfer starts from the window's event loop at
// its next turn (a one-shot timer) and waits there the way every fetch of the program does:
// pending window events run while it waits, so the user goes on working. It reports its
// states through StateChanged, on the user-interface thread, in the order platform::Inet
// reports them (3 connecting ... 8 response received), and ends with exactly one of
//   12  the response is complete; GetChunk hands it out part by part;
//   11  the transfer failed: no connection, time-out, HTTP error status, cancelled, or an
//       address that is not http or https (which reports 11 alone).
// OpenURL is the synchronous fetch; it reports its states through StateChanged too.
//
// One transfer at a time: Execute refuses (false, nothing reported) while a transfer waits
// to start or runs. A transfer's start forgets the response of the one before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Inet.h"
#include "platform/ui/Ui.h"

class AsyncInet {
 public:
  static constexpr int kStateError = 11;
  static constexpr int kStateCompleted = 12;

  AsyncInet();
  ~AsyncInet();
  AsyncInet(const AsyncInet&) = delete;
  AsyncInet& operator=(const AsyncInet&) = delete;

  std::function<void(int state)> StateChanged;

  void setRequestTimeout(int seconds) { inet_.setRequestTimeout(seconds); }
  int requestTimeout() const { return inet_.requestTimeout(); }

  // Starts an asynchronous transfer. Only "GET" is an operation; any other is refused.
  bool Execute(const std::string& url, const std::string& operation = "GET");
  // True from Execute until the transfer has ended, and while OpenURL fetches.
  bool StillExecuting() const;
  // Ends the transfer waiting or running; it reports 11.
  void Cancel();

  // The next part of the completed response: at most maxBytes bytes, cut so that a character
  // of several bytes is never split (when the response is UTF-8). Empty at the end of the
  // response, and when there is no completed response.
  std::string GetChunk(std::size_t maxBytes);

  // Synchronous GET of the whole body. Throws platform::InetError.
  std::vector<uint8_t> OpenURL(const std::string& url);

 private:
  void start();  // the timer's turn: the waiting transfer runs
  void emit(int state);

  platform::Inet inet_;
  ui::Timer timer_;
  std::string pendingUrl_;
  bool waiting_ = false;   // Execute accepted, not yet started
  bool running_ = false;   // the asynchronous fetch is under way
  bool syncRunning_ = false;
  bool errorReported_ = false;  // the running transfer has reported 11
  std::string response_;
  std::size_t read_ = 0;
  std::shared_ptr<bool> alive_;
};
