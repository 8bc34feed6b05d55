/*
 * Runs an asynchronous GET on top of a synchronous fetch: Execute stores the address and arms a
 * timer, the timer's turn calls start, and start stays in the inner fetch while window events are
 * pumped. The flags for waiting, running and synchronous fetches decide which calls are refused
 * and which inner states are passed on. GetChunk then hands out the kept body, moving a read
 * position forward.
 */
#include "screener/AsyncInet.h"

#include <algorithm>
#include <utility>

AsyncInet::AsyncInet() : timer_(nullptr, "Inet2Start"), alive_(std::make_shared<bool>(true)) {
  inet_.PumpEvents = [] { ui::DoEvents(); };
  inet_.StateChanged = [this](int s) {
    if (running_ && !syncRunning_) {
      // The asynchronous transfer reports its own end once the body is kept.
      if (s == kStateCompleted) return;
      // Noting the error here keeps start from reporting a second 11 when the fetch then throws.
      if (s == kStateError) {
        running_ = false;
        errorReported_ = true;
      }
    }
    emit(s);
  };
  timer_.OnTimer = [this] { start(); };
}

AsyncInet::~AsyncInet() {
  *alive_ = false;
  timer_.Interval = 0;
}

bool AsyncInet::Execute(const std::string& url, const std::string& operation) {
  if (operation != "GET") return false;
  if (waiting_ || running_ || syncRunning_ || inet_.StillExecuting()) return false;
  pendingUrl_ = url;
  waiting_ = true;
  timer_.Interval = 1;  // the next turn of the event loop
  return true;
}

bool AsyncInet::StillExecuting() const { return waiting_ || running_ || inet_.StillExecuting(); }

void AsyncInet::Cancel() {
  if (waiting_) {
    waiting_ = false;
    timer_.Interval = 0;
    emit(kStateError);
    return;
  }
  inet_.Cancel();
}

void AsyncInet::start() {
  timer_.Interval = 0;
  if (!waiting_) return;
  waiting_ = false;
  running_ = true;
  errorReported_ = false;
  response_.clear();
  read_ = 0;
  std::string url = std::move(pendingUrl_);
  // This copy of the shared flag outlives the object. Pumped events may destroy the control during
  // the fetch, so the flag is tested before any member is touched again.
  auto alive = alive_;
  std::vector<uint8_t> body;
  bool ok = false;
  try {
    body = inet_.OpenURL(url);
    ok = true;
  } catch (const platform::InetError&) {
  }
  if (!*alive) return;  // the control went with its window while the fetch waited
  running_ = false;
  if (ok) {
    response_.assign(body.begin(), body.end());
    emit(kStateCompleted);
  } else if (!errorReported_) {
    emit(kStateError);
  }
}

void AsyncInet::emit(int state) {
  if (StateChanged) {
    auto handler = StateChanged;  // the handler may replace itself
    handler(state);
  }
}

std::string AsyncInet::GetChunk(std::size_t maxBytes) {
  if (read_ >= response_.size() || maxBytes == 0) return {};
  std::size_t n = std::min(maxBytes, response_.size() - read_);
  // For the bytes 61 C3 A9 and maxBytes 2, byte 2 is a continuation byte, so the cut moves back to
  // 1; the next call returns C3 A9 together.
  if (read_ + n < response_.size()) {
    // Back off to the start of a character of several bytes rather than split it.
    auto continuation = [&](std::size_t at) { return (static_cast<unsigned char>(response_[read_ + at]) & 0xC0) == 0x80; };
    std::size_t cut = n;
    for (int steps = 0; steps < 3 && cut > 0 && continuation(cut); ++steps) --cut;
    if (cut > 0 && !continuation(cut)) n = cut;
  }
  std::string chunk = response_.substr(read_, n);
  read_ += n;
  return chunk;
}

std::vector<uint8_t> AsyncInet::OpenURL(const std::string& url) {
  response_.clear();
  read_ = 0;
  auto alive = alive_;
  syncRunning_ = true;
  try {
    auto body = inet_.OpenURL(url);
    if (*alive) syncRunning_ = false;
    return body;
  } catch (...) {
    if (*alive) syncRunning_ = false;
    throw;
  }
}
