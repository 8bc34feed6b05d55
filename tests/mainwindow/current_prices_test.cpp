// The current-prices task (update task 1) against a small quote site whose pages the tests
// shape, and the current-prices rows of the main window drawn from stored quotes; with the
// number conversions and patterns they use.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include "LoopbackServer.h"
#include "ProgramFixture.h"
#include "SampleSiteProcess.h"
#include "mainwindow/Form1.h"
#include "mainwindow/NumberFormat.h"
#include "settings/Options.h"
#include "update/Sites.h"

namespace fs = std::filesystem;

namespace {

// ---- number conversions and patterns -----------------------------------------------------------

TEST(FractionToDecimal, TurnsPricesWithFractionsIntoDecimalText) {
  // A fraction is divided out and rounded to two places, so "45 3/8" is 45.375 and gives "45.38",
  // and "123 1/2" keeps its zero as "123.50". Whole numbers and plain decimals come back short
  // instead: "45" stays "45" and "45.50" becomes "45.5". Text without a leading number, or with a
  // zero divisor, gives an empty text. In "-0 1/4" the sign has to be taken from the text, since
  // the whole part is zero. What follows the first fraction is ignored, so "3 5/8 6/8" is 3.625,
  // shown as "3.63".
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"45 3/8", "45.38"}, {"45 1/8", "45.13"}, {"123 1/2", "123.50"}, {"-1 1/4", "-1.25"},
      {"3/8", "0.38"},     {"-3/4", "-0.75"},   {"45", "45"},          {"45.25", "45.25"},
      {"0", "0"},          {".5", "0.50"},      {"0.5", "0.50"},       {"", ""},
      {"45.50", "45.5"},   {"abc", ""},         {"3/0", ""},           {"45 3/0", ""},
      // shapes of the program's own choosing
      {"-0.5", "-0.50"},   {"5/4", "1.25"},     {"-0 1/4", "-0.25"},   {"+1 1/4", "1.25"},
      {" 45 3/8 ", "45.38"}, {"45  3/8", "45.38"}, {"abc 3/8", ""},    {"45 USD", "45"},
      {"1,234.50", "1234.5"}, {"1,234 1/2", "1234.50"}, {"3 5/8 6/8", "3.63"},
  };
  for (const auto& c : cases) EXPECT_EQ(FractionToDecimal(c.text), c.result) << '"' << c.text << '"';
}

