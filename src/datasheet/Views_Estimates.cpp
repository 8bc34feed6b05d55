// The earnings-estimate views of the current stock: the analysts' recommendations, the
// earnings growth and the earnings history, each a table of the stock's cached estimates page.
// They have no links.
#include <exception>
#include <string>

#include "datasheet/PageReading.h"
#include "datasheet/Sheets.h"
#include "datasheet/Steps.h"
#include "settings/Globals.h"
#include "update/CacheFiles.h"

using namespace ui;
using sheets::Step;

namespace {

// The values index the table in ViewOf, so both must keep the same order.
enum class Estimate { Recommendations, Growth, History };

struct EstimateView {
  int table;            // of the page
  int shownFields;      // fields 0 to shownFields - 1 of each record
  const char* caption;  // after the symbol
  const char* badData;
};

const EstimateView& ViewOf(Estimate e) {
  static const EstimateView views[] = {
      {3, 5, " Recommendations", "The Recommendations data is bad, connect to Internet, and update again ."},
      {7, 7, " Earnings Growth", "The Earnings Growth data is bad, connect to Internet, and update again ."},
      {8, 6, " Earnings History", "The Earnings History data is bad, connect to Internet, and update again ."},
  };
  return views[int(e)];
}

// The titles of the recommendations' four value columns; the page's own headings are not used.
const char* const RecommendationTitles[4] = {"This Week", "Last Week", "Change", "Month Ago"};
constexpr int RecommendationCols = 5;
constexpr int RecommendationCut = 13;  // characters before the line breaks

// A recommendation cell broken after its 13th character by two line breaks.
std::string BrokenAfterCut(const std::string& text) {
  // The cut counts characters while substr needs a position in the string, hence CharOffset. A
  // text of 20 plain characters becomes its first 13, two line breaks, then the last 7.
  size_t cut = platform::CharOffset(text, RecommendationCut);
  return text.substr(0, cut) + "\r\n\r\n" + text.substr(cut);
}

// One try covers the whole view, so the first failure abandons the rest and CleanFG replaces the
// grid, where a view built from Step would go on. By then s.DB may already hold the new page.
void Fill(Sheets& s, Estimate kind) {
  const EstimateView& v = ViewOf(kind);
  Grid& FG = s.FG;
  try {
    SetScreenPointer(MousePointer::Hourglass);
    s.DB = HtmlTableImport(pageread::PagePath(cache::EstimatesPage(CurrentSymbol)));
    std::string table = s.DB->tableDef(v.table).name;
    s.SetCaption(CurrentSymbol + v.caption);
    s.RS = s.DB->openRecordset(table);
    int16_t records = sheets::ToInt16(s.RS.RecordCount());
    int16_t fields = sheets::ToInt16(s.RS.FieldCount());

    // If a later line throws, CleanFG in the handler turns redrawing on again.
    FG.Redraw = false;
    // Two rows drop the old view's data and leave the titles and the spacer, so AddItem puts the
    // first record in row 2.
    FG.Rows = 2;
    // Growth and history take their columns from the page's field count, while their records fill
    // only the first shownFields of them.
    FG.Cols = kind == Estimate::Recommendations ? RecommendationCols : fields;

    if (kind == Estimate::Recommendations) {
      for (int c = 1; c < RecommendationCols; ++c) FG.ColAlignment(c) = flex::AlignCenterCenter;
    } else {
      // Starts after the fixed columns: with FixedCols at 1, column 0 gets no heading from the
      // page.
      for (int16_t c = sheets::ToInt16(FG.FixedCols); c < fields; ++c) {
        std::string heading = s.RS.SourceField(c);
        if (kind == Estimate::Growth)
          for (char& ch : heading)
            if (ch == '_') ch = ' ';
        FG.TextArray(s.Fgi(0, c)) = heading;
        FG.ColAlignment(c) = flex::AlignCenterBottom;
      }
    }
    FG.RowHeight(1) = 0;

    platform::Rows rows = s.RS.GetRows(records);
    // Recommendations take exactly records 0 and 1, which land in rows 2 and 3, the two rows given
    // their heights below.
    int shownRecords = kind == Estimate::Recommendations ? 2 : rows.rows();
    for (int r = 0; r < shownRecords; ++r) {
      // Field 0 goes into column 0 in one piece; the line breaks are put only into fields 1 to 4
      // of the recommendations.
      std::string line = CellText(rows.at(0, r));
      for (int f = 1; f < v.shownFields; ++f) {
        std::string cell = CellText(rows.at(f, r));
        line += '\t' + (kind == Estimate::Recommendations ? BrokenAfterCut(cell) : cell);
      }
      FG.AddItem(line);
    }

    switch (kind) {
      case Estimate::Recommendations:
        FG.Row = 2;
        FG.Col = 0;
        FG.CellFontBold = true;
        FG.ColAlignment(0) = flex::AlignLeftBottom;
        FG.RowHeight(2) = 500;
        FG.RowHeight(3) = 1500;
        FG.BackColor = White;
        for (int g = 1; g < RecommendationCols; ++g) {
          FG.TextMatrix(0, g) = RecommendationTitles[g - 1];
          // The Cell properties act on the current cell, so Row and Col have to be set before
          // them.
          FG.Row = 2;
          FG.Col = g;
          FG.CellAlignment = flex::AlignCenterBottom;
          FG.CellFontBold = true;
        }
        // The title loop starts at column 1, so text an earlier view left in the corner is cleared
        // here.
        FG.TextMatrix(0, 0) = "";
        break;
      case Estimate::Growth:
      case Estimate::History:
        FG.Row = 2;
        FG.Col = 0;
        FG.CellAlignment = flex::AlignLeftBottom;
        FG.CellFontBold = true;
        FG.RowHeight(2) = kind == Estimate::Growth ? 700 : 1000;
        FG.BackColor = White;
        for (int c = 1; c < v.shownFields; ++c) {
          FG.Row = 2;
          FG.Col = c;
          FG.CellAlignment = flex::AlignRightBottom;
        }
        break;
    }

    FG.Redraw = true;
    switch (kind) {
      case Estimate::Recommendations: s.FixER(); break;
      case Estimate::Growth: s.FixEG(); break;
      case Estimate::History: s.FixEH(); break;
    }
  } catch (const std::exception& e) {
    // Differs from ShowReadFailure: a bad table format is reported in the grid, replacing its
    // contents, instead of in a box, and a subscript failure counts as bad data, not as missing
    // information.
    switch (pageread::FailureNumber(e)) {
      case platform::DaoError::ObjectNotFound:
      case platform::DaoError::ItemNotFound:
        s.CleanFG(Sheets::NoInformationText());
        break;
      case platform::DaoError::SubscriptOutOfRange:
      case platform::DaoError::BadTableFormat:
        s.CleanFG(v.badData);
        break;
      default:
        s.CleanFG("");
        break;
    }
  }
  // Stands outside the try, so the hourglass goes away after a success and after a handled failure
  // alike.
  Step([&] { SetScreenPointer(MousePointer::Default); });
}

}  // namespace

void Sheets::ER() { Fill(*this, Estimate::Recommendations); }

void Sheets::EG() { Fill(*this, Estimate::Growth); }

void Sheets::EH() { Fill(*this, Estimate::History); }
