// The current-prices view of the rows: for each stock of the set shown one line of its last
// stored quote (price, change, percent change, volume), with an arrow by the sign of the
// percent change, or an alert picture when the price has left the stock's target range.
// Everything comes from the settings; nothing goes on line.
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "mainwindow/Form1.h"
#include "mainwindow/NumberFormat.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Characters.h"
#include "settings/Globals.h"
#include "settings/Options.h"
#include "settings/RegistryLayout.h"
#include "settings/mdlRegistry.h"

namespace {

constexpr int Rows = 11;

// The display options of the options dialog, read at each drawing.
struct DisplayOptions {
  bool fractions = false;         // prices and changes through FractionToDecimal
  bool volumeInHundreds = false;  // the volume shown in hundreds
};

DisplayOptions ReadDisplayOptions() {
  return {!GetRegText(HKEY_CURRENT_USER, ProductKey, "Fractions").empty(),
          !GetRegText(HKEY_CURRENT_USER, ProductKey, "Volume").empty()};
}

using platform::CharCount;

// The fields of a stored quote: double quotes are skipped, each ";" closes a field, and text
// after the last ";" is no field.
std::vector<std::string> QuoteFields(const std::string& data) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : data) {
    if (c == '"') continue;
    if (c == ';') {
      fields.push_back(std::move(field));
      field.clear();
    } else {
      field += c;
    }
  }
  return fields;
}

// A target price: the stored text read as a whole number (a half to the even one); a
// missing, non-numeric, zero or negative value sets no bound.
std::optional<double> Bound(const std::string& text) {
  auto v = ReadNumber(text);
  if (!v) return std::nullopt;
  double r = std::nearbyint(*v);  // the default rounding: to nearest, a half to even
  if (!(r > 0)) return std::nullopt;
  return r;
}

struct PriceRow {
  std::string text;     // the parts, separated by tabs
  const char* picture;  // the row's picture file, or nullptr
};

PriceRow ComposeRow(const std::vector<std::string>& fields, const DisplayOptions& o, std::optional<double> low,
                    std::optional<double> high) {
  enum { None, Low, High } alert = None;
  enum { NoArrow, Up, Down } arrow = NoArrow;
  PriceRow row{{}, nullptr};
  for (std::size_t f = 1; f < fields.size() && f <= 4; ++f) {
    const std::string& v = fields[f];
    switch (f) {
      case 1: {
        row.text += "Price: " + (o.fractions ? FormatText(FractionToDecimal(v), GroupedTwoDecimals) : v);
        // The price compared is the decimal one, whatever the display option.
        if (auto p = ReadNumber(FractionToDecimal(v))) {
          if (low && *p < *low) alert = Low;
          if (high && *p > *high) alert = High;
        }
        break;
      }
      case 2:
        row.text += "\tChange: " + (o.fractions ? ShownDecimal(FractionToDecimal(v)) : v);
        break;
      case 3:
        row.text += "\t% Change: " + v;
        if (!v.empty() && v.front() == '+') arrow = Up;
        else if (!v.empty() && v.front() == '-') arrow = Down;
        break;
      case 4: {
        std::string shown = v;
        if (o.volumeInHundreds) {
          // A volume that is not a number shows as received.
          if (auto n = ReadNumber(v)) shown = FormatNumber(*n / 100.0, GroupedWhole);
        }
        row.text += "\tVolume: " + shown;
        break;
      }
    }
  }
  if (alert == High) row.picture = "High.kep";
  else if (alert == Low) row.picture = "Low.kep";
  else if (arrow == Up) row.picture = "up.kep";
  else if (arrow == Down) row.picture = "dn.kep";
  return row;
}

// Draws row k from slot k of setKey. A row is drawn when its record reaches the price and
// it has a symbol.
void DrawPriceRow(Form1& w, int k, const std::string& symbol, const std::string& setKey, const DisplayOptions& o) {
  const std::string key = SlotKeyPath(setKey, k);
  const std::string name = GetRegText(HKEY_CURRENT_USER, key, "Name");
  const auto low = Bound(GetRegText(HKEY_CURRENT_USER, key, "Low"));
  const auto high = Bound(GetRegText(HKEY_CURRENT_USER, key, "High"));
  const PriceRow row = ComposeRow(QuoteFields(GetRegText(HKEY_CURRENT_USER, key, "Data")), o, low, high);

  ui::PictureBox& box = w.img(k);
  const bool drawn = CharCount(row.text) > 5 && !symbol.empty();
  if (drawn) {
    w.lbl(k).Caption = symbol;
    // A missing picture file leaves the row without a picture.
    box.SetPicture(row.picture ? ui::LoadPicture(PictureFile(w.Path, row.picture)) : ui::Picture{});
    box.Cls();
    box.Print(std::string(10, ' ') + row.text);
  } else {
    box.SetPicture(ui::Picture{});
    box.Cls();
    w.lbl(k).Caption = "";
  }
  if (name.empty()) box.SetPicture(ui::Picture{});
}

// The view marks: the view menu's check and the options dialog's view choice, which stores
// the view to start in.
void MarkPricesView(Form1& w) {
  try {
    w.Showmenu(0).Checked = false;
    w.Showmenu(1).Checked = true;
  } catch (const std::exception&) {
  }
  try {
    ui::Instance<Options>().optShow(1).Value = true;
  } catch (const std::exception&) {
  }
}

}  // namespace

void Form1::wirePrices() {
  // The rows' own events are the row selection's; this view adds none.
}

void Form1::LoadDetails() {
  ui::RecheckPictures();  // once for all the rows
  const DisplayOptions o = ReadDisplayOptions();
  Clear();
  for (int i = 0; i <= 4; ++i) {
    Line1(i).Visible = false;
    lblImg0(i).Visible = false;
  }
  std::vector<std::string> symbols;
  for (int k = 0; k < Rows; ++k) symbols.push_back(GetRegText(HKEY_CURRENT_USER, SlotKeyPath(CurrentSetKey, k), "Symbol"));
  for (int k = 0; k < Rows; ++k) {
    try {
      DrawPriceRow(*this, k, symbols[k], CurrentSetKey, o);
    } catch (const std::exception&) {
      // the row stays as far as it got; the next one is drawn
    }
  }
  MarkPricesView(*this);
}

void Form1::LoadOneStockDetatils(const std::string& Symbol, const std::string& CurrentSet, int16_t Cout) {
  const DisplayOptions o = ReadDisplayOptions();
  if (Cout >= 0 && Cout < Rows) {
    try {
      // A marker the graph left on this row does not belong to a price row.
      PicPoint(Cout).Visible = false;
      DrawPriceRow(*this, Cout, Symbol, CurrentSet, o);
    } catch (const std::exception&) {
    }
  }
  MarkPricesView(*this);
}
