// The headless backend: shows nothing, answers boxes from a script and records them, runs a
// callback while a modal form is shown, keeps a manual clock for timers, and queues events
// that DoEvents runs. Tests drive the program through it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"

namespace ui {

struct RecordedBox {
  std::string prompt;
  int flags = 0;
  std::string title;
  int answer = 0;
  int buttons() const { return flags & 7; }
  int icon() const { return flags & 0x70; }
};

struct RecordedInput {
  std::string prompt, title, defaultText;
  std::optional<std::string> answer;
};

struct RecordedPopup {
  std::string menu;
  int x = 0, y = 0;
  std::vector<std::string> captions;  // the entries as shown (visible ones)
  std::vector<bool> checked;
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  // Scripts. An unscripted box gets its default answer (the default button).
  std::deque<int> msgBoxAnswers;
  std::deque<std::optional<std::string>> inputAnswers;  // nullopt = Cancel
  // Called while a modal form is shown; when it returns with the form still shown, the form
  // is hidden (and the fact recorded) so a test cannot hang.
  std::function<void(Form&)> onModal;
  // Called while a popup menu is open; returns the entry to choose (or nullptr: none).
  std::function<Menu*(Menu&)> onPopup;

  // Records.
  std::vector<RecordedBox> boxes;
  std::vector<RecordedInput> inputs;
  std::vector<RecordedPopup> popups;
  std::vector<std::string> modalLeftOpen;
  std::vector<std::string> shownForms;
  int sleptMs = 0;
  bool ended = false;
  int endCode = 0;

  // The clock.
  long long now() const { return nowMs_; }
  void advance(int ms);  // fires the timers due, in order

  // Work that DoEvents runs (a user action arriving while the program waits).
  void post(std::function<void()> f) { queue_.push_back(std::move(f)); }
  int doEventsCalls = 0;
  std::function<void()> onDoEvents;  // runs at every DoEvents (after the queue)
  std::function<void(Control&, PropId)> onChange;  // every property change of a control

  // Mimics the user.
  static void click(Control& c);
  static void dblClick(Control& c);
  static void type(TextBox& t, const std::string& text);  // focus, text, and focus kept
  static void leave(Control& c);                           // the focus leaves: LostFocus

  // Backend.
  void showForm(Form& f, bool modal) override;
  void hideForm(Form& f) override;
  void destroyForm(Form&) override {}
  void formChanged(Form&, PropId) override {}
  void controlChanged(Control& c, PropId id) override {
    if (onChange) onChange(c, id);
  }
  void controlDestroyed(Control&) override {}
  void focusChanged(Form&, Control*) override {}
  void dropDown(ComboBox& c) override { droppedDown.push_back(&c); }
  std::vector<ComboBox*> droppedDown;
  // The user brings a form's window to the front.
  static void activate(Form& f) { forms::activated(&f); }
  void popupMenu(Form& f, Menu& m, int x, int y) override;
  int msgBox(const std::string& prompt, int flags, const std::string& title) override;
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  void doEvents() override;
  void sleep(int ms) override;
  int startTimer(int intervalMs, Timer* t) override;
  void stopTimer(int id) override;
  ScreenInfo screen() override { return {1280 * TwipsPerPixel, 1024 * TwipsPerPixel}; }
  void setScreenPointer(MousePointer p) override { pointers.push_back(p); }
  int textWidthTwips(const Font& f, const std::string& text) override;
  int textHeightTwips(const Font& f) override;
  [[noreturn]] void endProgram(int code) override;

  std::vector<MousePointer> pointers;

  // Thrown by endProgram so a test can see the program end.
  struct Ended {
    int code;
  };

 private:
  struct TimerEntry {
    Timer* timer;
    int interval;
    long long due;
  };
  std::map<int, TimerEntry> timers_;
  int nextTimer_ = 1;
  long long nowMs_ = 0;
  std::deque<std::function<void()>> queue_;
};

// Installs a fresh headless backend for the life of the object (tests).
class HeadlessScope {
 public:
  HeadlessScope();
  ~HeadlessScope();
  HeadlessBackend& operator*() { return backend; }
  HeadlessBackend* operator->() { return &backend; }
  HeadlessBackend backend;
};

}  // namespace ui