TEST(NumberPatterns, RoundAHalfAwayFromZeroAndGroupThousands) {
  ScopedLocale c("C.UTF-8");  // the signs these texts are written with
  // The nearest double to 1.005 lies slightly below it, yet "1.01" is expected, so rounding has to
  // work on the decimal digits and not on the binary value. A value that rounds to zero loses its
  // minus sign, as -0.001 does. GroupedWhole shows nothing at all for a value that rounds to zero:
  // 0.4 gives an empty text, 0.5 gives "1".
  const struct {
    double value;
    std::string_view pattern;
    const char* shown;
  } cases[] = {
      {45.375, TwoDecimals, "45.38"},          {-0.375, TwoDecimals, "-0.38"},
      {0.5, TwoDecimals, "0.50"},              {1.005, TwoDecimals, "1.01"},
      {1234.5, TwoDecimals, "1234.50"},        {-0.001, TwoDecimals, "0.00"},
      {45, GroupedTwoDecimals, "45.00"},       {1234567.891, GroupedTwoDecimals, "1,234,567.89"},
      {999.995, GroupedTwoDecimals, "1,000.00"}, {-1234.5, GroupedTwoDecimals, "-1,234.50"},
      {0, GroupedTwoDecimals, "0.00"},         {12345, GroupedWhole, "12,345"},
      {-1234.5, GroupedWhole, "-1,235"},       {0, GroupedWhole, ""},
      {0.4, GroupedWhole, ""},                 {0.5, GroupedWhole, "1"},
      {999, GroupedWhole, "999"},              {1000, GroupedWhole, "1,000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value, c.pattern), c.shown) << c.value << " " << c.pattern;
}

TEST(NumberPatterns, TextsThatAreNoNumbersStayAsTheyAre) {
  ScopedLocale c("C.UTF-8");  // the signs these texts are written with
  // Grouping commas must stand between digits, so "1,,2" and ",5" are no numbers, while blanks
  // around the text, a bare point at either end, a sign and an exponent are accepted. A text with
  // trailing letters is refused as a whole; it is not read up to the letter.
  const struct {
    const char* text;
    std::optional<double> read;
    const char* formatted;  // with "#,##0.00;"
  } cases[] = {
      {"1,234,500", 1234500, "1,234,500.00"}, {" 45 ", 45, "45.00"}, {".5", 0.5, "0.50"},
      {"5.", 5, "5.00"},  {"-3", -3, "-3.00"},  {"+3", 3, "3.00"},    {"1e3", 1000, "1,000.00"},
      {"", std::nullopt, ""}, {"abc", std::nullopt, "abc"}, {"12a", std::nullopt, "12a"},
      {"1,,2", std::nullopt, "1,,2"}, {",5", std::nullopt, ",5"}, {"-", std::nullopt, "-"},
      {"45 3/8", std::nullopt, "45 3/8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadNumber(c.text), c.read) << '"' << c.text << '"';
    // FormatText hands back its input untouched wherever ReadNumber finds no number, so the two
    // functions must agree on what a number is.
    EXPECT_EQ(FormatText(c.text, GroupedTwoDecimals), c.formatted) << '"' << c.text << '"';
  }
}

// ---- the quote site -----------------------------------------------------------------------------

// What the quote site answers for one symbol.
struct Quote {
  // This has to stay the first member: the fault table further down writes {Quote::Unreadable} and
  // relies on aggregate initialisation filling kind and leaving the other members at their
  // defaults.
  enum Kind { Page, Unreadable, HttpError } kind = Page;
  std::string name = "Acme Corp";
  std::string time = "Dec 21 4:00PM";
  // Cells of columns 1 and 4 of table 6, row by row ("" for an empty cell; raw HTML).
  std::vector<std::string> values = {"45 3/8", "-1 1/4", "-2.7%", "1,234,500", "46", "44 1/2", "45 1/4", "45 1/2", "100"};
  // Must have at least as many entries as values, because PageOf counts the rows by values and
  // reads this list with the same index. The empty cell and the link cell are here to check that
  // neither one shifts the fields after it.
  std::vector<std::string> fundamentals = {"45", "46 5/8", "60", "30", "2.10", "21.6", "", "<a href=\"/x/NYSE\">NYSE</a>", "Machinery"};
  // Tables count from 0, so 7 is the smallest number that still includes table 6; setting 6 leaves
  // the page without its price table.
  int tables = 7;      // tables of the page; 5 and 6 are the quote's
  // Columns also count from 0, so 5 is the least that includes column 4, and 4 removes the
  // fundamentals.
  int columns = 5;     // of table 6
  int headColumns = 2; // of table 5

  // The record the task should make of it: the link cell in its link form, the empty cell empty.
  std::string record() const {
    // Turns a link cell into text#address#. The 9 is the length of the opening up to and including
    // the first quote mark, so <a href="/x/NYSE">NYSE</a> has its address from position 9 to the
    // next quote mark and becomes NYSE#/x/NYSE#. Other cells pass unchanged.
    auto plain = [](const std::string& cell) {
      if (cell.rfind("<a href=\"", 0) == 0) {
        auto q = cell.find('"', 9);
        auto text = cell.substr(cell.find('>') + 1);
        return text.substr(0, text.find('<')) + "#" + cell.substr(9, q - 9) + "#";
      }
      return cell;
    };
    // The fields run down column 1 first and then down column 4, not across the rows, with the
    // name in front and the time last. Each field ends with a semicolon, the last one too, so nine
    // rows make 1 + 9 + 9 + 1 = 20 semicolons.
    std::string r = name + ";";
    for (const auto& v : values) r += plain(v) + ";";
    for (const auto& f : fundamentals) r += plain(f) + ";";
    return r + time + ";";
  }
};

// A quote of nine rows of one character each: its line in the quote file is 43 bytes plus
// the length of the company name.
Quote Tiny(int nameLength) {
  // The 43 bytes are 18 cell characters, 1 for the time, 20 semicolons, 2 quote marks and 2 for
  // the line end. A name of 6 therefore gives a line of 49 bytes and a name of 7 one of 50, the
  // two sides of the size limit tested below.
  Quote q;
  q.name = std::string(size_t(nameLength), 'N');
  q.time = "T";
  q.values = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  q.fundamentals = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
  return q;
}

std::string Cell(const std::string& tag, const std::string& text) { return "<" + tag + ">" + text + "</" + tag + ">"; }

std::string PageOf(const Quote& q) {
  if (q.kind == Quote::Unreadable) return std::string(1200, 'x');  // no tag at all
  std::string page = "<html><head><title>Quotes</title></head><body>\n";
  // The tables before the fifth are filler that puts the quote's tables at their positions; a
  // reader that counted from 1 would meet a menu cell instead of the name.
  for (int t = 0; t < q.tables; ++t) {
    page += "<table>";
    if (t == 5) {
      // Name and time stand in the first row of table 5. The second row holds other text that must
      // not turn up in the record.
      page += "<tr>" + Cell("th", q.name);
      if (q.headColumns > 1) page += Cell("th", q.time);
      page += "</tr><tr>" + Cell("td", "on NYSE") + (q.headColumns > 1 ? Cell("td", "Delayed") : "") + "</tr>";
    } else if (t == 6) {
      page += "<tr>";
      // The heading row comes before the quote rows and must not be taken as a quote row, or the
      // record would start with "Head1" and have two fields too many.
      for (int c = 0; c < q.columns; ++c) page += Cell("th", "Head" + std::to_string(c));
      page += "</tr>";
      for (size_t r = 0; r < q.values.size(); ++r) {
        page += "<tr>";
        // Columns other than 1 and 4 carry label texts, so a record built from a wrong column
        // shows it at once.
        for (int c = 0; c < q.columns; ++c)
          page += Cell("td", c == 1 ? q.values[r] : c == 4 ? q.fundamentals[r] : "label" + std::to_string(c));
        page += "</tr>";
      }
    } else {
      page += "<tr><td>Menu " + std::to_string(t) + "</td></tr>";
    }
    page += "</table>\n";
  }
  return page + "</body></html>\n";
}

// Serves quote pages at /quote/fq/quotecom/quote?symbols=S, as the quotes set for S say (the
// standard quote for a symbol not set), and records the addresses asked for.
class QuoteSite {
 public:
  // Takes the same lock as the request handler, which runs on a thread of the server while the
  // test sets quotes. A later call for the same symbol replaces its quote.
  void set(const std::string& symbol, Quote q) {
    std::lock_guard<std::mutex> lock(mutex_);
    quotes_[symbol] = std::move(q);
  }
  std::vector<std::string> targets() { return server_.targets(); }
  std::string root() const { return server_.root(); }

 private:
  std::mutex mutex_;
  std::map<std::string, Quote> quotes_;
  LoopbackServer server_{[this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The parameter arrives decoded, so quotes are set under the plain symbol, such as A&B, while
    // targets() lists the address as it was sent, with A%26B.
    auto it = quotes_.find(req.get_param_value("symbols"));
    Quote q = it == quotes_.end() ? Quote{} : it->second;
    // A request for another path fails the same way as an HttpError quote, so a wrongly built
    // address cannot pass for a good fetch.
    if (req.path != "/quote/fq/quotecom/quote" || q.kind == Quote::HttpError) {
      res.status = 500;
      res.set_content("<html><body><table><tr><td>trouble</td></tr></table></body></html>", "text/html");
      return;
    }
    res.set_content(PageOf(q), "text/html");
  }};  // last: stopped before the quotes go
};

std::string Target(const std::string& encodedSymbol) { return "/quote/fq/quotecom/quote?symbols=" + encodedSymbol; }

// Counts semicolons, which equals the number of fields because each field is closed by one.
int FieldCount(const std::string& record) { return int(std::count(record.begin(), record.end(), ';')); }

std::string Line(const std::string& record) { return "\"" + record + "\"\r\n"; }

const std::string kFormer = "\"Former;45;+1;+2%;100;\"\r\n\"Former too;46;-1;-2%;200;\"\r\n";  // 58 bytes

class CurrentPrices : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    // Must be set before LoadSites runs, which takes its default addresses from this root.
    setenv("PELLANDOR_SITE_ROOT", site.root().c_str(), 1);
    LoadSites(folder);  // no sites.ini: the defaults under the root
    // The pictures are copied, not used in place, because some tests delete or overwrite them and
    // the build folder has to stay as it is.
    for (const char* p : {"up.kep", "dn.kep", "Low.kep", "High.kep"})
      fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / p, fs::path(folder) / p);
    dialup.connected = {"eth0"};  // on line
    w = &ui::Instance<Form1>();
  }
  void TearDown() override {
    // The handlers set by the tests capture local variables by reference. A test that leaves early
    // would otherwise keep one installed that points to variables already gone.
    ui->onChange = nullptr;
    unsetenv("PELLANDOR_SITE_ROOT");
    ProgramFixture::TearDown();
  }

  // The run with only the current-prices task chosen.
  void run() {
    // All 24 boxes are cleared first, so that no other update task sends requests to the site or
    // touches the files the tests compare. The tests read their results right after the call, so
    // choosing the menu entry must not return before the task has finished.
    auto& o = ui::Instance<Options>();
    for (int i = 0; i <= 23; ++i) o.chkUpdate(i).Value = 0;
    o.chkUpdate(1).Value = 1;
    w->mnu_update.Choose();
  }

  std::string slot(int set, int k, const std::string& name) {
    return GetRegText(HKEY_CURRENT_USER, SlotKeyPath(SetKeyName(set), k), name);
  }
  // A stock with the quote of a former run.
  void putStock(int set, int k, const std::string& symbol) {
    // The old values contain the symbol, so a slot that was left alone can be told from one that
    // was updated and from one that received another stock's quote.
    putSlot(set, k, "Symbol", symbol);
    putSlot(set, k, "Name", "Old " + symbol);
    putSlot(set, k, "Time", "old time");
    putSlot(set, k, "Data", "Old " + symbol + ";1;+1;+1%;100;");
  }
  bool keepsItsFormerQuote(int set, int k, const std::string& symbol) {
    // Looks at all three stored values, so an update that wrote just one of them before giving up
    // is noticed too.
    return slot(set, k, "Name") == "Old " + symbol && slot(set, k, "Time") == "old time" &&
           slot(set, k, "Data") == "Old " + symbol + ";1;+1;+1%;100;";
  }

  std::string sheet(const std::string& name) const { return folder + "/Cache/DataSheet/" + name; }
  // A missing file gives no value, which keeps it distinct from an empty one. Binary mode leaves
  // the CR LF line ends as they are, so sizes and contents can be compared byte for byte.
  std::optional<std::string> file(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::string& path, const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }

  // What row k shows: its label, its printed texts and its picture's file name.
  struct Shown {
    // A row that was cleared equals a default Shown: no label, no texts, no picture.
    std::string label;
    std::vector<std::string> texts;
    std::string picture;
    bool operator==(const Shown&) const = default;
  };
  Shown row(int k) const {
    const auto& pic = w->img(k).PictureProp.get();
    return {w->lbl(k).Caption, w->img(k).printedTexts(), pic.empty() ? "" : fs::path(pic.path).filename().string()};
  }
  // Fills the row with things that any drawing has to replace. A label still reading "stale" later
  // proves that the row was not drawn, and a blank row proves that it was cleared.
  void staleRow(int k) {
    w->lbl(k).Caption = "stale";
    w->img(k).Print("stale text");
    w->img(k).SetPicture(ui::LoadPicture(folder + "/up.kep"));
  }

  QuoteSite site;
  Form1* w = nullptr;
};

