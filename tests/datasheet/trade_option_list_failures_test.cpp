// What the insider-trades, quarterly-reports, big-movers, option-chain and rating-change views
// show when their page is missing, has too few tables, cannot be read, has too few fields or
// holds a link cell in no link form: a text in the grid, a "Bad Downloaded Data" box over the
// grid shown before, an emptied grid, or nothing new.
#include <functional>

#include "CachedPageViews.h"
#include "settings/Globals.h"

using viewtest::Filler;
using viewtest::PageCell;
using viewtest::PageRow;
using viewtest::PageTable;

namespace {

// A cell's text.
std::string At(const ui::Grid& g, int r, int c) { return g.TextMatrix(r, c); }

// A page whose table at `position` is t, the ones before it fillers.
std::string TableAt(int position, PageTable t) {
  std::vector<PageTable> tables(size_t(position), Filler());
  tables.push_back(std::move(t));
  return viewtest::Page(tables);
}
std::string Fillers(int count) { return viewtest::Page(std::vector<PageTable>(size_t(count), Filler())); }

PageCell L(const char* text) { return PageCell::Link(text, "http://pages.example/x"); }

// A table of `fields` headings and one record made by `cell` (field number -> cell).
PageTable OneRecord(int fields, const std::function<PageCell(int)>& cell) {
  PageTable t;
  for (int f = 0; f < fields; ++f) t.headings.push_back("H" + std::to_string(f));
  PageRow r;
  for (int f = 0; f < fields; ++f) r.push_back(cell(f));
  t.rows.push_back(r);
  return t;
}
// Every field a link: each is a fit link cell wherever the view wants one.
PageTable Linked(int fields) {
  return OneRecord(fields, [](int) { return L("text"); });
}
// Every field a link but `plain`, which holds text without "#".
PageTable PlainAt(int fields, int plain) {
  return OneRecord(fields, [plain](int f) { return f == plain ? PageCell("plain") : L("text"); });
}
PageTable EmptyAt(int fields, int empty) {
  return OneRecord(fields, [empty](int f) { return f == empty ? PageCell(std::nullopt) : L("text"); });
}

enum class Shown {
  InGrid,     // CleanFG with the text
  InBox,      // a warning box with the text; caption and grid as before
  Caption,    // no message: the caption is the text, no box
};

struct Case {
  const char* what;
  std::function<void(Sheets&)> run;
  std::string file;
  std::optional<std::string> page;  // nullopt: no such file
  Shown shown;
  std::string text;
};

const std::string NoInfo = "Pellandor do not have additional information for IBM";

void RunIT(Sheets& s) { s.IT(); }
void RunQR(Sheets& s) { s.QR(); }
void RunCalls(Sheets& s) { s.Calls(); }
void RunPuts(Sheets& s) { s.Puts(); }
void RunUp(Sheets& s) { s.Upgrade(); }
void RunDown(Sheets& s) { s.Downgrades(); }
void RunCoverage(Sheets& s) { s.Coverage(); }
void RunBR(Sheets& s) {
  std::string list = "brPG";
  s.BR(list);
}

}  // namespace

class ReadFailures : public CachedPageViews {};

