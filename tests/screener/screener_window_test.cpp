// The screener window: its industry list, its criteria and their colours, Reset, and the
// address Show opens in the browser.
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "screener/Scr.h"
#include "update/Sites.h"

namespace {

using ui::HeadlessBackend;

// Colours() knows just these two shades, so an option in any third colour turns into '?' and fails
// the comparison with an expected string of B and g.
const ui::Color Blue = ui::RGB(0, 0, 255);
const ui::Color Grey = ui::RGB(128, 128, 128);

// The eight groups with their query key, frame caption and option count (None included).
struct Group {
  const char* key;
  // A pointer to member, not a reference, because the table is built once and outlives the
  // windows: a test applies it to the window it has, as in s.*g.options.
  ui::Array<ui::OptionButton> Scr::*options;
  // A function because the frames sit in two control arrays, frm and v, whose indexes do not
  // follow the order of this table: "hist" is frm(6), "yield" is frm(5) and "analyst" is v(2).
  ui::Frame& (*frame)(Scr&);
  const char* caption;
  // The highest option index is therefore count - 1. Tests click option 2 in every group, so a
  // group needs at least three options.
  int count;
};
const std::vector<Group>& Groups() {
  static const std::vector<Group> g = {
      {"sandp", &Scr::opt_SP, [](Scr& s) -> ui::Frame& { return s.frm(0); }, "S&&P 500 only?", 3},
      {"book", &Scr::opt_PBV, [](Scr& s) -> ui::Frame& { return s.frm(1); }, "Price to Book Value", 6},
      {"pe", &Scr::opt_PER, [](Scr& s) -> ui::Frame& { return s.frm(2); }, "Price to Earnings Ratio", 5},
      {"est", &Scr::opt_FYEEG, [](Scr& s) -> ui::Frame& { return s.frm(3); },
       "Five Year Estimated Earnings Growth Rate", 5},
      {"analyst", &Scr::opt_Analysts, [](Scr& s) -> ui::Frame& { return s.v(2); },
       "Average Analysts' Recommendation", 6},
      {"peg", &Scr::opt_PEG, [](Scr& s) -> ui::Frame& { return s.frm(4); }, "PEG Ratio", 7},
      {"hist", &Scr::opt_HEEG, [](Scr& s) -> ui::Frame& { return s.frm(6); },
       "Five Year Historic Earnings Growth Rate", 5},
      {"yield", &Scr::opt_CDY, [](Scr& s) -> ui::Frame& { return s.frm(5); }, "Current Dividend Yield", 6},
  };
  return g;
}

// The caption colours of a group, one letter per option: B blue, g grey, ? other.
std::string Colours(const ui::Array<ui::OptionButton>& group) {
  std::string s;
  // Letters come in index order, so a position in the string is an option index: a PEG group with
  // option 3 chosen gives "gggBggg".
  for (auto& [i, o] : group) s += o->ForeColor == Blue ? 'B' : o->ForeColor == Grey ? 'g' : '?';
  return s;
}

}  // namespace

class Screener : public ProgramFixture {
 protected:
  void TearDown() override {
    // The variable goes before LoadSites, so that the reload runs without it. The base teardown
    // comes last, after the call that uses folder.
    unsetenv("PELLANDOR_SITE_ROOT");
    LoadSites(folder);
    ProgramFixture::TearDown();
  }
  // While the window is open, Instance hands back the same object, so a second call within a test
  // does not start afresh. A test that needs a new window has to unload and collect the old one
  // first.
  Scr& window() {
    Scr& s = ui::Instance<Scr>();
    s.Show();
    return s;
  }
  // The address of the last Show, and how many addresses were opened.
  std::string opened() const {
    // Without a call, or with other than one argument, the text "(nothing)" makes the comparison
    // fail readably instead of indexing into an empty vector.
    if (shell.calls.empty() || shell.calls.back().args.size() != 1) return "(nothing)";
    return shell.calls.back().args[0];
  }
  // Built anew at each call from the site then loaded. The test of the settings file spells its
  // address out instead, so that it does not check SiteBase against itself.
  static std::string page() { return SiteBase(Site::Screening) + "/basicscreen.asp"; }
};

// ---- the industry list ----

