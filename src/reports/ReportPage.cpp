#include "reports/ReportPage.h"

#include <cstdio>

#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Files.h"
#include "platform/sys/Locale.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Ui.h"
#include "settings/ProductInfo.h"

namespace reports {

namespace {

constexpr const char* CRLF = "\r\n";

Clock& clockSlot() {
  static Clock c;
  return c;
}

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// The form's tag opens the row and the closing tag gets a line of its own. A cell that holds no
// function adds nothing.
void AppendRow(std::string& out, const RowForm& form, const RowView& row) {
  std::string line = form.tag;
  for (const Cell& cell : form.cells)
    if (cell) line += cell(row);
  line += CRLF;
  line += "</TR>";
  line += CRLF;
  out += line;
}

}  // namespace

// Single quotes pass through unchanged, so a value put between them needs more work, as FooterText
// does.
std::string HtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string SafeLinkAddress(std::string_view address) {
  std::string a(address);
  return platform::IsWebAddress(a) ? a : std::string();
}

// With a site set on the grid, SiteLink decides the address and the web address check here is not
// applied.
std::string RowView::linkAddress(int col) const {
  std::string a = text(col);
  return grid_.site ? SiteLink(*grid_.site, a) : SafeLinkAddress(a);
}

void UseClock(Clock clock) { clockSlot() = std::move(clock); }

// The system time serves for as long as the clock slot is empty.
std::time_t Now() { return clockSlot() ? clockSlot()() : std::time(nullptr); }

Cell Plain(int col, std::string open, std::string close) {
  return [col, open = std::move(open), close = std::move(close)](const RowView& r) {
    return open + HtmlText(r.text(col)) + close;
  };
}

namespace {
// `text` without `piece` at its start (or end), when it stands there.
std::string WithoutStart(const std::string& text, std::string_view piece) {
  return text.compare(0, piece.size(), piece) == 0 ? text.substr(piece.size()) : text;
}
std::string WithoutEnd(const std::string& text, std::string_view piece) {
  return text.size() >= piece.size() && text.compare(text.size() - piece.size(), piece.size(), piece) == 0
             ? text.substr(0, text.size() - piece.size())
             : text;
}
}  // namespace

Cell Link(int col, int offset, std::string open, std::string close, std::string anchorEnd) {
  // A cell whose address is refused is written as plain text: the cell's literals without
  // the anchor's pieces.
  std::string plainOpen = WithoutEnd(open, "<A HREF=") + WithoutStart(anchorEnd, ">");
  std::string plainClose = WithoutStart(close, "</a>");
  return [col, offset, open = std::move(open), close = std::move(close), anchorEnd = std::move(anchorEnd),
          plainOpen = std::move(plainOpen), plainClose = std::move(plainClose)](const RowView& r) {
    const std::string address = r.linkAddress(col + offset);
    if (address.empty()) return plainOpen + HtmlText(r.text(col)) + plainClose;
    return open + "\"" + HtmlText(address) + "\"" + anchorEnd + HtmlText(r.text(col)) + close;
  };
}

std::string FooterText(Footer kind, const std::string& word, std::time_t now) {
  // The maker's address stands between single quotes; it is a setting of the program's own,
  // taken only when it is a web address, with a quote of either kind as a reference.
  std::string home = HtmlText(SafeLinkAddress(MakerHomePage()));
  // Runs after HtmlText, which would otherwise turn the new "&" into "&amp;". The replacement
  // holds no quote, so searching again from p ends.
  for (std::size_t p = home.find('\''); p != std::string::npos; p = home.find('\'', p))
    home.replace(p, 1, "&#39;");
  std::string f =
      "</TABLE><p><hr><CENTER><TABLE WIDTH=100% BORDER=0 CELLSPACING=2 CELLPADDING=0><TR><TD "
      "WIDTH=100%>&nbsp;This report made by <A HREF='" +
      home + "'>Pellandor</A>";
  if (kind == Footer::Dated) {
    std::tm t = LocalTime(now);
    f += word + platform::SystemShortDate(t) + " - " + platform::SystemTime(t) + "</TD></TR><TR></TABLE></CENTER>";
  } else {
    f += "</TD></TR></TABLE></CENTER>";
  }
  return f;
}

std::string PageText(const ReportPage& page, const GridSource& grid, std::time_t now) {
  std::string out = page.head + CRLF;
  for (int r = 0; r < grid.rows; ++r) {
    if (page.leftOut.count(r)) continue;
    RowView row(grid, r);
    if (r == 0) {
      AppendRow(out, page.header, row);
    } else if (auto it = page.special.find(r); it != page.special.end()) {
      AppendRow(out, it->second, row);
    } else {
      AppendRow(out, page.body, row);
    }
  }
  out += FooterText(page.footer, page.footerWord, now);
  out += "</BODY></HTML>";
  out += CRLF;
  return out;
}

std::string NameProblem(const ReportPage& page) {
  using platform::files::IsSafeFileName;
  if (page.symbol && page.symbol->empty()) return "No stock symbol is chosen to name the file.";
  if (page.symbol && !IsSafeFileName(*page.symbol))
    return "The symbol \"" + *page.symbol + "\" cannot be part of a file name.";
  if (page.caption && page.caption->empty()) return "The window's caption, which names the file, is empty.";
  if (page.caption && !IsSafeFileName(page.fileName))
    return "The window's caption \"" + *page.caption + "\" cannot be part of a file name.";
  if (!IsSafeFileName(page.fileName)) return "\"" + page.fileName + "\" cannot be a file name.";
  return {};
}

namespace {
// Where the report goes, whether or not its name can be used.
std::string IntendedPath(const ReportPage& page) {
  return platform::files::Join(platform::files::Join(ProgramFolder(), page.folder), page.fileName);
}
}  // namespace

std::string ReportPath(const ReportPage& page) {
  if (!NameProblem(page).empty() || ProgramFolder().empty()) return {};
  return IntendedPath(page);
}

bool WriteAndOpen(const ReportPage& page, const std::string& text) {
  std::string path = ReportPath(page);
  if (path.empty()) {
    std::string why = NameProblem(page);
    TellNotWritten(IntendedPath(page), why.empty() ? "The program folder is not known." : why);
    return false;
  }
  if (page.eventsBeforeWrite) ui::DoEvents();
  bool written = platform::files::WriteAll(path, text);
  ui::DoEvents();
  if (!written) {
    TellNotWritten(path);
    return false;
  }
  platform::OpenFile(path);
  ui::DoEvents();
  return true;
}

void TellNotWritten(const std::string& path, const std::string& why) {
  ui::MsgBox("The file could not be written:\n" + path + (why.empty() ? "" : "\n" + why),
             ui::mb::OKOnly | ui::mb::Exclamation, std::string("File Not Written"));
}

}  // namespace reports
