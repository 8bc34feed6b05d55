// What shows the model: the headless backend for tests and the FLTK backend for windows.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Ui.h"

namespace ui {

class Backend {
 public:
  virtual ~Backend() = default;

  // Forms. showForm returns only when a modal form has been hidden again.
  virtual void showForm(Form& f, bool modal) = 0;
  virtual void hideForm(Form& f) = 0;
  virtual void destroyForm(Form& f) = 0;
  virtual void formChanged(Form& f, PropId id) = 0;
  virtual void controlChanged(Control& c, PropId id) = 0;
  virtual void controlDestroyed(Control& c) = 0;
  virtual void focusChanged(Form& f, Control* c) = 0;
  // A drop-down list opened from code (after the running handler has returned).
  virtual void dropDown(ComboBox&) {}

  // Synchronous popup menu; raises the chosen entry's Click before it returns.
  virtual void popupMenu(Form& f, Menu& m, int xTwips, int yTwips) = 0;

  // Standard boxes.
  virtual int msgBox(const std::string& prompt, int flags, const std::string& title) = 0;
  virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                              const std::string& defaultText) = 0;

  // Time and events.
  virtual void doEvents() = 0;
  virtual void sleep(int milliseconds) = 0;
  virtual int startTimer(int intervalMs, Timer* t) = 0;  // returns an id
  virtual void stopTimer(int id) = 0;

  // The screen and text.
  virtual ScreenInfo screen() = 0;
  virtual void setScreenPointer(MousePointer p) = 0;
  virtual int textWidthTwips(const Font& f, const std::string& text) = 0;
  virtual int textHeightTwips(const Font& f) = 0;

  [[noreturn]] virtual void endProgram(int code) = 0;
};

// The backend in use; the program sets the FLTK one, tests the headless one.
void SetBackend(Backend* b);
Backend& CurrentBackend();
bool HasBackend();

}  // namespace ui