TEST_F(Screener, LoadFillsTheListAndTheCodesAndSelectsAllIndustries) {
  Scr& s = window();
  ASSERT_EQ(s.lstIndestry.ListCount(), 207);
  ASSERT_EQ(s.IndustryCodes.Count(), 207);
  EXPECT_EQ(s.lstIndestry.ListIndex, 0);
  // The codes count from 1 while the list rows count from 0, so keys 0 and 208 lie just outside
  // the 207 entries and yield an empty optional.
  EXPECT_FALSE(s.IndustryCodes.Item(0).has_value());
  EXPECT_FALSE(s.IndustryCodes.Item(208).has_value());

  // A sample aimed at rows where list order and code order part, such as row 13 with code 204, and
  // at the codes 76 and 164, which two rows share.
  struct Row {
    int row;
    const char* caption;
    int code;
  } rows[] = {
      {0, "All Industries", 0},     {1, "ADVERTISING", 1},         {13, "BANKS-MAJ REG'L", 204},
      {26, "BLDG PRD-WOOD", 26},    {27, "BLDG&CONST-MISC", 21},   {50, "COMP-SOFTWARE", 44},
      {64, "ELEC-MANUF.MACH", 209}, {76, "FIN-SBIC&COMMRL", 76},   {85, "FOOD-MISC PREP", 76},
      {137, "OIL-C$ EXP&PROD", 129}, {172, "RETAIL-MJR DEPT", 164}, {186, "TELECOM-WIRELSS", 201},
      {187, "TELECOMM EQUIP", 179}, {193, "TOOLS-HAND HELD", 164},  {199, "TRANS-SERVICES", 191},
      {200, "TRANS-SHIP", 190},     {206, "WIRE & CABLE PRDS", 197},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(s.lstIndestry.List(r.row), r.caption);
    // Row r has its code under key r + 1: row 13, "BANKS-MAJ REG'L", is read from Item(14), which
    // holds 204.
    EXPECT_EQ(s.IndustryCodes.Item(r.row + 1), r.code);
  }
}

// What holds for the whole table: the order of the captions, their length, and which codes
// it has (a slip in a caption or a code breaks one of these).
TEST_F(Screener, IndustryTableKeepsTheSitesOrderAndCodes) {
  Scr& s = window();
  // A multiset keeps repeated codes, so the two shared ones can be counted. The set made from it
  // later gives the number of different codes.
  std::multiset<int> codes;
  for (int r = 0; r < 207; ++r) {
    SCOPED_TRACE(r);
    // The longest caption, "WIRE & CABLE PRDS", has exactly 17 characters.
    EXPECT_LE(s.lstIndestry.List(r).size(), 17u);
    // The comparison starts with rows 1 and 2 because "All Industries" stands first out of order.
    // The rest must rise strictly, which also rules out a repeated caption. The order is by
    // character code: a space comes before '&', and '&' before '-', so "BLDG PRD-WOOD" precedes
    // "BLDG&CONST-MISC", which precedes "BLDG-CMT/CNT/AG".
    if (r >= 2) {
      EXPECT_LT(s.lstIndestry.List(r - 1), s.lstIndestry.List(r));
    }
    codes.insert(*s.IndustryCodes.Item(r + 1));
  }
  EXPECT_EQ(codes.count(76), 2u);
  EXPECT_EQ(codes.count(164), 2u);
  std::set<int> distinct(codes.begin(), codes.end());
  // 207 rows less the two repeats leave 205 codes. The range 0 to 209 has 210 values and five of
  // them are absent, which is again 205, so these checks together fix the whole set of codes.
  EXPECT_EQ(distinct.size(), 205u);
  for (int missing : {66, 68, 77, 141, 184}) EXPECT_EQ(distinct.count(missing), 0u) << missing;
  EXPECT_EQ(*distinct.begin(), 0);
  EXPECT_EQ(*distinct.rbegin(), 209);
}