const std::string kTen = "          ";  // the blanks before a row's text

// ---- the task -----------------------------------------------------------------------------------

TEST_F(CurrentPrices, TheRecordHoldsTwoFieldsPerQuoteRowAndIsStoredUnchanged) {
  // Eight rows cut the last entry off both columns and ten add one, so the expected field counts
  // are 18, 20 and 22. This shows that the task takes the number of rows from the page and has no
  // fixed nine.
  for (int rows : {8, 9, 10}) {
    SCOPED_TRACE(rows);
    fs::remove(sheet("Current.Sh"));
    Quote q;
    q.values.resize(size_t(rows), "v");
    q.fundamentals.resize(size_t(rows), "f");
    site.set("IBM", q);
    putStock(1, 0, "IBM");
    run();
    const std::string record = q.record();
    EXPECT_EQ(FieldCount(record), 2 * rows + 2);
    EXPECT_EQ(slot(1, 0, "Name"), "Acme Corp");
    EXPECT_EQ(slot(1, 0, "Time"), "Dec 21 4:00PM");
    EXPECT_EQ(slot(1, 0, "Data"), record);
    EXPECT_EQ(file(sheet("Current.Sh")), Line(record));
    // The page of the last fetch stays on disk exactly as the site sent it.
    EXPECT_EQ(file(folder + "/quote.htm"), PageOf(q));
  }
  // Nine rows: the empty cell stays an empty field, the link cell keeps its address.
  EXPECT_NE(Quote{}.record().find(";;NYSE#/x/NYSE#;Machinery;"), std::string::npos);
}

