// The column fitters: each view's columns as shares of the grid's width. A fitter gives its
// unit columns the unit width u (a whole percentage of the width), one rest column the width
// left over, and its address columns the width 0. Every step that fails (a column the grid
// does not have, a number out of range) is skipped and the next one runs.
#include <vector>

#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"

using sheets::Step;

namespace {

struct FitRule {
  int percent;            // p: u = W * p / 100
  int first, last;        // the unit columns; last < 0: the page table's last field
  int rest;               // the column that gets the rest
  double factor;          // K: the rest is W + 150 - K * u
  bool plus150;           // false: W - K * u
  bool shortProduct;      // K * u is a 16-bit number: beyond, the rest column keeps u
  std::vector<int> hidden;  // the address columns, 0 wide, in this order
  bool halfUnits;         // columns 0 and 2 get u / 2
};

constexpr int UpToFieldCount = -1;

void Fit(Sheets& s, const FitRule& rule) {
  int first = rule.first, last = rule.last;
  if (last == UpToFieldCount) {
    Step([&] { first = s.FG.FixedCols; });
    last = s.FldCount - 1;
  }
  for (int c = first; c <= last; ++c)
    Step([&] {
      s.FitUnit = sheets::RoundToInt16(double(s.FG.Width) * rule.percent / 100.0);
      s.FG.ColWidth(c) = s.FitUnit;
    });
  Step([&] {
    double product = rule.shortProduct ? double(sheets::ToInt16((long long)rule.factor * s.FitUnit))
                                       : rule.factor * s.FitUnit;
    double width = double(s.FG.Width) + (rule.plus150 ? 150 : 0) - product;
    s.FG.ColWidth(rule.rest) = sheets::RoundToInt32(width);
  });
  if (rule.halfUnits)
    for (int c : {0, 2}) Step([&] { s.FG.ColWidth(c) = sheets::RoundToInt32(s.FitUnit / 2.0); });
  for (int c : rule.hidden) Step([&] { s.FG.ColWidth(c) = 0; });
}

const FitRule StatementRule{10, 0, UpToFieldCount, 0, 5.5, true, false, {}, false};

}  // namespace

void Sheets::FixAIS() { Fit(*this, StatementRule); }
void Sheets::FixABS() { Fit(*this, StatementRule); }
void Sheets::FixSUP() { Fit(*this, {15, 0, UpToFieldCount, 1, 4.3, true, false, {5}, false}); }
void Sheets::FixWinLos() { Fit(*this, {10, 0, 4, 1, 4.4, false, false, {5}, false}); }
void Sheets::FixER() { Fit(*this, {15, 0, 5, 0, 4, true, true, {}, false}); }
void Sheets::FixEG() { Fit(*this, {16, 0, 6, 0, 4, true, true, {}, false}); }
void Sheets::FixEH() { Fit(*this, {15, 0, 5, 0, 5, true, true, {}, false}); }
void Sheets::FixIT() { Fit(*this, {12, 0, 6, 1, 5, true, true, {7}, false}); }
void Sheets::FixQR() { Fit(*this, {16, 0, 2, 2, 2.2, true, false, {}, false}); }
void Sheets::FixBR() { Fit(*this, {15, 0, 8, 1, 4.8, true, false, {3, 9}, true}); }
void Sheets::FixOptions() { Fit(*this, {10, 0, 7, 0, 6.5, true, false, {7}, false}); }
void Sheets::FixUpDown() { Fit(*this, {18, 0, 4, 0, 4.3, true, false, {5}, false}); }
void Sheets::FixCoverage() { Fit(*this, {28, 0, 3, 1, 3.2, true, false, {4}, false}); }

Sheets::Fitter Sheets::FitterOf(const std::string& v) {
  if (v == "AIS") return &Sheets::FixAIS;
  if (v == "ABS") return &Sheets::FixABS;
  if (v == "WINLOS") return &Sheets::FixWinLos;
  if (v == "EH") return &Sheets::FixEH;
  if (v == "EG") return &Sheets::FixEG;
  if (v == "ER") return &Sheets::FixER;
  if (v == "QR") return &Sheets::FixQR;
  if (v == "BR") return &Sheets::FixBR;
  if (v == "Call" || v == "Put") return &Sheets::FixOptions;
  if (v == "SUP") return &Sheets::FixSUP;
  if (v == "Upgrade" || v == "Downgrade") return &Sheets::FixUpDown;
  if (v == "Coverage") return &Sheets::FixCoverage;
  return nullptr;  // "IT", "Current" and any other: the columns keep their widths
}