// Every row of the list with its code, as the screening site has them, in list order.
TEST_F(Screener, IndustryListHoldsEveryRowWithItsCode) {
  struct Row {
    const char* caption;
    int code;
  };
  // The position in this array is the list row, so a row that is added or moved must stand at its
  // exact place, or every row after it is compared with the wrong entry.
  const Row table[] = {
      {"All Industries", 0}, {"ADVERTISING", 1}, {"AEROSP/DEF EQP", 2}, {"AEROSP/DEFENSE", 3},
      {"AGRI OPERATIONS", 4}, {"APPLIANCE-HSHLD", 5}, {"AUDIO/VIDEO PRD", 6}, {"AUTO -DOMESTIC", 7},
      {"AUTO -FOREIGN", 8}, {"AUTO PTS-RT/WHL", 9}, {"AUTO/TRUCK-ORIG", 10}, {"AUTO/TRUCK-REPL", 11},
      {"BANKS-FOREIGN", 12}, {"BANKS-MAJ REG'L", 204}, {"BANKS-MIDWEST", 13}, {"BANKS-MONEY CTR", 14},
      {"BANKS-NORTHEAST", 15}, {"BANKS-SOUTHEAST", 16}, {"BANKS-SOUTHWEST", 17}, {"BANKS-WEST", 18},
      {"BEVERAGES-ALCOH", 19}, {"BEVERAGES-SOFT", 20}, {"BLDG PRD-AIR/HT", 22}, {"BLDG PRD-DRS&TR", 23},
      {"BLDG PRD-LTG FX", 24}, {"BLDG PRD-RT/WHL", 25}, {"BLDG PRD-WOOD", 26}, {"BLDG&CONST-MISC", 21},
      {"BLDG-CMT/CNT/AG", 27}, {"BLDG-HEAVY CNST", 28}, {"BLDG-MAINT&SVCS", 29}, {"BLDG-MBL/MFG&RV", 30},
      {"BLDG-RSDNT/COML", 31}, {"BRDCST-RADIO/TV", 32}, {"BUS.INFO SERVCS", 206}, {"BUSINESS SERVCS", 205},
      {"CABLE TV", 33}, {"CHEM-DIVERSIFD", 34}, {"CHEM-FIBERS", 35}, {"CHEM-PLASTICS", 36},
      {"CHEM-SPECIALTY", 37}, {"COAL", 38}, {"COMP-GRAPHICS", 39}, {"COMP-INTEGR SYS", 203},
      {"COMP-MAINFRAME", 40}, {"COMP-MICRO", 41}, {"COMP-MINI", 199}, {"COMP-NETWORKS", 198},
      {"COMP-PERIPH EQP", 42}, {"COMP-SERVICES", 43}, {"COMP-SOFTWARE", 44}, {"COMP-STORAGE DV", 202},
      {"CONS PRD/STAPLS", 207}, {"CONS PROD-DISCR", 123}, {"CONTNRS-METAL", 45}, {"CONTNRS-PPR/PLS", 46},
      {"COSMETICS&TLTRS", 47}, {"DIVERSIFIED OPS", 48}, {"ELEC COMP-MISC", 50}, {"ELEC COMP-SEMIC", 49},
      {"ELEC MSRNG INST", 51}, {"ELEC PARTS DIST", 54}, {"ELEC PRODS-MISC", 52}, {"ELEC-CONNECTORS", 53},
      {"ELEC-MANUF.MACH", 209}, {"ELEC-MILITARY", 55}, {"ENERGY-ALT SRCS", 56}, {"ENGINES-INT CMB", 58},
      {"ENGINRG/R&D SVS", 57}, {"FERTILIZERS", 59}, {"FIBER OPTICS", 60}, {"FIN-CONS LOANS", 61},
      {"FIN-INVEST BKRS", 62}, {"FIN-INVEST MGMT", 63}, {"FIN-LEASING COS", 64}, {"FIN-MTG&REL SVS", 65},
      {"FIN-SBIC&COMMRL", 76}, {"FIN-SVGS & LOAN", 67}, {"FINL SVCS-OTHER", 69}, {"FOOD ITEMS-WHLE", 70},
      {"FOOD-CANNED", 71}, {"FOOD-CONFECTNRY", 72}, {"FOOD-DAIRY PRDS", 73}, {"FOOD-FLOUR&GRN", 74},
      {"FOOD-MEAT PRODS", 75}, {"FOOD-MISC PREP", 76}, {"FUNERAL SVS&REL", 78}, {"FURNITURE", 79},
      {"GLASS PRODUCTS", 80}, {"HOTELS & MOTELS", 81}, {"INDL AUTO/RBTCS", 82}, {"INS-ACC & HLTH", 85},
      {"INS-BROKERS", 86}, {"INS-LIFE", 87}, {"INS-MULTI LINE", 88}, {"INS-PROP&CASLTY", 89},
      {"INSTRU-CONTROL", 83}, {"INSTRU-SCIENTFC", 84}, {"LASERS-SYS/COMP", 90}, {"LEISURE&REC PRD", 91},
      {"LEISURE&REC SVS", 92}, {"LEISURE&REC/GMG", 200}, {"LINEN SPLY &REL", 93}, {"MACH TLS&RL PRD", 94},
      {"MACH-CONST/MNG", 95}, {"MACH-ELEC UTILS", 96}, {"MACH-ELECTRICAL", 97}, {"MACH-FARM", 98},
      {"MACH-GENL INDL", 99}, {"MACH-MATL HDLG", 100}, {"MACH-PRINT TRAD", 101}, {"MACH-THRML PROC", 102},
      {"MED INSTRUMENTS", 103}, {"MED PRODUCTS", 104}, {"MED-BIOMED/GENE", 105}, {"MED-DRUGS", 106},
      {"MED-GENERIC DRG", 107}, {"MED-HMO", 108}, {"MED-HOSPITALS", 109}, {"MED-NURSING HMS", 110},
      {"MED-OUTP/HM CRE", 111}, {"MED-WHSL DRG/SN", 112}, {"MED/DENTAL-SUPP", 113}, {"MEDIA CONGLMRTE", 208},
      {"METAL PRD-DISTR", 120}, {"METAL PRD-FSTRS", 121}, {"METAL PROC&FABR", 119}, {"MINING-GOLD", 114},
      {"MINING-IRON", 115}, {"MINING-MISC", 116}, {"MINING-NON FERR", 117}, {"MINING-SILVER", 118},
      {"MOVIE/TV PRD/DS", 122}, {"OFFICE AUTOMATN", 124}, {"OFFICE EQP&SUPP", 125}, {"OIL FLD MCH&EQP", 127},
      {"OIL REFING&MKTG", 128}, {"OIL-C$ EXP&PROD", 129}, {"OIL-C$ INTEGRTD", 130}, {"OIL-DRILLNG", 134},
      {"OIL-FIELD SVCS", 131}, {"OIL-INTL INTGD", 132}, {"OIL-INTL SPCLTY", 133}, {"OIL-PROD/PIPELN", 135},
      {"OIL-US EXP&PROD", 136}, {"OIL-US INTEGRTD", 137}, {"OIL-US RYLTY TR", 126}, {"OPTICL CHAR REC", 138},
      {"PAINTS&REL PRDS", 139}, {"PAPER &REL PRDS", 140}, {"PHOTO EQP &SUPP", 142}, {"POLLUTION CNTRL", 143},
      {"PREC MTLS/JWLRY", 144}, {"PRINTING-COMMRL", 145}, {"PROTECTION-SFTY", 146}, {"PUBLSHG-BOOKS", 147},
      {"PUBLSHG-NEWSPRS", 148}, {"PUBLSHG-PRDCALS", 149}, {"REAL ESTATE DEV", 152}, {"REAL ESTATE OPS", 153},
      {"REIT-EQTY TRUST", 150}, {"REIT-MTGE TRUST", 151}, {"RETAIL-APP/SHOE", 154}, {"RETAIL-CATLG SH", 155},
      {"RETAIL-CNV STRS", 157}, {"RETAIL-CONS ELC", 156}, {"RETAIL-DISCOUNT", 158}, {"RETAIL-DRUG STR", 159},
      {"RETAIL-HOME FRN", 161}, {"RETAIL-JEWELRY", 162}, {"RETAIL-MAIL ORD", 163}, {"RETAIL-MISC/DIV", 165},
      {"RETAIL-MJR DEPT", 164}, {"RETAIL-RESTRNTS", 160}, {"RETAIL-RGN DEPT", 166}, {"RETAIL-SUPERMKT", 167},
      {"RETAIL-VENDING", 168}, {"RETAIL/WHSL CMP", 169}, {"RUBBER&PLASTICS", 170}, {"RUBBER-TIRES", 171},
      {"SCHOOLS", 172}, {"SHOES&REL APPRL", 173}, {"SOAP&CLNG PREPS", 174}, {"STEEL-PIPE&TUBE", 175},
      {"STEEL-PRODUCERS", 176}, {"STEEL-SPECIALTY", 177}, {"TELECOM-WIRELSS", 201}, {"TELECOMM EQUIP", 179},
      {"TELECOMM SVCS", 178}, {"TEXTILE-APPAREL", 180}, {"TEXTILE-HME FRN", 181}, {"TEXTILE-PRDUCTS", 182},
      {"TOBACCO", 183}, {"TOOLS-HAND HELD", 164}, {"TOYS/GAME/HOBBY", 185}, {"TRANS-AIR FRGHT", 186},
      {"TRANS-AIRLINE", 187}, {"TRANS-EQP&LSNG", 188}, {"TRANS-RAIL", 189}, {"TRANS-SERVICES", 191},
      {"TRANS-SHIP", 190}, {"TRANS-TRUCK", 192}, {"UTIL-ELEC PWR", 193}, {"UTIL-GAS DISTR", 194},
      {"UTIL-TELEPHONE", 195}, {"UTIL-WATER SPLY", 196}, {"WIRE & CABLE PRDS", 197},
  };
  // The loop below runs to a fixed 207. A table of another length stops the build here, before the
  // loop could read past its end.
  static_assert(std::size(table) == 207);
  Scr& s = window();
  // Both counts are asserted first, so that a short list ends the test at once instead of failing
  // row by row.
  ASSERT_EQ(s.lstIndestry.ListCount(), 207);
  ASSERT_EQ(s.IndustryCodes.Count(), 207);
  for (int r = 0; r < 207; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(s.lstIndestry.List(r), table[r].caption);
    EXPECT_EQ(s.IndustryCodes.Item(r + 1), table[r].code);
  }
}