TEST_F(CurrentPrices, TheWalkGoesThroughAllSlotsAndRedrawsEveryRowOfTheSetShown) {
  putStock(1, 0, "IBM");
  putStock(1, 2, "X");  // one character: fetched as any other
  putStock(1, 3, "A&B");
  putStock(2, 0, "AA");
  putStock(2, 2, "B");
  putStock(2, 4, "");  // no symbol: never fetched
  putStock(2, 5, "CC");
  putStock(5, 10, "ZZ");
  // Stocks of all sets are fetched, but the rows belong to the set shown, so sets 1 and 5 must
  // change the registry and leave no trace in the window.
  CurrentSetKey = "Set2";
  for (int k = 0; k <= 10; ++k) staleRow(k);
  w->PicPoint(0).Visible = true;  // a marker of the graph
  std::vector<int> drawn;          // the rows in the order they were drawn
  // One drawing of a row can report several changes, so repeats directly after each other count
  // once. A row drawn again after another row would still appear twice in the list and fail the
  // comparison.
  ui->onChange = [&](ui::Control& c, ui::PropId id) {
    for (int k = 0; k <= 10; ++k)
      if (&c == &w->img(k) && id == ui::PropId::Drawing && (drawn.empty() || drawn.back() != k)) drawn.push_back(k);
  };
  run();
  ui->onChange = nullptr;

  // Sets are walked in order and slots in order within each set. Slots without a symbol ask for
  // nothing, which leaves seven requests.
  EXPECT_EQ(site.targets(), (std::vector<std::string>{Target("IBM"), Target("X"), Target("A%26B"), Target("AA"),
                                                      Target("B"), Target("CC"), Target("ZZ")}));
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  const Shown acme{"", {kTen + "Price: 45 3/8\tChange: -1 1/4\t% Change: -2.7%\tVolume: 1,234,500"}, "dn.kep"};
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE(k);
    Shown expected{};
    // Slots 0, 2 and 5 of Set2 are the ones with a symbol. Slot 4 has stored data but an empty
    // symbol, and its row must come out blank like the rows of unused slots.
    if (k == 0 || k == 2 || k == 5) {
      expected = acme;
      expected.label = k == 0 ? "AA" : k == 2 ? "B" : "CC";
    }
    EXPECT_EQ(row(k), expected);
  }
  EXPECT_FALSE(w->PicPoint(0).Visible);
  EXPECT_EQ(slot(1, 2, "Data"), Quote{}.record());
  EXPECT_TRUE(keepsItsFormerQuote(2, 4, ""));
  EXPECT_EQ(slot(1, 3, "Data"), Quote{}.record());
  EXPECT_EQ(slot(5, 10, "Data"), Quote{}.record());
  // The quote file in walk order.
  std::string lines;
  // The seven lines are equal because no quote was set for any symbol, so the site gave each of
  // them the standard one.
  for (int i = 0; i < 7; ++i) lines += Line(Quote{}.record());
  EXPECT_EQ(file(sheet("Current.Sh")), lines);
  for (int i = 0; i <= 4; ++i) {
    EXPECT_FALSE(w->Line1(i).Visible);
    EXPECT_FALSE(w->lblImg0(i).Visible);
  }
  EXPECT_TRUE(w->Showmenu(1).Checked);
  EXPECT_FALSE(w->Showmenu(0).Checked);
  EXPECT_EQ(product("Switch"), "1");
}

