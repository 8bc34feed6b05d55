/*
 * Shows a fixed table of firm names in a multi-line text box. The constructor lays out the window
 * and hooks the load event, and Form_Load builds the text when that event comes.
 */
#include "mainwindow/Form3.h"

using namespace ui;

namespace {

// The order here is the order shown, and the names appear exactly as written, a trailing blank
// included.
const char* const AnalystFirms[] = {
    "A. G. EDWARDS & SONS, INC.",
    "BANCAMERICA ROBERTSON STEPHENS",
    "BEAR, STEARNS & CO. ",
    "BT ALEX BROWN, INC.",
    "COWEN & CO.",
    "CREDIT SUISSE FIRST BOSTON CORPORATION",
    "D. A. DAVIDSON & CO.",
    "DEUTSCHE MORGAN GRENFELL, INC.",
    "DONALDSON, LUFKIN & JENRETTE SECURITIE",
    "EDWARD JONES",
    "EVEREN SECURITIES, INC.",
    "HAMBRECHT & QUIST",
    "LEHMAN BROTHERS",
    "MADISON SECURITIES, INC.",
    "NATIONSBANC MONTGOMERY SECURITIES, INC.",
    "OLDE DISCOUNT CORPORATION",
    "PACIFIC CREST SECURITIES",
    "PAINE WEBBER INCORPORATED",
    "PERSHING",
    "PIPER JAFFRAY, INC.",
    "PNC FINANCIAL CORP INVESTMENT RESEARCH",
    "RAGEN MACKENZIE INCORPORATED",
    "SALOMON SMITH BARNEY INC",
};

}  // namespace

Form3::Form3() : Form("Form3"), Label1(make<Label>(this, "Label1")), Text1(make<TextBox>(this, "Text1")) {
  SetCaption("Analyst");
  BorderStyle = 1;
  MinButton = false;
  MaxButton = false;
  ShowInTaskbar = false;
  StartUpPosition = 2;
  Width = 4860;
  Height = 3600;

  Label1.Move(120, 120, 4620, 255);
  Label1.Caption = "Analyst Firms Making Recommendations ";
  Label1.Transparent = true;
  Text1.Move(120, 420, 4620, 3060);
  Text1.MultiLine = true;
  Text1.ScrollBars = 2;  // vertical
  Text1.ForeColor = RGB(0, 0, 128);

  OnLoad = [this] { Form_Load(); };
}

void Form3::Form_Load() {
  std::string text;
  for (const char* firm : AnalystFirms) {
    // The break goes before a name, not after it, so the list ends without an empty line. An empty
    // text marks the first name, so the table must not start with an empty entry.
    if (!text.empty()) text += "\r\n";
    text += firm;
  }
  Text1.Text = text;
}