// The first window is left with choices that differ from the defaults, so anything carried over to
// the second would show, either in the controls or in the query.
TEST_F(Screener, ReopeningLoadsAFreshWindowWithTheListOnce) {
  Scr& first = window();
  HeadlessBackend::click(first.opt_PEG(3));
  HeadlessBackend::click(first.opt_SP(2));
  first.lstIndestry.ListIndex = 50;
  first.Unload();
  // Completes the removal of the unloaded window before the next Instance call. The reference
  // first is not used after this.
  ui::forms::collect();

  Scr& s = window();
  // Had the second load added to an earlier list, the count would be 414.
  EXPECT_EQ(s.lstIndestry.ListCount(), 207);
  EXPECT_EQ(s.IndustryCodes.Count(), 207);
  EXPECT_EQ(s.lstIndestry.ListIndex, 0);
  EXPECT_TRUE(s.opt_PEG(0).Value);
  EXPECT_TRUE(s.opt_SP(0).Value);
  s.cmdShow.Press();
  // Neither sandp nor peg appears, so the choices made in the first window are gone from the query
  // as well.
  EXPECT_EQ(opened(), page() + "?noofrecs=25&industry=0&name=Select");
}

TEST_F(Screener, ShowingWhileOpenKeepsTheWindowAndItsChoices) {
  Scr& s = window();
  HeadlessBackend::click(s.opt_PER(2));
  s.lstIndestry.ListIndex = 206;
  Scr& again = window();
  // The same address proves that no second window was made. The unchanged counts and choices after
  // it prove that Show did not fill the list again or reset the options.
  EXPECT_EQ(&again, &s);
  EXPECT_EQ(s.lstIndestry.ListCount(), 207);
  EXPECT_EQ(s.IndustryCodes.Count(), 207);
  EXPECT_EQ(s.lstIndestry.ListIndex, 206);
  EXPECT_TRUE(s.opt_PER(2).Value);
}