TEST_F(ReadFailures, EachViewShowsItsFailureItsOwnWay) {
  const std::string itBad = "The Insider Trades data is bad, connect to Internet, and update again .";
  const std::string qrBad = "The Quarterly Report data is bad, connect to Internet, and update again .";
  const std::string callsBad = "The Calls data is bad, connect to Internet, and update again .";
  const std::string putsBad = "The Puts data is bad, connect to Internet, and update again .";
  const std::string upNo = "Pellandor do not have additional information for Upgardes";
  const std::string downNo = "Pellandor do not have additional information for Downgrades";
  const std::string covNo = "Pellandor do not have additional information for Coverage Initiated";
  const std::string upBad = "The Upgardes Report data is bad, connect to Internet, and update again .";
  const std::string downBad = "The Downgrades Report data is bad, connect to Internet, and update again .";
  const std::string covBad = "The Coverage Initiated Report data is bad, connect to Internet, and update again .";
  const std::string notAPage = viewtest::NotAPage();

  std::vector<Case> cases = {
      // Insider trades: table 2, seven fields, field 1 a link.
      {"IT missing", RunIT, "ITIBM", std::nullopt, Shown::InGrid, NoInfo},
      {"IT two tables", RunIT, "ITIBM", Fillers(2), Shown::InGrid, NoInfo},
      {"IT bad page", RunIT, "ITIBM", notAPage, Shown::InBox, itBad},
      {"IT six fields", RunIT, "ITIBM", TableAt(2, Linked(6)), Shown::InGrid, NoInfo},
      {"IT insider without #", RunIT, "ITIBM", TableAt(2, PlainAt(7, 1)), Shown::InGrid, ""},
      {"IT insider empty", RunIT, "ITIBM", TableAt(2, EmptyAt(7, 1)), Shown::InGrid, ""},
      // Quarterly reports: table 3, at least four fields, fields 1 and 2 links.
      {"QR missing", RunQR, "QRIBM", std::nullopt, Shown::InGrid, NoInfo},
      {"QR three tables", RunQR, "QRIBM", Fillers(3), Shown::InGrid, NoInfo},
      {"QR bad page", RunQR, "QRIBM", notAPage, Shown::InBox, qrBad},
      {"QR three fields", RunQR, "QRIBM", TableAt(3, Linked(3)), Shown::InGrid, ""},
      {"QR company without #", RunQR, "QRIBM", TableAt(3, PlainAt(4, 1)), Shown::InGrid, ""},
      {"QR form empty", RunQR, "QRIBM", TableAt(3, EmptyAt(4, 2)), Shown::InGrid, ""},
      // Option chains: table 4, fourteen fields; only a missing or unreadable page is told.
      {"Calls missing", RunCalls, "OpIBM", std::nullopt, Shown::InGrid, callsBad},
      {"Calls four tables", RunCalls, "OpIBM", Fillers(4), Shown::Caption, "Before"},
      {"Calls bad page", RunCalls, "OpIBM", notAPage, Shown::InGrid, callsBad},
      {"Calls five fields", RunCalls, "OpIBM", TableAt(4, Linked(5)), Shown::Caption, "IBM Option"},
      {"Calls symbol empty", RunCalls, "OpIBM", TableAt(4, EmptyAt(14, 0)), Shown::Caption, "IBM Option"},
      {"Puts missing", RunPuts, "OpIBM", std::nullopt, Shown::InGrid, putsBad},
      {"Puts four tables", RunPuts, "OpIBM", Fillers(4), Shown::Caption, "Before"},
      {"Puts bad page", RunPuts, "OpIBM", notAPage, Shown::InGrid, putsBad},
      {"Puts ten fields", RunPuts, "OpIBM", TableAt(4, Linked(10)), Shown::Caption, "IBM - Puts"},
      // Big movers: nothing is told; a page that cannot be shown leaves an empty grid.
      {"BR missing", RunBR, "BrPG", std::nullopt, Shown::InGrid, ""},
      {"BR two tables", RunBR, "BrPG", Fillers(2), Shown::InGrid, ""},
      {"BR bad page", RunBR, "BrPG", notAPage, Shown::InGrid, ""},
      // Rating changes: tables 4, 6 and 8 of one page, five fields (coverage four).
      {"Upgrade missing", RunUp, "UpDown.Sh", std::nullopt, Shown::InGrid, upNo},
      {"Upgrade four tables", RunUp, "UpDown.Sh", Fillers(4), Shown::InGrid, upNo},
      {"Upgrade bad page", RunUp, "UpDown.Sh", notAPage, Shown::InBox, upBad},
      {"Upgrade four fields", RunUp, "UpDown.Sh", TableAt(4, Linked(4)), Shown::InGrid, upNo},
      {"Upgrade company without #", RunUp, "UpDown.Sh", TableAt(4, PlainAt(5, 1)), Shown::InGrid, ""},
      {"Downgrades missing", RunDown, "UpDown.Sh", std::nullopt, Shown::InGrid, downNo},
      {"Downgrades six tables", RunDown, "UpDown.Sh", Fillers(6), Shown::InGrid, downNo},
      {"Downgrades bad page", RunDown, "UpDown.Sh", notAPage, Shown::InBox, downBad},
      {"Downgrades four fields", RunDown, "UpDown.Sh", TableAt(6, Linked(4)), Shown::InGrid, downNo},
      {"Coverage missing", RunCoverage, "UpDown.Sh", std::nullopt, Shown::InGrid, covNo},
      {"Coverage eight tables", RunCoverage, "UpDown.Sh", Fillers(8), Shown::InGrid, covNo},
      {"Coverage bad page", RunCoverage, "UpDown.Sh", notAPage, Shown::InBox, covBad},
      {"Coverage three fields", RunCoverage, "UpDown.Sh", TableAt(8, Linked(3)), Shown::InGrid, covNo},
      {"Coverage company without #", RunCoverage, "UpDown.Sh", TableAt(8, PlainAt(4, 1)), Shown::InGrid, ""},
  };

  CurrentSymbol = "IBM";
  Sheets& s = sheets();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(cache::DataSheetFile(folder, c.file));
    if (c.page) putPage(c.file, *c.page);
    s.CleanFG("Before");
    ui->boxes.clear();
    c.run(s);
    switch (c.shown) {
      case Shown::InGrid:
        expectMessage(c.text);
        EXPECT_TRUE(ui->boxes.empty());
        break;
      case Shown::InBox:
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].prompt, c.text);
        EXPECT_EQ(ui->boxes[0].title, "Bad Downloaded Data");
        EXPECT_EQ(ui->boxes[0].icon(), ui::mb::Exclamation);
        EXPECT_EQ(ui->boxes[0].buttons(), ui::mb::OKOnly);
        EXPECT_EQ(s.Caption(), "Before");
        EXPECT_EQ(At(s.FG, 0, 0), "Before");
        break;
      case Shown::Caption:
        EXPECT_EQ(s.Caption(), c.text);
        EXPECT_TRUE(ui->boxes.empty());
        break;
    }
    expectFinished();
  }
}

// A page the view cannot use does not cost the database of the view shown before.
TEST_F(ReadFailures, AMissingPageKeepsTheDatabaseShownBefore) {
  CurrentSymbol = "IBM";
  putPage("ITIBM", TableAt(2, Linked(7)));
  Sheets& s = sheets();
  s.IT();
  auto before = s.DB;
  ASSERT_TRUE(before);
  for (auto run : {RunQR, RunCalls, RunBR, RunUp}) {
    run(s);
    EXPECT_EQ(s.DB, before);
  }
}
