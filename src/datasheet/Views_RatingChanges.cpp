// The analysts' rating changes of the day, market-wide: upgrades, downgrades and newly
// initiated coverage, each one table of the cached rating-changes page. The company is a link
// whose address lies in the hidden last column. The lines that only name a day (no rating)
// keep their company cell whole and have no address; the table's first line is hidden.
#include <stdexcept>
#include <string>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "update/CacheFiles.h"
#include "update/HtmlTableImport.h"

using namespace ui;

namespace {

constexpr int CompanyField = 1;
constexpr int RatingField = 3;  // empty in the lines that only name a day

struct RatingList {
  int table;        // position on the page
  int lastField;    // the fields 0 to lastField are shown; the address column follows
  const char* caption;
  const char* sheetName;
  void (Sheets::*fit)();
  const char* noInformation;
  const char* badData;
};

const RatingList Upgrades{4, 4, "Latest Upgrades", "Upgrade", &Sheets::FixUpDown,
                          "Pellandor do not have additional information for Upgardes",
                          "The Upgardes Report data is bad, connect to Internet, and update again ."};
const RatingList DowngradesList{6, 4, "Latest Downgrades. ", "Downgrade", &Sheets::FixUpDown,
                                "Pellandor do not have additional information for Downgrades",
                                "The Downgrades Report data is bad, connect to Internet, and update again ."};
const RatingList CoverageList{8, 3, "Coverage Initiated. ", "Coverage", &Sheets::FixCoverage,
                              "Pellandor do not have additional information for Coverage Initiated",
                              "The Coverage Initiated Report data is bad, connect to Internet, and update again ."};

// A company cell that has to be a link: its text, "#", an address and the closing "#".
LinkParts CompanyLink(const platform::Cell& cell) {
  std::string x = pageread::Required(cell);
  size_t p = x.find('#');
  if (p == std::string::npos || p + 1 == x.size()) throw std::invalid_argument("Invalid procedure call or argument");
  return SplitLinkCell(x);
}

void ShowRatingList(Sheets& s, const RatingList& list) {
  SetScreenPointer(MousePointer::Hourglass);
  try {
    s.DB = HtmlTableImport(pageread::PagePath(cache::UpDownPage));
    s.TableName = s.DB->tableDef(list.table).name;
    s.SetCaption(list.caption);
    s.RS = s.DB->openRecordset(s.TableName);
    s.RecCount = sheets::ToInt16(s.RS.RecordCount());
    s.SheetName = list.sheetName;
    s.FldCount = sheets::ToInt16(s.RS.FieldCount());
    const int n = s.FldCount;

    s.FG.Redraw = false;
    s.FG.Cols = n + 1;
    s.FG.Rows = 2;
    s.FG.BackColor = SystemWindow;
    s.FG.RowHeight(1) = 0;
    s.FG.GridLines = flex::GridFlat;
    for (int c = 0; c < n; ++c) {
      s.FG.TextArray(s.Fgi(0, int16_t(c))) = s.RS.SourceField(c);
      s.FG.ColAlignment(c) = flex::AlignCenterCenter;
    }

    platform::Rows changes = s.RS.GetRows(s.RecCount);
    // A list without lines has no first line to hide: there is nothing to show.
    if (changes.rows() == 0) throw platform::DaoError(platform::DaoError::SubscriptOutOfRange, "Subscript out of range");
    for (int r = 0; r < changes.rows(); ++r) {
      std::string company = CellText(changes.at(CompanyField, r)), address;
      if (!CellText(changes.at(RatingField, r)).empty()) {
        LinkParts link = CompanyLink(changes.at(CompanyField, r));
        company = link.text;
        address = link.address;
      }
      std::string line;
      for (int f = 0; f <= list.lastField; ++f)
        line += (f == CompanyField ? company : CellText(changes.at(f, r))) + "\t";
      s.FG.AddItem(line + address);
      s.FG.Row = sheets::ToInt16(r + 2);
      for (int c = 0; c < n; ++c) {
        s.FG.Col = c;
        s.FG.CellAlignment = flex::AlignLeftBottom;
      }
      s.FG.Col = CompanyField;
      s.LinkLook(Site::Estimates, address);
    }
    s.FG.RowHeight(2) = 0;

    s.FG.Redraw = true;
    (s.*list.fit)();
    DoEvents();
  } catch (const platform::DaoError& e) {
    s.ShowReadFailure(e.number, list.noInformation, list.badData);
  } catch (const std::exception&) {
    s.ShowReadFailure(0, list.noInformation, list.badData);
  }
  SetScreenPointer(MousePointer::Default);
}

}  // namespace

void Sheets::Upgrade() { ShowRatingList(*this, Upgrades); }
void Sheets::Downgrades() { ShowRatingList(*this, DowngradesList); }
void Sheets::Coverage() { ShowRatingList(*this, CoverageList); }