// ---- the window and its criteria ----

TEST_F(Screener, FreshWindowShowsNoneChosenInEveryGroup) {
  Scr& s = window();
  EXPECT_EQ(s.Caption(), "Pellandor Screen");
  EXPECT_EQ(s.Width, 8820);
  EXPECT_EQ(s.Height, 5760);
  EXPECT_EQ(s.BorderStyle, 1);
  EXPECT_FALSE(s.MinButton);
  EXPECT_FALSE(s.MaxButton);
  EXPECT_EQ(s.StartUpPosition, 2);
  EXPECT_EQ(s.cmdShow.Caption.get(), "Show");
  EXPECT_EQ(s.cmdReset.Caption.get(), "Reset");
  EXPECT_EQ(s.fraIndustry.Caption.get(), "Industry Group");
  for (const Group& g : Groups()) {
    SCOPED_TRACE(g.key);
    auto& group = s.*g.options;
    ui::Frame& f = g.frame(s);
    EXPECT_EQ(f.Caption.get(), g.caption);
    EXPECT_EQ(f.ForeColor.get(), Grey);
    ASSERT_EQ(group.Count(), g.count);
    EXPECT_EQ(group(0).Caption.get(), "None");
    EXPECT_TRUE(group(0).Value);
    // For a group of three options this is "Bgg". The cast is there because the string constructor
    // takes an unsigned count.
    EXPECT_EQ(Colours(group), "B" + std::string(size_t(g.count - 1), 'g'));
    for (auto& [i, o] : group) {
      // Ties the options to the frame whose caption was just checked, since the table reaches
      // options and frame by separate routes that could disagree.
      EXPECT_EQ(o->parent(), static_cast<ui::Container*>(&f));
      // Options are spaced evenly from the first one, 240 units apart, so option 3 stands 720
      // below "None".
      EXPECT_EQ(o->Top.get(), group(0).Top.get() + 240 * i);
      EXPECT_EQ(o->Left.get(), 120);
    }
  }
}

