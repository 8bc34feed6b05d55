// Real windows for the model: FLTK. One window per form, made when the form is first shown,
// one widget per control; every property change shows at once.
//
// Starting the program with it:
//
//   int main() { return ui::RunFltk([] { Main(); }); }
//
// or, to keep the backend in hand:
//
//   ui::FltkBackend backend;       // opens the display, sets the look
//   ui::SetBackend(&backend);
//   Main();                        // shows the first windows
//   int code = backend.run();      // until the last window is closed
//   ui::forms::closeAll();
//   ui::SetBackend(nullptr);
//
// The notification-area icon is a window of its own, which a tray host takes in where one runs.
#pragma once

#include <vector>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Backend.h"

class Fl_Widget;
class Fl_Group;
class Fl_Window;

namespace ui {

namespace fltk {
class FormWindow;
}

class FltkBackend : public Backend {
 public:
  // Opens the display (the program cannot run without one) and sets the program's look.
  FltkBackend();
  ~FltkBackend() override;
  FltkBackend(const FltkBackend&) = delete;
  FltkBackend& operator=(const FltkBackend&) = delete;

  // Runs the windows until none is shown any more; destroys the unloaded forms on the way.
  // Returns the program's exit code (0).
  int run();

  // Backend.
  void showForm(Form& f, bool modal) override;
  void hideForm(Form& f) override;
  void destroyForm(Form& f) override;
  void formChanged(Form& f, PropId id) override;
  void controlChanged(Control& c, PropId id) override;
  void controlDestroyed(Control& c) override;
  void focusChanged(Form& f, Control* c) override;
  void dropDown(ComboBox& c) override;
  void popupMenu(Form& f, Menu& m, int xTwips, int yTwips) override;
  int msgBox(const std::string& prompt, int flags, const std::string& title) override;
  std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) override;
  void doEvents() override;
  void sleep(int milliseconds) override;
  int startTimer(int intervalMs, Timer* t) override;
  void stopTimer(int id) override;
  ScreenInfo screen() override;
  void setScreenPointer(MousePointer p) override;
  int textWidthTwips(const Font& f, const std::string& text) override;
  int textHeightTwips(const Font& f) override;
  [[noreturn]] void endProgram(int code) override;

 private:
  void deleteLater(Fl_Widget* w);
  void deleteDoomed();
  std::vector<Fl_Widget*> doomed_;
  struct TimerSlot;
  static void OnTimer(void* slot);

  fltk::FormWindow* windowOf(const Form& f) const;
  fltk::FormWindow* ensureWindow(Form& f);
  void syncForm(Form& f, fltk::FormWindow& w);
  void place(Form& f, fltk::FormWindow& w);
  // The widget of a control, made (with its container's) when its form has a window.
  Fl_Widget* ensureWidget(Control& c);
  Fl_Widget* ensureTray(TrayIcon& t);
  void buildChildren(Container& container, Fl_Group& group);
  void insertWidget(Control& c, Fl_Widget& w, Fl_Group& group);
  void layoutChildren(Container& container);
  void exposeShownWindows();

  // Moves that wait until the running event has been handled: the focus given to a control
  // from inside a focus change (which FLTK finishes after the handler), a list dropped open.
  Control* pendingFocus_ = nullptr;
  ComboBox* pendingDrop_ = nullptr;
  static void OnPendingFocus(void* backend);
  static void OnPendingDrop(void* backend);

  std::map<int, std::unique_ptr<TimerSlot>> timers_;
  int nextTimer_ = 1;
};

// Shows a window of the program's own that belongs to no form (the help viewer's) among the
// forms' windows: over the window the user works in, kept in front of it, modal while a modal
// form is shown (whose modality would keep the mouse, the wheel and the close from it), in
// front with the keyboard. Closed by the user, it hands the keyboard back to that window.
void ShowAmongForms(Fl_Window& w);

// Runs the program on real windows: installs an FltkBackend, calls start (which shows the first
// windows), runs them until the last one is closed, then destroys every form. Returns the exit
// code.
int RunFltk(const std::function<void()>& start);

}  // namespace ui
