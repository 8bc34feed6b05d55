// Opening pages, the failure numbers, and reading tables through record sets and row arrays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "TablesTesting.h"
#include "platform/html/HtmlDatabase.h"

using platform::DaoError;
using platform::HtmlDatabase;
using platform::RecordSet;
using tables_testing::FailureOf;

namespace {

// Gives each test a folder of its own, in which page.htm is the only file that gets cleaned up.
class HtmlPageFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "html_reader_XXXXXX";
    // mkdtemp replaces the X characters inside dir_ itself, so from here on dir_ holds the real
    // folder name.
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  // The file goes first because rmdir removes only an empty folder. The result of remove is
  // ignored, as a test may never have written the page.
  void TearDown() override {
    std::remove(path("page.htm").c_str());
    rmdir(dir_.c_str());
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string write(const std::string& bytes) const {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before its path is returned. Each call replaces the earlier content, and binary mode
    // keeps the bytes as given.
    std::ofstream(path("page.htm"), std::ios::binary) << bytes;
    return path("page.htm");
  }
  std::string dir_;
};

TEST_F(HtmlPageFile, DeletedAfterOpenStaysReadable) {
  auto db = HtmlDatabase::open(write("<table><tr><td>H<tr><td>v</table>"));
  ASSERT_EQ(std::remove(path("page.htm").c_str()), 0);
  RecordSet rs = db->openRecordset(db->tableDef(0).name);
  // Read without MoveFirst: a new record set stands on its first record. The row with H became the
  // heading, so record 0 holds "v".
  EXPECT_EQ(rs.Value(0), "v");
  // A page rewritten after open does not change the database either.
  write("<table><tr><td>other</table>");
  EXPECT_EQ(db->tableDef(0).headings[0], "H");
}

// Whatever can't be read as a file gives ObjectNotFound, a folder and an empty path included. A
// file that exists but is empty gets as far as the content check and gives BadTableFormat. The
// last line shows that a good page passes, with 0 for no failure.
TEST_F(HtmlPageFile, FailuresAtOpen) {
  EXPECT_EQ(FailureOf([&] { HtmlDatabase::open(path("missing.htm")); }), DaoError::ObjectNotFound);
  EXPECT_EQ(FailureOf([&] { HtmlDatabase::open(dir_); }), DaoError::ObjectNotFound);  // a folder
  EXPECT_EQ(FailureOf([&] { HtmlDatabase::open(""); }), DaoError::ObjectNotFound);
  EXPECT_EQ(FailureOf([&] { HtmlDatabase::open(write("")); }), DaoError::BadTableFormat);
  EXPECT_EQ(FailureOf([&] { HtmlDatabase::open(write("<table><tr><td>ok</table>")); }), 0);
}

// Markup is what makes a page, not tables: one end tag or comment is enough, while a less-than
// sign followed by a blank or "=" doesn't count. The strings with NUL bytes carry their length,
// since they would otherwise end at the first one.
TEST(HtmlPageBytes, WhatIsNotAPage) {
  struct {
    const char* what;
    std::string bytes;
    int number;
  } cases[] = {
      {"empty", "", DaoError::BadTableFormat},
      {"NUL bytes and nothing else", std::string("\0\0\0", 3), DaoError::BadTableFormat},
      {"a NUL character in a UTF-16 page", std::string("\xFF\xFE<\0\0\0", 6), DaoError::BadTableFormat},
      {"plain text", "Symbol not found", DaoError::BadTableFormat},
      {"a less-than that opens no tag", "1 < 2 and 3 <= 4", DaoError::BadTableFormat},
      {"white space", " \r\n\t ", DaoError::BadTableFormat},
      {"a byte-order mark alone", "\xEF\xBB\xBF", DaoError::BadTableFormat},
      {"binary bytes", "\x89PNG\r\n\x1a\n\xff\xd8", DaoError::BadTableFormat},
      {"markup without tables", "<html><body>Service unavailable</body></html>", 0},
      {"a lone end tag", "</p>", 0},
      {"a comment", "<!-- nothing -->", 0},
  };
  for (auto& c : cases)
    EXPECT_EQ(FailureOf([&] { HtmlDatabase::fromBytes(c.bytes); }), c.number) << c.what;
}

// Shared by several tests below, which rely on its irregular rows: B has no third cell, C has a
// blank one, and the second table has headings but no records.
const char* const kPage =
    "<title>Quote</title>"
    "<table><tr><th>Sym<th>Last<th>Chg</tr>"
    "<tr><td><a href=/q?s=A>A</a><td>10<td>+1"
    "<tr><td><a href=/q?s=B>B</a><td>20"
    "<tr><td>C<td>&nbsp;<td>-2</table>"
    "<table><tr><th>Only</table>";

// The first table takes the page title as its name and the second adds its position, counted from
// one. A bad position and an unknown name fail with different numbers.
TEST(HtmlTablesByPosition, PositionsAndNames) {
  auto db = HtmlDatabase::fromBytes(kPage);
  ASSERT_EQ(db->tableCount(), 2);
  EXPECT_EQ(db->tableDef(0).name, "Quote");
  EXPECT_EQ(db->tableDef(1).name, "Quote2");
  EXPECT_EQ(FailureOf([&] { db->tableDef(2); }), DaoError::ItemNotFound);
  EXPECT_EQ(FailureOf([&] { db->tableDef(-1); }), DaoError::ItemNotFound);
  EXPECT_EQ(FailureOf([&] { db->openRecordset("Quote3"); }), DaoError::ObjectNotFound);
  EXPECT_EQ(db->openRecordset("quote2").FieldCount(), 1);  // names compare without case
  auto none = HtmlDatabase::fromBytes("<p>no tables</p>");
  EXPECT_EQ(none->tableCount(), 0);
  EXPECT_EQ(FailureOf([&] { none->tableDef(0); }), DaoError::ItemNotFound);
}

TEST(HtmlTablesByPosition, TablesThatHoldNothingKeepTheirPlaces) {
  auto deep = [](const std::string& inside) {
    std::string p;
    for (int i = 0; i < 600; ++i) p += "<div>";
    p += inside;
    for (int i = 0; i < 600; ++i) p += "</div>";
    return p;
  };
  const struct {
    const char* what;
    std::string page;
    std::vector<std::string> tables;  // "name: Dump" for each, by position
  } cases[] = {
      {"empty ones between others",
       "<title>T</title><table></table><table><tr><td>a<tr><td>1</table><table><tr></table><table><tr><td>b</table>",
       {"T: ", "T2: a; 1", "T3: ", "T4: b"}},
      {"a caption names a table without rows", "<table><caption>Cap</caption></table><table></table><table><tr><td>x</table>",
       {"Cap: ", "Table2: ", "Table3: x"}},
      {"an empty one inside a table, then more",
       "<table><tr><td>o<table></table>p<tr><td>q</table><table></table><table><tr><td>r</table>",
       {"Table1: o p; q", "Table2: ", "Table3: ", "Table4: r"}},
      {"empty ones past the depth and after it",
       "<table><tr><td>a</table>" + deep("<table><tr><td>d</table><table></table>") + "<table></table><table><tr><td>z</table>",
       {"Table1: a", "Table2: ", "Table3: ", "Table4: ", "Table5: z"}},
  };
  for (const auto& c : cases) {
    auto db = HtmlDatabase::fromBytes(c.page);
    std::vector<std::string> got;
    for (int i = 0; i < db->tableCount(); ++i)
      got.push_back(db->tableDef(i).name + ": " + tables_testing::Dump(db->tableDef(i)));
    EXPECT_EQ(got, c.tables) << c.what;
    for (int i = 0; i < db->tableCount(); ++i)
      EXPECT_EQ(db->openRecordset(db->tableDef(i).name).RecordCount(), int(db->tableDef(i).rowCount())) << c.what;
  }
}

TEST(HtmlRecordSetWalk, RowByRow) {
  auto db = HtmlDatabase::fromBytes(kPage);
  RecordSet rs = db->openRecordset("Quote");
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_EQ(rs.FieldCount(), 3);
  EXPECT_EQ(rs.SourceField(0), "Sym");
  EXPECT_EQ(rs.SourceField(2), "Chg");
  EXPECT_EQ(FailureOf([&] { rs.SourceField(3); }), DaoError::ItemNotFound);
  EXPECT_EQ(FailureOf([&] { rs.Value(3); }), DaoError::ItemNotFound);
  EXPECT_EQ(FailureOf([&] { rs.Value(-1); }), DaoError::ItemNotFound);

  std::vector<std::string> seen;
  // Null cells are written as "~", both the one missing from B's row and the blank one in C's. A
  // link cell reads as its text followed by the address between # signs.
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    std::string line;
    for (int c = 0; c < rs.FieldCount(); ++c) line += (c ? "," : "") + rs.Value(c).value_or("~");
    seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A#/q?s=A#,10,+1", "B#/q?s=B#,20,~", "C,~,-2"}));
  // Past the last record both reading and moving on fail, but MoveFirst makes the set usable
  // again.
  EXPECT_EQ(FailureOf([&] { rs.Value(0); }), DaoError::NoCurrentRecord);
  EXPECT_EQ(FailureOf([&] { rs.MoveNext(); }), DaoError::NoCurrentRecord);
  rs.MoveFirst();
  EXPECT_EQ(rs.Value(1), "10");

  RecordSet empty = db->openRecordset("Quote2");
  EXPECT_EQ(empty.RecordCount(), 0);
  EXPECT_TRUE(empty.Eof());
  // On a set without records MoveFirst doesn't fail; it stays at the end.
  empty.MoveFirst();
  EXPECT_TRUE(empty.Eof());
}

TEST(HtmlRecordSetRows, GetRowsAndItsBounds) {
  auto db = HtmlDatabase::fromBytes(kPage);
  RecordSet rs = db->openRecordset("Quote");
  auto all = rs.GetRows(rs.RecordCount());
  EXPECT_EQ(all.columns(), 3);
  EXPECT_EQ(all.rows(), 3);
  // The array takes the column first and then the row, so this is Last of the first record.
  EXPECT_EQ(all.at(1, 0), "10");
  EXPECT_EQ(all.at(2, 1), std::nullopt);
  EXPECT_EQ(all.at(2, 2), "-2");
  // GetRows moves the position past the rows it returns, so after reading all of them the set is
  // at its end.
  EXPECT_TRUE(rs.Eof());
  struct {
    int col, row;
  } outside[] = {{3, 0}, {0, 3}, {-1, 0}, {0, -1}, {3, 3}};
  for (auto o : outside)
    EXPECT_EQ(FailureOf([&] { all.at(o.col, o.row); }), DaoError::SubscriptOutOfRange) << o.col << "," << o.row;

  // In parts: the next n rows from the current position, fewer at the end.
  rs.MoveFirst();
  rs.MoveNext();
  // From the second of three records only two are left, so asking for 5 gives 2 and asking again
  // gives none.
  auto two = rs.GetRows(5);
  EXPECT_EQ(two.rows(), 2);
  EXPECT_EQ(two.at(0, 0), "B#/q?s=B#");
  EXPECT_EQ(rs.GetRows(5).rows(), 0);
  rs.MoveFirst();
  // A count of zero or less returns no rows and leaves the position alone, as the last read shows
  // by still getting the first record.
  EXPECT_EQ(rs.GetRows(0).rows(), 0);
  EXPECT_EQ(rs.GetRows(-3).rows(), 0);
  EXPECT_EQ(rs.GetRows(1).at(0, 0), "A#/q?s=A#");

  // An empty table gives an empty array, not a failure.
  auto none = HtmlDatabase::fromBytes("<table></table>")->openRecordset("Table1").GetRows(10);
  // A table without rows has no columns either, so even the first cell is out of range. Its page
  // has no title, which is why it goes by Table1.
  EXPECT_EQ(none.rows(), 0);
  EXPECT_EQ(none.columns(), 0);
  EXPECT_EQ(FailureOf([&] { none.at(0, 0); }), DaoError::SubscriptOutOfRange);
}

TEST(HtmlRecordSetRows, FieldsPastAShortRowsEndAreNull) {
  // One wide record among short ones: the headings it lacks are made, every other record
  // reads null past its own end, one record at a time or all at once.
  auto db = HtmlDatabase::fromBytes("<table><tr><td>H<tr><td>a<tr><td>b<td>c<td>d<tr><td>e</table>");
  RecordSet rs = db->openRecordset(db->tableDef(0).name);
  ASSERT_EQ(rs.FieldCount(), 3);
  // Only H was given; the widest record has three cells, so the missing headings are made from F
  // and the position counted from one.
  EXPECT_EQ(rs.SourceField(2), "F3");
  std::vector<std::string> seen;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    seen.push_back(rs.Value(0).value_or("~") + rs.Value(1).value_or("~") + rs.Value(2).value_or("~"));
  EXPECT_EQ(seen, (std::vector<std::string>{"a~~", "bcd", "e~~"}));
  rs.MoveFirst();
  auto all = rs.GetRows(3);
  EXPECT_EQ(all.at(2, 0), std::nullopt);
  EXPECT_EQ(all.at(2, 1), "d");
  EXPECT_EQ(all.at(1, 2), std::nullopt);
  EXPECT_EQ(FailureOf([&] { all.at(3, 0); }), DaoError::SubscriptOutOfRange);
}

// The record set is used after the last outside handle to its database is gone, and the rows after
// the set is closed, so neither may depend on the object it came from.
TEST(HtmlRecordSetRows, OutliveTheirRecordSetAndDatabase) {
  platform::Rows rows;
  RecordSet rs;
  {
    auto db = HtmlDatabase::fromBytes(kPage);
    rs = db->openRecordset("Quote");
    rows = rs.GetRows(3);
  }
  // Needed because GetRows left the position at the end.
  rs.MoveFirst();
  EXPECT_EQ(rs.Value(0), "A#/q?s=A#");
  rs.Close();
  EXPECT_EQ(rows.at(1, 1), "20");
  EXPECT_EQ(FailureOf([&] { rs.RecordCount(); }), DaoError::ObjectClosed);
  EXPECT_EQ(FailureOf([&] { rs.GetRows(1); }), DaoError::ObjectClosed);
  // A record set that was never opened fails the same way as a closed one.
  EXPECT_EQ(FailureOf([] { RecordSet().Eof(); }), DaoError::ObjectClosed);
}

// The quote task's reading: the headings of table 5, all rows of table 6 at once.
TEST(HtmlCallerShapes, QuotePage) {
  std::string page = "<html><head><title>Quote</title></head><body>";
  // Five tables take positions 0 to 4, which puts the headings at 5 and the figures at 6.
  for (int t = 0; t < 5; ++t) page += "<table><tr><td>layout " + std::to_string(t) + "</td></tr></table>";
  page += "<table><tr><td><b>ACME CORP</b></td><td>4:01PM</td></tr></table><table>";
  const char* labels[] = {"Last", "Change", "Volume", "Open", "High", "Low", "Bid", "Ask", "52w"};
  for (int r = 0; r < 9; ++r)
    page += std::string("<tr><td>") + labels[r] + "</td><td>" + std::to_string(r) +
            ".5</td><td></td><td>x</td><td>" + std::to_string(r * 10) + "</td></tr>";
  page += "</table></body></html>";

  auto db = HtmlDatabase::fromBytes(page);
  RecordSet head = db->openRecordset(db->tableDef(5).name);
  EXPECT_EQ(head.SourceField(0), "ACME CORP");
  EXPECT_EQ(head.SourceField(1), "4:01PM");
  RecordSet body = db->openRecordset(db->tableDef(6).name);
  auto rows = body.GetRows(body.RecordCount());
  // With the row for "Last" used as headings, array row n holds label n + 1. Row 0 therefore shows
  // 1.5, and row 7 shows 8 * 10 = 80.
  ASSERT_EQ(rows.rows(), 8);  // the first of the nine rows gives the headings
  ASSERT_EQ(rows.columns(), 5);
  EXPECT_EQ(body.SourceField(1), "0.5");
  EXPECT_EQ(rows.at(1, 0), "1.5");
  EXPECT_EQ(rows.at(4, 7), "80");
  // The empty cell in the third column reads as null.
  EXPECT_EQ(rows.at(2, 3), std::nullopt);
}

// The option-chain views: table 4, calls left and puts right under the same headings, the
// option's symbol a link cell.
TEST(HtmlCallerShapes, OptionChainPage) {
  std::string page = "<title>ACME options</title>";
  for (int t = 0; t < 4; ++t) page += "<table><tr><td>nav</td></tr></table>";
  page += "<table><tr>";
  const char* cols[] = {"Symbol", "Last", "Chg", "Bid", "Ask", "Vol", "Open Int"};
  // The seven headings are written twice, and the second set gets the suffix 1 to keep field names
  // unique.
  for (int half = 0; half < 2; ++half)
    for (const char* c : cols) page += std::string("<th>") + c + "</th>";
  for (int r = 0; r < 3; ++r) {
    page += "<tr>";
    for (const char* side : {"C", "P"}) {
      std::string sym = std::string("ACM") + side + std::to_string(r);
      page += "<td><a href=\"/q/op?s=" + sym + "\">" + sym + "</a></td>";
      // Six figures after the link make seven cells a side, so puts begin at column 7 and their
      // last figure is at 7 + 6 = 13.
      for (int c = 1; c < 7; ++c) page += "<td>" + std::to_string(c) + "</td>";
    }
  }
  page += "</table>";
  auto db = HtmlDatabase::fromBytes(page);
  RecordSet rs = db->openRecordset(db->tableDef(4).name);
  // The title followed by the table's position counted from one, so index 4 gives 5.
  EXPECT_EQ(db->tableDef(4).name, "ACME options5");
  ASSERT_EQ(rs.FieldCount(), 14);
  EXPECT_EQ(rs.SourceField(0), "Symbol");
  EXPECT_EQ(rs.SourceField(7), "Symbol1");
  EXPECT_EQ(rs.SourceField(13), "Open Int1");
  auto rows = rs.GetRows(rs.RecordCount());
  ASSERT_EQ(rows.rows(), 3);
  EXPECT_EQ(rows.at(0, 2), "ACMC2#/q/op?s=ACMC2#");
  EXPECT_EQ(rows.at(7, 2), "ACMP2#/q/op?s=ACMP2#");
  EXPECT_EQ(rows.at(13, 0), "6");
}

}  // namespace