TEST_F(Screener, ChoosingAnOptionMakesItTheOnlyBlueOne) {
  Scr& s = window();
  for (const Group& g : Groups()) {
    SCOPED_TRACE(g.key);
    auto& group = s.*g.options;
    int last = group.UBound();
    HeadlessBackend::click(group(last));
    // Builds the string for the last option alone: with three options last is 2 and "ggg" becomes
    // "ggB".
    std::string expected(size_t(last + 1), 'g');
    expected.back() = 'B';
    EXPECT_EQ(Colours(group), expected);
    HeadlessBackend::click(group(last));  // already chosen: the group stays as it is
    EXPECT_EQ(Colours(group), expected);
    EXPECT_TRUE(group(last).Value);
    // Moving to option 1 shows that the option left behind turns grey again: "ggB" must become
    // "gBg", not "gBB".
    HeadlessBackend::click(group(1));
    expected.assign(size_t(last + 1), 'g');
    expected[1] = 'B';
    EXPECT_EQ(Colours(group), expected);
  }
}

TEST_F(Screener, ResetChoosesNoneButYesForTheSAndPGroup) {
  Scr& s = window();
  // Option 2 is neither "None" nor the choice that Reset makes for sandp, so each group has to
  // change for the test to pass.
  for (const Group& g : Groups()) HeadlessBackend::click((s.*g.options)(2));
  s.lstIndestry.ListIndex = 100;
  s.cmdReset.Press();
  for (const Group& g : Groups()) {
    SCOPED_TRACE(g.key);
    auto& group = s.*g.options;
    // Reset is not the state of a fresh window: there sandp stands at 0, here at 1. The query
    // after Reset therefore carries sandp=1, as a case further down expects.
    int chosen = std::string(g.key) == "sandp" ? 1 : 0;
    EXPECT_TRUE(group(chosen).Value);
    std::string expected(size_t(g.count), 'g');
    expected[size_t(chosen)] = 'B';
    EXPECT_EQ(Colours(group), expected);
  }
  EXPECT_EQ(s.lstIndestry.ListIndex, 0);
}

// ---- the query ----

