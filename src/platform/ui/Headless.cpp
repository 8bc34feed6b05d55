/*
 * Stands in for a windowing toolkit by turning requests of the form model into records, scripted
 * replies or callbacks. The static functions such as click and leave work the other way: they act
 * on controls as a user would, and the model's own property and focus code raises most of the
 * events. Timers follow a clock that moves only in advance, and posted work waits for doEvents.
 */
#include "platform/ui/Headless.h"

namespace ui {

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::click(Control& c) {
  if (!c.Enabled || !c.Visible) return;
  switch (c.kind()) {
    case Kind::CheckBox: {
      auto& b = static_cast<CheckBox&>(c);
      b.Value = b.Value ? 0 : 1;  // raises Click
      return;
    }
    case Kind::OptionButton: {
      auto& o = static_cast<OptionButton&>(c);
      // A button already chosen has no value change to raise Click, so the event is raised
      // directly.
      if (!o.Value) o.Value = true;  // raises Click
      else Raise(o.Click);
      return;
    }
    default:
      Raise(c.Click);
  }
}

void HeadlessBackend::dblClick(Control& c) {
  if (!c.Enabled || !c.Visible) return;
  Raise(c.DblClick);
}

void HeadlessBackend::type(TextBox& t, const std::string& text) {
  t.SetFocus();
  t.Text = text;
}

void HeadlessBackend::leave(Control& c) {
  if (Form* f = c.form())
    if (f->activeControl() == &c) f->setActiveControl(nullptr);
}

void HeadlessBackend::showForm(Form& f, bool modal) {
  shownForms.push_back(f.name());
  if (!modal) return;
  if (onModal) {
    auto cb = onModal;
    // Raise keeps the handler depth above zero, so forms::collect destroys no form while the
    // callback runs.
    Raise([&] { cb(f); });
  }
  if (f.visible()) {
    modalLeftOpen.push_back(f.name());
    f.Hide();
  }
}

void HeadlessBackend::hideForm(Form&) {}

void HeadlessBackend::popupMenu(Form&, Menu& m, int x, int y) {
  RecordedPopup rec{m.name(), x, y, {}, {}};
  for (Menu* e : m.children())
    if (e->Visible) {
      rec.captions.push_back(e->Caption);
      rec.checked.push_back(e->Checked);
    }
  popups.push_back(rec);
  if (!onPopup) return;
  Menu* chosen = onPopup(m);
  if (chosen) chosen->Choose();
}

int HeadlessBackend::msgBox(const std::string& prompt, int flags, const std::string& title) {
  int answer;
  if (!msgBoxAnswers.empty()) {
    answer = msgBoxAnswers.front();
    msgBoxAnswers.pop_front();
  } else {
    int buttons = flags & 7;
    bool second = flags & mb::DefaultButton2;
    if (buttons == mb::YesNo || buttons == mb::YesNoCancel) answer = second ? mb::No : mb::Yes;
    else if (buttons == mb::OKCancel) answer = second ? mb::Cancel : mb::OK;
    else answer = mb::OK;
  }
  boxes.push_back({prompt, flags, title, answer});
  return answer;
}

std::optional<std::string> HeadlessBackend::inputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& defaultText) {
  std::optional<std::string> answer = std::nullopt;
  if (!inputAnswers.empty()) {
    answer = inputAnswers.front();
    inputAnswers.pop_front();
  }
  inputs.push_back({prompt, title, defaultText, answer});
  return answer;
}

void HeadlessBackend::doEvents() {
  ++doEventsCalls;
  // Only what was queued before this call runs now; work queued by it waits for the next.
  auto n = queue_.size();
  // A handler may call DoEvents itself and drain the queue, hence the second test: with three
  // queued, if the first runs the other two, the count still allows more but the loop ends.
  while (n-- > 0 && !queue_.empty()) {
    auto f = std::move(queue_.front());
    queue_.pop_front();
    Raise(f);
  }
  if (onDoEvents) {
    auto cb = onDoEvents;
    cb();
  }
}

void HeadlessBackend::sleep(int ms) { sleptMs += ms; }

int HeadlessBackend::startTimer(int intervalMs, Timer* t) {
  // Ids start at 1, since Timer and advance take 0 as no timer.
  int id = nextTimer_++;
  timers_[id] = {t, intervalMs, nowMs_ + intervalMs};
  return id;
}

void HeadlessBackend::stopTimer(int id) { timers_.erase(id); }

// Intervals must be above zero or the loop never ends. With one 100 ms timer started at 0,
// advance(250) fires at 100 and 200 and leaves the clock at 250, the next due at 300.
void HeadlessBackend::advance(int ms) {
  long long until = nowMs_ + ms;
  for (;;) {
    int best = 0;
    long long bestDue = until + 1;
    for (auto& [id, e] : timers_)
      if (e.due < bestDue) {
        bestDue = e.due;
        best = id;
      }
    if (!best) break;
    nowMs_ = bestDue;
    auto& e = timers_[best];
    // Moved on before fire, whose handler may stop the timer and erase this entry.
    e.due += e.interval;
    Timer* t = e.timer;
    t->fire();
  }
  nowMs_ = until;
}

int HeadlessBackend::textWidthTwips(const Font& f, const std::string& text) {
  // A fixed advance per character keeps layouts in tests predictable.
  return int(text.size()) * f.size * 20 * 55 / 100;
}

int HeadlessBackend::textHeightTwips(const Font& f) { return f.size * 20 * 12 / 10; }

void HeadlessBackend::endProgram(int code) {
  ended = true;
  endCode = code;
  throw Ended{code};
}

HeadlessScope::HeadlessScope() {
  forms::closeAll();
  SetBackend(&backend);
}

// Forms go first, while the backend still exists to take their timers' stopTimer calls.
HeadlessScope::~HeadlessScope() {
  forms::closeAll();
  SetBackend(nullptr);
}

}  // namespace ui