TEST_F(CurrentPrices, TheFormerQuoteFileComesBackOnlyWhenTheNewOneIsUnderFiftyBytes) {
  // A placeholder in the table for the line the run writes, which depends on the name length; the
  // expected lambda puts the real line in its place.
  const std::string kNew = "<the new file>";
  // A run first moves the former file over the backup, so "older" is lost in either case. At 49
  // bytes the new file is dropped and the former one moves back, leaving no backup; at 50 bytes
  // the new file stays and the former one remains as the backup.
  const struct {
    std::optional<std::string> former, backup;  // before the run
    int nameLength;  // 6: the new file is 49 bytes, 7: 50 bytes; 0: no stock at all
    std::optional<std::string> quotesAfter, backupAfter;
  } cases[] = {
      {kFormer, "older", 6, kFormer, std::nullopt},
      {kFormer, "older", 7, kNew, kFormer},
      {std::nullopt, std::nullopt, 6, std::nullopt, std::nullopt},  // a first run
      {std::nullopt, std::nullopt, 7, kNew, std::nullopt},
      {kFormer, std::nullopt, 0, std::nullopt, kFormer},  // no line written: no quote file until the next run
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.former.has_value()) + " " + std::to_string(c.nameLength));
    fs::remove(sheet("Current.Sh"));
    fs::remove(sheet("CurrentBackup.Sh"));
    if (c.former) put(sheet("Current.Sh"), *c.former);
    if (c.backup) put(sheet("CurrentBackup.Sh"), *c.backup);
    // Clears the stock of the case before, as the case with name length 0 needs a walk that meets
    // no symbol.
    DeleteRegKey(HKEY_CURRENT_USER, SlotKeyPath("Set1", 0));
    const std::string fresh = Line(Tiny(c.nameLength).record());
    if (c.nameLength > 0) {
      site.set("IBM", Tiny(c.nameLength));
      putStock(1, 0, "IBM");
      // Checks the sizes the table rests on: if the record format changed, the cases would no
      // longer lie on the two sides of the limit.
      ASSERT_EQ(fresh.size(), size_t(43 + c.nameLength));
    }
    run();
    auto expected = [&](const std::optional<std::string>& e) { return e == kNew ? std::optional(fresh) : e; };
    EXPECT_EQ(file(sheet("Current.Sh")), expected(c.quotesAfter));
    EXPECT_EQ(file(sheet("CurrentBackup.Sh")), expected(c.backupAfter));
  }
}