TEST_F(Screener, ShowOpensTheQueryOfTheChoices) {
  // In these queries a group left at "None" sends no key, while industry is sent even as 0. The
  // keys keep one order whatever the order of the clicks, with industry between sandp and book.
  // The value for industry is the code of the row, not the row number: row 50 gives 44 and row 206
  // gives 197.
  struct Case {
    const char* name;
    bool reset;
    // Clicked in the order given, so a later entry for the same group wins: opt_CDY 3 followed by
    // 0 leaves no yield key in the query.
    std::vector<std::pair<ui::Array<ui::OptionButton> Scr::*, int>> choose;
    int row;  // of the industry list; -1: left as it is
    std::string query;
  } cases[] = {
      {"fresh window", false, {}, -1, "?noofrecs=25&industry=0&name=Select"},
      {"after Reset", true, {}, -1, "?noofrecs=25&sandp=1&industry=0&name=Select"},
      {"one of each",
       false,
       {{&Scr::opt_SP, 2},
        {&Scr::opt_PBV, 3},
        {&Scr::opt_PER, 2},
        {&Scr::opt_FYEEG, 4},
        {&Scr::opt_Analysts, 1},
        {&Scr::opt_PEG, 1},
        {&Scr::opt_HEEG, 1},
        {&Scr::opt_CDY, 1}},
       50,
       "?noofrecs=25&sandp=2&industry=44&book=3&pe=2&est=4&analyst=1&peg=1&hist=1&yield=1&name=Select"},
      {"the last option of every group",
       false,
       {{&Scr::opt_SP, 2},
        {&Scr::opt_PBV, 5},
        {&Scr::opt_PER, 4},
        {&Scr::opt_FYEEG, 4},
        {&Scr::opt_Analysts, 5},
        {&Scr::opt_PEG, 6},
        {&Scr::opt_HEEG, 4},
        {&Scr::opt_CDY, 5}},
       206,
       "?noofrecs=25&sandp=2&industry=197&book=5&pe=4&est=4&analyst=5&peg=6&hist=4&yield=5&name=Select"},
      {"some criteria, back to None in one", false,
       {{&Scr::opt_PEG, 5}, {&Scr::opt_CDY, 3}, {&Scr::opt_CDY, 0}}, 64,
       "?noofrecs=25&industry=209&peg=5&name=Select"},
      {"advertising", false, {}, 1, "?noofrecs=25&industry=1&name=Select"},
      {"a code shared by two rows", false, {{&Scr::opt_HEEG, 2}}, 193, "?noofrecs=25&industry=164&hist=2&name=Select"},
      {"the other row of a shared code", false, {}, 85, "?noofrecs=25&industry=76&name=Select"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scr& s = window();
    // Reset comes before the clicks of the case, which it would otherwise undo.
    if (c.reset) s.cmdReset.Press();
    for (auto& [group, i] : c.choose) HeadlessBackend::click((s.*group)(i));
    if (c.row >= 0) s.lstIndestry.ListIndex = c.row;
    s.cmdShow.Press();
    EXPECT_EQ(opened(), page() + c.query);
    // ScreenQuery holds the complete address, page included, and not just the part after the
    // question mark.
    EXPECT_EQ(s.ScreenQuery, page() + c.query);
    EXPECT_EQ(shell.calls.back().program, "xdg-open");
    // Each case starts from a new window, so the choices of one case cannot leak into the query of
    // the next.
    s.Unload();
    ui::forms::collect();
  }
  EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(Screener, ShowTwiceOpensTheSameAddressTwice) {
  Scr& s = window();
  HeadlessBackend::click(s.opt_Analysts(3));
  s.cmdShow.Press();
  s.cmdShow.Press();
  ASSERT_EQ(shell.calls.size(), 2u);
  // Equal arguments show that the query is built from the start on each press and not appended to
  // the text in ScreenQuery.
  EXPECT_EQ(shell.calls[0].args, shell.calls[1].args);
  EXPECT_EQ(opened(), page() + "?noofrecs=25&industry=0&analyst=3&name=Select");
}

// A list without a selected row (set so from code) sends no industry rather than failing.
TEST_F(Screener, NoSelectedRowSendsNoIndustry) {
  // An absent industry key is different from industry=0, which is the code of "All Industries".
  // The sandp choice is there to show that the other criteria are still sent.
  Scr& s = window();
  HeadlessBackend::click(s.opt_SP(1));
  s.lstIndestry.ListIndex = -1;
  s.cmdShow.Press();
  EXPECT_EQ(opened(), page() + "?noofrecs=25&sandp=1&name=Select");
}

TEST_F(Screener, TheSiteOfTheSettingsFileIsUsed) {
  // The stream is a temporary, closed at the end of this statement, so the text is in the file
  // before LoadSites reads it. The address ends in a slash, yet the result must have just one
  // before the page name.
  std::ofstream(folder + "/sites.ini") << "screening = https://screen.example.com/tools/\n";
  LoadSites(folder);
  Scr& s = window();
  s.cmdShow.Press();
  EXPECT_EQ(opened(), "https://screen.example.com/tools/basicscreen.asp?noofrecs=25&industry=0&name=Select");
}

// No browser: nothing is reported and the window keeps its state.
TEST_F(Screener, ABrowserThatCannotStartChangesNothing) {
  shell.succeed = false;
  Scr& s = window();
  HeadlessBackend::click(s.opt_PBV(4));
  s.cmdShow.Press();
  EXPECT_TRUE(ui->boxes.empty());
  EXPECT_TRUE(s.opt_PBV(4).Value);
  // ScreenQuery is set although the start failed, so it tells what was asked for, not what was
  // opened.
  EXPECT_EQ(s.ScreenQuery, page() + "?noofrecs=25&industry=0&book=4&name=Select");
  EXPECT_TRUE(s.visible());
}
