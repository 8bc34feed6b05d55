// The data sheet on the test bench: opened as the program-wide window, with its view
// routines recorded instead of run (what each was asked and what SheetName was meanwhile).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "datasheet/Sheets.h"

class SheetFixture : public ProgramFixture {
 public:
  struct ViewCall {
    std::string routine, arg, sheetNameMeanwhile;
    bool operator==(const ViewCall&) const = default;
  };

 protected:
  std::vector<ViewCall> calls;

  // Opens the window as the main window's button does (loaded, then shown). With record,
  // the views only note that they ran.
  Sheets& open(bool record = true) {
    MenuHeight = 20;
    auto made = std::make_unique<Sheets>();
    Sheets& s = *made;
    if (record)
      s.ViewRunner = [this](Sheets& w, const std::string& routine, std::string& arg) {
        calls.push_back({routine, arg, w.SheetName});
      };
    ui::forms::adopt(typeid(Sheets), std::move(made));
    s.Load();
    s.Show();
    return s;
  }

  // A view's grid as the views leave it: titles "T0".. in row 0, the spacer row 1 of height 0,
  // then the rows given, their cells separated by tabs.
  static void fillGrid(Sheets& s, int cols, const std::vector<std::string>& rows) {
    ui::Grid& g = s.FG;
    g.Redraw = false;
    g.Clear();
    g.Cols = cols;
    g.Rows = 2;
    g.RowHeight(1) = 0;
    for (int c = 0; c < cols; ++c) g.TextArray(s.Fgi(0, int16_t(c))) = "T" + std::to_string(c);
    for (const auto& r : rows) g.AddItem(r);
    g.Redraw = true;
  }
};
