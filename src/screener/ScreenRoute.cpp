// The screener's download-and-report road: the basic-screen page fetched into basic.htm, and
// its results table written as the report Screen.htm, opened in the browser. No command of
// the program takes this road; every step is tolerant and shows no message (but the table's
// name, which ScreenHtml shows, and a report that could not be written, which is not opened).
#include <fstream>
#include <string_view>

#include "mainwindow/Form1.h"
#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Characters.h"
#include "platform/sys/Files.h"
#include "platform/sys/Shell.h"
#include "reports/ReportPage.h"
#include "screener/Scr.h"
#include "settings/ProductInfo.h"
#include "update/HtmlTableImport.h"
#include "update/Sites.h"

namespace {

namespace files = platform::files;

constexpr const char* BasicPageFile = "basic.htm";
constexpr const char* ReportFile = "Screen.htm";
constexpr const char* CRLF = "\r\n";
constexpr std::size_t ChunkSize = 1024;

std::string InProgramFolder(const char* name) { return files::Join(ProgramFolder(), name); }

// Appends text and CR LF to a file, creating it when missing.
void AppendLine(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(text.data(), std::streamsize(text.size()));
  out.write(CRLF, 2);
}

// A link address from the downloaded page goes into the report as an absolute http or https
// address; one relative to the site's root gets the screening site's base address before it;
// any other (a script, a file, a path relative to the page) leaves the link empty.
std::string SafeLink(const std::string& address) { return SiteLink(Site::Screening, address); }

std::string Underscores(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

// The address of a link cell as the report takes it: what follows the first "#", less the
// last character; a cell without "#" gives its own text less the last character.
std::string LinkAddress(const std::string& cell) {
  auto hash = cell.find('#');
  std::size_t from = hash == std::string::npos ? 0 : hash + 1;
  if (from >= cell.size()) return {};
  std::string_view rest = std::string_view(cell).substr(from);
  return std::string(platform::LeftChars(rest, platform::CharCount(rest) - 1));
}

std::string Footer() {
  std::string home = reports::HtmlText(MakerHomePage());
  std::string quoted;
  for (char c : home) quoted += c == '\'' ? std::string("&#39;") : std::string(1, c);
  return "</TABLE><p><hr><CENTER><TABLE WIDTH=100% BORDER=0 CELLSPACING=2 CELLPADDING=0><TR><TD WIDTH=100%>"
         "&nbsp;This report made by <A HREF='" +
         quoted + "'>Pellandor</A></TD></TR></TABLE></CENTER>";
}

// The cells of one record, fields 0 to 9; empty when any of them cannot be read.
std::string RecordCells(const platform::Rows& rows, int r) {
  try {
    std::string cells;
    std::string company = CellText(rows.at(0, r));
    cells += "<TD ALIGN=LEFT nowrap><A HREF=\"" + reports::HtmlText(SafeLink(LinkAddress(company))) + "\">&nbsp;" +
             reports::HtmlText(SplitLinkCell(company).text) + "&nbsp;</a></TD>";
    cells += "<TD ALIGN=LEFT nowrap>&nbsp;&nbsp;" + reports::HtmlText(SplitLinkCell(CellText(rows.at(1, r))).text) + "&nbsp;</TD>";
    cells += "<TD ALIGN=LEFT nowrap>&nbsp;&nbsp;" + reports::HtmlText(CellText(rows.at(2, r))) + "&nbsp;</TD>";
    for (int c = 3; c <= 8; ++c)
      cells += "<TD ALIGN=RIGHT nowrap>&nbsp;&nbsp;" + reports::HtmlText(CellText(rows.at(c, r))) + "&nbsp;</TD>";
    cells += "<TD ALIGN=CENTER nowrap>&nbsp;&nbsp;" + reports::HtmlText(CellText(rows.at(9, r))) + "&nbsp;</TD>";
    return cells;
  } catch (const platform::DaoError&) {
    return {};
  }
}

}  // namespace

// ---- the asynchronous fetch ----

void Scr::Update(const std::string& WebAdd) {
  Inet2.Execute(WebAdd, "GET");
  Form1& main = ui::Instance<Form1>();
  main.SetPointer(ui::MousePointer::Hourglass);
  main.SetCaption("Busy...Please Wait");
}

void Scr::Inet2_StateChanged(int16_t State) {
  std::string basic = InProgramFolder(BasicPageFile);
  if (files::Exists(basic)) files::Delete(basic);
  if (State == AsyncInet::kStateError) {
    // A failed transfer leaves no page; the main window stops showing it busy.
    Form1& main = ui::Instance<Form1>();
    main.SetPointer(ui::MousePointer::Default);
    main.SetCaption("Ready for Transfer...");
    return;
  }
  if (State != AsyncInet::kStateCompleted) return;
  for (;;) {
    std::string chunk = Inet2.GetChunk(ChunkSize);
    ui::DoEvents();
    AppendLine(basic, chunk);
    if (chunk.empty()) break;
  }
  Form1& main = ui::Instance<Form1>();
  main.SetPointer(ui::MousePointer::Default);
  main.SetCaption("Ready for Transfer...");
}

// ---- the synchronous fetch ----

void Scr::UpdateHTML(std::string& WebAdd) {
  std::string basic = InProgramFolder(BasicPageFile);
  if (files::Exists(basic)) files::Delete(basic);
  Inet2.setRequestTimeout(500);
  WebAdd = BasicScreenPage() + "?basicscreen.html";
  SetCaption("Updating Pellandor Screen, Please Wait");
  std::vector<uint8_t> page;
  bool fetched = false;
  try {
    page = Inet2.OpenURL(WebAdd);
    fetched = true;
  } catch (const platform::InetError&) {
  }
  ui::DoEvents();
  if (fetched) files::WriteAll(basic, page);
  ui::DoEvents();
  SetCaption("Finished Updating Pellandor Screen");
}

// ---- the report ----

void Scr::ScreenHtml() {
  ui::DoEvents();
  SetCaption("Finish Downloading");

  std::string tableName;
  platform::RecordSet rs;
  bool opened = false;
  try {
    auto db = HtmlTableImport(InProgramFolder(BasicPageFile));
    tableName = db->tableDef(2).name;
    rs = db->openRecordset(tableName);
    opened = true;
  } catch (const platform::DaoError&) {
    tableName.clear();
  }
  ui::MsgBox(tableName);

  std::string page =
      "<HEAD><TITLE>Pellandor Screen</TITLE></HEAD><BODY BGCOLOR=white><TABLE width=100% border=0 cellspacing=1 "
      "cellpadding=0><b><h1>Pellandor Screen</h1></b><hr>";
  page += CRLF;

  platform::Rows rows;
  int fields = 0;
  if (opened) {
    try {
      fields = rs.FieldCount();
      rows = rs.GetRows(rs.RecordCount());
    } catch (const platform::DaoError&) {
      fields = 0;
      rows = platform::Rows();
    }
  }

  page += "<tr bgcolor=Turquoise nowrap>";
  for (int c = 0; c < fields; ++c) {
    try {
      page += "<th>&nbsp;" + reports::HtmlText(Underscores(rs.SourceField(c))) + "&nbsp;</th>";
    } catch (const platform::DaoError&) {
    }
  }
  page += CRLF;
  page += "</TR>";
  page += CRLF;

  for (int r = 0; r < rows.rows(); ++r) {
    page += "<tr bgcolor=WhiteSmoke>" + RecordCells(rows, r);
    page += CRLF;
    page += "</TR>";
    page += CRLF;
  }

  page += Footer();
  page += "</BODY></HTML>";
  page += CRLF;

  std::string report = InProgramFolder(ReportFile);
  bool written = files::WriteAll(report, page);
  ui::DoEvents();
  if (!written) {
    reports::TellNotWritten(report);
    return;
  }
  platform::OpenFile(report);
  ui::DoEvents();
}
