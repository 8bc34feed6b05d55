// The HTML report page that every report of the data sheet shares: the head, one table row
// per grid row (its opening tag, its cells, "</TR>"), the footer with the maker's link, the
// file under the cache's report folders and its opening in the browser. A report gives only
// its parameters (a ReportPage); the walk over the grid, the markup of texts and addresses,
// the single write and the opening are done here, once.
//
// Texts from the grid (and the company name, and the window caption where a report uses it)
// go into the page with "&", "<", ">" and '"' as character references. A link address is
// written between double quotes, and only in a safe form: an absolute http or https address
// as the page gave it, or an address relative to the site's root ("/path...") after the
// base address of the site the grid's page came from, so that it does not turn into a local
// file's address in the browser. Anything else (a "javascript:" or "file:" address, an
// address with blanks or control characters, an empty one) makes no anchor: the link's text
// is written as plain text.
//
// The footer's date and time are the local time in the user's short date and time formats
// (LC_TIME: "03/07/24 - 09:05:31" in C, "07.03.2024 - 09:05:31" in German).
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "update/Sites.h"

namespace reports {

// The four markup characters of a text as character references.
std::string HtmlText(std::string_view text);
// An address of the program's own as it may stand in a link: itself when it is an absolute
// http or https address, else empty.
std::string SafeLinkAddress(std::string_view address);
// The clock the dated footers read (tests fix it).
using Clock = std::function<std::time_t()>;
void UseClock(Clock clock);  // an empty one puts the system's clock back
std::time_t Now();

// The grid as a report reads it: its row count, the text of a cell (empty past the last
// column) and the site its page came from (none: site-relative addresses are no link).
struct GridSource {
  int rows = 0;
  std::function<std::string(int row, int col)> text;
  std::optional<Site> site;
};

// One grid row while it is written.
class RowView {
 public:
  RowView(const GridSource& grid, int row) : grid_(grid), row_(row) {}
  int row() const { return row_; }
  std::string text(int col) const { return grid_.text ? grid_.text(row_, col) : std::string(); }
  // The address in a cell as a link may hold it (see above); empty when it is no link.
  std::string linkAddress(int col) const;

 private:
  const GridSource& grid_;
  int row_;
};

// A cell of a report row: the literal before the text, the text, the literal after it.
using Cell = std::function<std::string(const RowView&)>;
// The text of grid column `col` between `open` and `close`.
Cell Plain(int col, std::string open, std::string close);
// An anchor: `open` (ending with "<A HREF="), the address of grid column col + offset between
// double quotes, `anchorEnd` (">" or ">&nbsp;"), the text of column col, `close` ("</a>...").
// Where the address is no link (see above) the cell is plain text: `open` without its
// "<A HREF=", what follows the ">" of `anchorEnd`, the text, `close` without its "</a>".
Cell Link(int col, int offset, std::string open, std::string close, std::string anchorEnd = ">");

// A kind of row: its opening tag and its cells in order.
struct RowForm {
  std::string tag;
  std::vector<Cell> cells;
};

enum class Footer { Dated, Undated };

struct ReportPage {
  // The file: a folder under the program folder ("Cache/Reports/Options") and a name that
  // must be one component of a path, or nothing is written.
  std::string folder;
  std::string fileName;
  // The symbol the name is made with, if any: it must be a path component of its own too.
  std::optional<std::string> symbol;
  // The window caption the name is made with, if any (the same holds for it).
  std::optional<std::string> caption;
  // The head, whole (title, body, table and heading), without its CR LF.
  std::string head;
  RowForm header;                   // row 0
  RowForm body;                     // every other row written
  std::map<int, RowForm> special;   // rows with a form of their own, by grid row number
  std::set<int> leftOut;            // rows not written
  Footer footer = Footer::Dated;
  std::string footerWord = " on ";  // with its blanks
  bool eventsBeforeWrite = false;   // pending window messages run before the file is written
};

// The whole page text: the head and CR LF; per row written its tag and cells, CR LF, "</TR>",
// CR LF; the footer, "</BODY></HTML>" and CR LF. `now` dates a dated footer.
std::string PageText(const ReportPage& page, const GridSource& grid, std::time_t now);

// The footer alone (without "</BODY></HTML>").
std::string FooterText(Footer kind, const std::string& word, std::time_t now);

// Why the report's file cannot have its name: the symbol or caption it is made with, or the
// name itself, is not one component of a path (so it could lead out of the report folder);
// empty when the name will do.
std::string NameProblem(const ReportPage& page);
// The report file's full path; empty when the name cannot be used (NameProblem) or the
// program folder is not known.
std::string ReportPath(const ReportPage& page);
// Writes the text into the report file with one write (replacing an earlier file of that
// name; the folder is not created), lets pending window messages run, opens the file in the
// browser and lets them run again. A name that cannot be used writes nothing, opens nothing
// and tells the user why (false). A write that fails (a missing folder, a full disk) leaves
// the earlier file, opens nothing and tells the user (false).
bool WriteAndOpen(const ReportPage& page, const std::string& text);

// Tells the user that a file they asked for could not be written, naming it, and why when
// that is known.
void TellNotWritten(const std::string& path, const std::string& why = {});

}  // namespace reports