TEST_F(CurrentPrices, FileBackupSetsAsideAndPutsBack) {
  const std::string local = folder + "/local", backup = folder + "/backup";
  // 49 and 50 bytes are the largest file that is dropped and the smallest one that is kept.
  const std::string small(49, 's'), enough(50, 'e');
  // Action -1 moves the local file over the backup and does nothing when there is no local file.
  // Action 0 removes a local file under 50 bytes and moves the backup, if there is one, into its
  // place; without a local file it throws. Action 1 changes neither file.
  const struct {
    int16_t action;
    std::optional<std::string> local, backup;      // before
    std::optional<std::string> localAfter, backupAfter;
    bool fails;
  } cases[] = {
      {-1, "new", "old", std::nullopt, "new", false},
      {-1, std::nullopt, "old", std::nullopt, "old", false},
      {0, small, "old", "old", std::nullopt, false},
      {0, enough, "old", enough, "old", false},
      {0, small, std::nullopt, std::nullopt, std::nullopt, false},
      {0, std::nullopt, "old", std::nullopt, "old", true},
      {1, small, "old", small, "old", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    fs::remove(local);
    fs::remove(backup);
    if (c.local) put(local, *c.local);
    if (c.backup) put(backup, *c.backup);
    if (c.fails) {
      EXPECT_THROW(w->FileBackup(local, backup, c.action), std::runtime_error);
    } else {
      EXPECT_NO_THROW(w->FileBackup(local, backup, c.action));
    }
    // Also checked after a throw: the backup must still be there when the call fails.
    EXPECT_EQ(file(local), c.localAfter);
    EXPECT_EQ(file(backup), c.backupAfter);
  }
}

// Of three stocks the second meets a fault: it is given up and the walk goes on, or the task
// ends there.
TEST_F(CurrentPrices, AFaultForOneStockGivesItUpOrEndsTheTask) {
  RefusingPort refusing;
  // A page that cannot be read and an HTTP error cost just the one stock. A page that was read but
  // lacks an expected table or column ends the whole task, as does a refused connection, and the
  // third stock is then not asked for.
  const struct {
    const char* fault;
    Quote second;
    bool refused;     // its address goes to a port that refuses
    bool goesOn;      // the third stock is updated
  } cases[] = {
      {"page the reader cannot read", {Quote::Unreadable}, false, true},
      {"HTTP error status", {Quote::HttpError}, false, true},
      {"six tables", [] { Quote q; q.tables = 6; return q; }(), false, false},
      {"four columns in table 6", [] { Quote q; q.columns = 4; return q; }(), false, false},
      {"one column in table 5", [] { Quote q; q.headColumns = 1; return q; }(), false, false},
      {"connection refused", {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // A new site for each case starts with an empty list of requests and without the quotes of the
    // case before.
    QuoteSite fresh;
    setenv("PELLANDOR_SITE_ROOT", fresh.root().c_str(), 1);
    fresh.set("AA", Tiny(1));  // a line of 44 bytes: too small to stay if the task's end ran
    fresh.set("BB", c.second);
    put(sheet("Current.Sh"), kFormer);
    fs::remove(sheet("CurrentBackup.Sh"));
    // The first letter gives the slot: AA goes to 0, BB to 1 and CC to 2.
    for (const std::string S : {"AA", "BB", "CC"}) putStock(1, int(S[0] - 'A'), S);
    staleRow(1);
    staleRow(2);
    ui->onChange = [&](ui::Control& control, ui::PropId id) {
      // RegText receives the symbol of the stock being fetched, so its change marks the moment
      // before that request. This works because the root is read again for each request; the other
      // symbols switch it back to the working site.
      if (&control == &w->RegText && id == ui::PropId::Text)
        setenv("PELLANDOR_SITE_ROOT", (c.refused && w->RegText.Text == "BB" ? refusing.root() : fresh.root()).c_str(), 1);
    };
    run();
    ui->onChange = nullptr;

    EXPECT_EQ(slot(1, 0, "Data"), Tiny(1).record());
    EXPECT_TRUE(keepsItsFormerQuote(1, 1, "BB"));
    EXPECT_EQ(row(1).label, "stale");  // not redrawn
    std::vector<std::string> targets = {Target("AA"), Target("BB")};
    // The refused request went to the other port, so this site never saw it.
    if (c.refused) targets.pop_back();
    if (c.goesOn) targets.push_back(Target("CC"));
    EXPECT_EQ(fresh.targets(), targets);
    if (c.goesOn) {
      EXPECT_EQ(slot(1, 2, "Data"), Quote{}.record());
      EXPECT_EQ(row(2).label, "CC");
      EXPECT_EQ(file(sheet("Current.Sh")), Line(Tiny(1).record()) + Line(Quote{}.record()));
    } else {
      EXPECT_TRUE(keepsItsFormerQuote(1, 2, "CC"));
      EXPECT_EQ(row(2).label, "stale");
      // The task's end did not run: the short file stays, the former one is still set aside.
      EXPECT_EQ(file(sheet("Current.Sh")), Line(Tiny(1).record()));
    }
    // Holds for both outcomes. When the walk goes on, the new file has two lines and is well over
    // 50 bytes, so it stays and the former file remains the backup; when the task ends early,
    // nothing moves the former file back.
    EXPECT_EQ(file(sheet("CurrentBackup.Sh")), kFormer);
  }
}

TEST_F(CurrentPrices, StopEndsTheTaskAtTheNextSlot) {
  const struct {
    int state;          // Stop when the second stock's transfer reports it
    bool secondStored;  // its page had arrived whole
  } cases[] = {{7, false}, {12, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    QuoteSite fresh;
    setenv("PELLANDOR_SITE_ROOT", fresh.root().c_str(), 1);
    fresh.set("AA", Tiny(1));
    put(sheet("Current.Sh"), kFormer);
    fs::remove(sheet("CurrentBackup.Sh"));
    putStock(1, 0, "AA");
    putStock(1, 1, "BB");
    // Had the walk gone on, this slot would have cleared row 2 without sending a request, so the
    // stale label checked below catches what the list of requests could not.
    DeleteRegKey(HKEY_CURRENT_USER, SlotKeyPath("Set1", 2));  // an empty slot after the one stopped
    putStock(1, 3, "CC");
    staleRow(2);
    auto original = w->Inet1.StateChanged;
    // The window's own handler is called first, since the transfer depends on it. It is put back
    // after the run so that the second case does not stack a new handler on the old one.
    w->Inet1.StateChanged = [&, original](int s) {
      original(s);
      // The first stock reports the same states, so the symbol is checked to let that one finish
      // and stop during the second.
      if (s == c.state && w->RegText.Text == "BB") w->mFile(1).Choose();  // the tray menu's Stop
    };
    run();
    w->Inet1.StateChanged = original;
    EXPECT_EQ(fresh.targets(), (std::vector<std::string>{Target("AA"), Target("BB")}));
    EXPECT_EQ(slot(1, 0, "Data"), Tiny(1).record());
    EXPECT_EQ(keepsItsFormerQuote(1, 1, "BB"), !c.secondStored);
    EXPECT_TRUE(keepsItsFormerQuote(1, 3, "CC"));
    EXPECT_EQ(row(2).label, "stale");  // the walk went no further
    // With Stop at state 7 the file is left with a single line of 44 bytes. It is under the limit
    // and still there, which shows that the step that would swap the former file back did not run.
    std::string lines = Line(Tiny(1).record()) + (c.secondStored ? Line(Quote{}.record()) : "");
    EXPECT_EQ(file(sheet("Current.Sh")), lines);
    EXPECT_EQ(file(sheet("CurrentBackup.Sh")), kFormer);
    EXPECT_EQ(w->Caption(), w->Capt);
  }
}

TEST_F(CurrentPrices, TheSampleSitesQuoteMakesARecordOfTwentyFieldsAndAPriceRow) {
  SampleSiteProcess sample({"--steady"});
  ASSERT_NE(sample.port(), 0) << "sample-site did not start from " PELLANDOR_BIN_DIR;
  setenv("PELLANDOR_SITE_ROOT", sample.root().c_str(), 1);
  // Only the symbols are stored, so any name, time or data found afterwards must come from the
  // run.
  putSlot(1, 0, "Symbol", "IBM");
  putSlot(1, 1, "Symbol", "BRK.B");
  run();
  for (int k : {0, 1}) {
    SCOPED_TRACE(k);
    const std::string data = slot(1, k, "Data");
    EXPECT_EQ(FieldCount(data), 20);
    EXPECT_FALSE(slot(1, k, "Name").empty());
    EXPECT_EQ(data.rfind(slot(1, k, "Name") + ";", 0), 0u);
    // The last field is the time and its closing semicolon, hence the length of the time plus 1
    // counted back from the end.
    EXPECT_EQ(data.substr(data.size() - slot(1, k, "Time").size() - 1), slot(1, k, "Time") + ";");
    // Ends the test here if the row has no text, because the next line reads the first one.
    ASSERT_EQ(row(k).texts.size(), 1u);
    EXPECT_EQ(row(k).texts[0].rfind(kTen + "Price: ", 0), 0u) << row(k).texts[0];
  }
  // The window goes with its transfer control's open connection, so the site stops at once.
  ui::forms::closeAll();
}

// ---- the rows -----------------------------------------------------------------------------------

const std::string kAcme = "Acme Corp;45 3/8;-1 1/4;-2.7%;1,234,500;46;44 1/2;45 1/4;45 1/2;100;45;46 5/8;60;30;2.10;21.6;0.40;NYSE;Machinery;Dec 21 4:00PM;";

TEST_F(CurrentPrices, APriceRowShowsItsPartsWithAnArrowOrATargetAlert) {
  // With both options on, 45 3/8 becomes 45.38 and -1 1/4 becomes -1.25, and the volume is shown
  // in hundreds: 1,234,500 gives 12,345. The percentage is left as received.
  const std::string converted = kTen + "Price: 45.38\tChange: -1.25\t% Change: -2.7%\tVolume: 12,345";
  const std::string asReceived = kTen + "Price: 45 3/8\tChange: -1 1/4\t% Change: -2.7%\tVolume: 1,234,500";
  // The arrow follows the sign of the percentage, not of the change: a change of 1 with -2% points
  // down, and a record that ends before the percentage gets no arrow. A bound replaces the arrow
  // when the price is strictly beyond it. Low is rounded to a whole number first, a half going to
  // the even one, so 50.5 counts as 50 and a price of 50.25 raises no alert. Bounds or prices that
  // are no numbers raise none either.
  const struct {
    const char* what;
    std::string data;
    bool fractions, volume;
    std::string low, high, name;
    std::string symbol;
    Shown shown;
  } cases[] = {
      {"both options", kAcme, true, true, "", "", "Acme", "IBM", {"IBM", {converted}, "dn.kep"}},
      {"no options", kAcme, false, false, "", "", "Acme", "IBM", {"IBM", {asReceived}, "dn.kep"}},
      {"below Low", kAcme, true, true, "50", "", "Acme", "IBM", {"IBM", {converted}, "Low.kep"}},
      {"above High", kAcme, true, true, "", "40", "Acme", "IBM", {"IBM", {converted}, "High.kep"}},
      {"alert whatever the options", kAcme, false, false, "46", "", "Acme", "IBM", {"IBM", {asReceived}, "Low.kep"}},
      {"equal to Low", "Acme;45;+1;+2%;100;", false, false, "45", "45", "Acme", "IBM",
       {"IBM", {kTen + "Price: 45\tChange: +1\t% Change: +2%\tVolume: 100"}, "up.kep"}},
      {"Low rounds a half to even", "Acme;50.25;0;0%;100;", false, false, "50.5", "", "Acme", "IBM",
       {"IBM", {kTen + "Price: 50.25\tChange: 0\t% Change: 0%\tVolume: 100"}, ""}},
      {"bounds that are no numbers", kAcme, false, false, "abc", "-5", "Acme", "IBM", {"IBM", {asReceived}, "dn.kep"}},
      {"no Name", kAcme, false, false, "", "", "", "IBM", {"IBM", {asReceived}, ""}},
      {"quoted record", "\"Acme;45;+1;+2%;100\"", false, false, "", "", "Acme", "IBM",
       {"IBM", {kTen + "Price: 45\tChange: +1\t% Change: +2%"}, "up.kep"}},
      {"up to the change", "Acme;45;+1;", true, true, "", "", "Acme", "IBM",
       {"IBM", {kTen + "Price: 45.00\tChange: 1"}, ""}},
      {"volume no number", "Acme;45;1;+2%;n/a;", true, true, "", "", "Acme", "IBM",
       {"IBM", {kTen + "Price: 45.00\tChange: 1\t% Change: +2%\tVolume: n/a"}, "up.kep"}},
      {"price no number", "Acme;n/a;1;-2%;100;", true, false, "50", "40", "Acme", "IBM",
       {"IBM", {kTen + "Price: \tChange: 1\t% Change: -2%\tVolume: 100"}, "dn.kep"}},
      {"no Data yet", "", false, false, "", "", "Acme", "IBM", {}},
      {"only a name", "Acme;", false, false, "", "", "Acme", "IBM", {}},
      {"one-character symbol", kAcme, false, false, "", "", "Acme", "X", {"X", {asReceived}, "dn.kep"}},
      {"no symbol", kAcme, false, false, "", "", "Acme", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putProduct("Fractions", c.fractions ? "1" : "");
    putProduct("Volume", c.volume ? "1" : "");
    putSlot(3, 4, "Symbol", c.symbol);
    putSlot(3, 4, "Name", c.name);
    putSlot(3, 4, "Low", c.low);
    putSlot(3, 4, "High", c.high);
    putSlot(3, 4, "Data", c.data);
    staleRow(4);
    // The neighbouring row is made stale as well, to show that drawing one stock leaves the others
    // alone.
    staleRow(5);
    // Set and slot are passed in, so the row is drawn from Set3 whichever set the window currently
    // shows.
    w->LoadOneStockDetatils(c.symbol, "Set3", 4);
    EXPECT_EQ(row(4), c.shown);
    EXPECT_EQ(row(5).label, "stale");  // no other row is touched
    EXPECT_TRUE(w->Showmenu(1).Checked);
    EXPECT_EQ(product("Switch"), "1");
  }
}

TEST_F(CurrentPrices, AGermanUserSeesGermanSignsAndTheSameAlerts) {
  // Without this locale the signs would not change and the comparison below would fail for the
  // wrong reason, so the test ends here.
  ASSERT_TRUE(ScopedLocale::installed("de_DE.UTF-8")) << "run tools/install-deps.sh";
  ScopedLocale german("de_DE.UTF-8");
  putProduct("Fractions", "1");
  putProduct("Volume", "1");
  putSlot(1, 0, "Symbol", "IBM");
  putSlot(1, 0, "Name", "Acme");
  putSlot(1, 0, "Low", "50");
  putSlot(1, 0, "Data", kAcme);
  w->LoadDetails();
  // The stored record keeps its English signs and has to be read that way under any locale:
  // 1,234,500 is divided by 100 and only then written as 12.345. The percentage is copied as text
  // and keeps its point. The price of 45.375 is still below 50, so the alert is the same.
  EXPECT_EQ(row(0), (Shown{"IBM", {kTen + "Price: 45,38\tChange: -1,25\t% Change: -2.7%\tVolume: 12.345"}, "Low.kep"}));
}

TEST_F(CurrentPrices, MissingPicturesLeaveTheRowsWithoutPictures) {
  // Without the files the label and the text must still be drawn, and no error may reach the
  // caller.
  for (const char* p : {"up.kep", "dn.kep", "Low.kep", "High.kep"}) fs::remove(fs::path(folder) / p);
  putSlot(1, 0, "Symbol", "IBM");
  putSlot(1, 0, "Name", "Acme");
  putSlot(1, 0, "Data", kAcme);
  w->LoadDetails();
  EXPECT_EQ(row(0), (Shown{"IBM", {kTen + "Price: 45 3/8\tChange: -1 1/4\t% Change: -2.7%\tVolume: 1,234,500"}, ""}));
}

TEST_F(CurrentPrices, APictureFileChangedOnDiskShowsAtTheNextDrawingOfTheRows) {
  putSlot(1, 0, "Symbol", "IBM");
  putSlot(1, 0, "Name", "Acme");
  putSlot(1, 0, "Data", kAcme);
  w->LoadDetails();
  // Taken as a copy, since the next drawing replaces the picture in the control.
  const ui::Picture before = w->img(0).PictureProp.get();
  ASSERT_FALSE(before.empty());
  // Another arrow of another size in the file's place; then no picture at all there.
  const std::string arrow = folder + "/dn.kep";
  // The file keeps its name and changes its content, so a picture remembered by path alone would
  // go on showing the old arrow. The new one has another size, which is what the comparison below
  // relies on.
  fs::copy_file(fs::path(PELLANDOR_BIN_DIR) / "B1.kep", arrow, fs::copy_options::overwrite_existing);
  w->LoadDetails();
  const ui::Picture after = w->img(0).PictureProp.get();
  EXPECT_EQ(after.path, arrow);
  EXPECT_NE(std::pair(after.widthPx, after.heightPx), std::pair(before.widthPx, before.heightPx));
  // A file that is there but holds no picture is treated like a missing one: the row ends up
  // without a picture and the earlier one is not kept.
  std::ofstream(arrow, std::ios::binary | std::ios::trunc) << "no picture";
  w->LoadDetails();
  EXPECT_TRUE(w->img(0).PictureProp->empty());
}

TEST_F(CurrentPrices, LoadDetailsDrawsTheElevenRowsOfTheSetShown) {
  CurrentSetKey = "Set4";
  putSlot(4, 0, "Symbol", "IBM");
  putSlot(4, 0, "Name", "Acme");
  // A bound that is no number is passed over, so this row shows the arrow, while the same record
  // in the next slot with Low at 50 shows the alert.
  putSlot(4, 0, "Low", "not a price");
  putSlot(4, 0, "Data", kAcme);
  putSlot(4, 1, "Symbol", "GE");
  putSlot(4, 1, "Name", "General");
  putSlot(4, 1, "Low", "50");
  putSlot(4, 1, "Data", kAcme);
  putSlot(4, 2, "Symbol", "X");  // one character: drawn here
  putSlot(4, 2, "Name", "Ex");
  putSlot(4, 2, "Data", "Ex;+3;+1;+1%;5;");
  // A stock without a quote gets a blank row, without even its symbol as label.
  putSlot(4, 3, "Symbol", "NEW");  // no quote yet
  putSlot(4, 3, "Name", "Newco");
  putSlot(4, 9, "Data", kAcme);   // no symbol
  // Occupies slot 0 of another set; it would show up in row 0 if the set shown were ignored.
  putSlot(1, 0, "Symbol", "OTHER");
  putSlot(1, 0, "Data", kAcme);
  for (int k = 0; k <= 10; ++k) staleRow(k);
  ui::Instance<Options>().optShow(0).Value = true;
  // Remembered because drawing the rows switches the menu marks and the stored Switch value but
  // must leave the view mode alone.
  const std::string view = ViewMode;
  w->LoadDetails();
  const std::string acme = kTen + "Price: 45 3/8\tChange: -1 1/4\t% Change: -2.7%\tVolume: 1,234,500";
  for (int k = 0; k <= 10; ++k) {
    SCOPED_TRACE(k);
    // Rows 3 to 10 are expected blank, which covers the stock without a quote, the data without a
    // symbol in slot 9 and the unused slots.
    Shown expected{};
    if (k == 0) expected = {"IBM", {acme}, "dn.kep"};
    if (k == 1) expected = {"GE", {acme}, "Low.kep"};
    if (k == 2) expected = {"X", {kTen + "Price: +3\tChange: +1\t% Change: +1%\tVolume: 5"}, "up.kep"};
    EXPECT_EQ(row(k), expected);
  }
  for (int i = 0; i <= 4; ++i) EXPECT_FALSE(w->Line1(i).Visible);
  EXPECT_TRUE(w->Showmenu(1).Checked);
  EXPECT_FALSE(w->Showmenu(0).Checked);
  EXPECT_EQ(product("Switch"), "1");
  EXPECT_EQ(ViewMode, view);  // not changed
}

}  // namespace
