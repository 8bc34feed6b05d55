// The stock screener: eight criteria and an industry turned into a query for the screening
// site, opened in the browser.
//
// Each criterion is a frame of option buttons, option 0 "None" (no condition) at the top and
// option k standing for the value k below it; the chosen option's caption is blue, the others
// grey. Show sends the chosen values, and the site's code of the industry selected, as the
// query of the site's basicscreen.asp; nothing is fetched by the program on that road and
// nothing is stored.
//
// Beside it the window has a second road that no command of the program takes: Update and
// UpdateHTML fetch the site's basic-screen page into basic.htm in the program folder, and
// ScreenHtml turns the page's third table into the report Screen.htm there, opened in the
// browser.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Ui.h"
#include "screener/AsyncInet.h"
#include "screener/IndustryTable.h"

class Scr : public ui::Form {
 public:
  Scr();

  // ---- controls ----
  ui::Array<ui::Frame> frm;  // 0 S&P, 1 book value, 2 P/E, 3 estimated growth, 4 PEG, 5 yield, 6 historic growth
  ui::Array<ui::Frame> v;    // 2 analysts' recommendation
  ui::Array<ui::OptionButton> opt_SP;
  ui::Array<ui::OptionButton> opt_PBV;
  ui::Array<ui::OptionButton> opt_PER;
  ui::Array<ui::OptionButton> opt_FYEEG;
  ui::Array<ui::OptionButton> opt_Analysts;
  ui::Array<ui::OptionButton> opt_PEG;
  ui::Array<ui::OptionButton> opt_HEEG;
  ui::Array<ui::OptionButton> opt_CDY;
  ui::Frame& fraIndustry;  // "Industry Group"
  ui::ListBox& lstIndestry;
  ui::CommandButton& cmdShow;
  ui::CommandButton& cmdReset;
  AsyncInet Inet2;

  // ---- state ----
  // The site's code of each row of lstIndestry: item r + 1 for row r.
  IndustryCodeList IndustryCodes;
  // The last address built by Show.
  std::string ScreenQuery;

  // Caption colours of an option: chosen, and not chosen (also the frames' captions).
  static constexpr ui::Color ChosenColor = ui::RGB(0, 0, 255);
  static constexpr ui::Color GreyColor = ui::RGB(128, 128, 128);

  // ---- events ----
  void Form_Load();
  void opt_SP_Click(int Index);
  void opt_PBV_Click(int Index);
  void opt_PER_Click(int Index);
  void opt_FYEEG_Click(int Index);
  void opt_Analysts_Click(int Index);
  void opt_PEG_Click(int Index);
  void opt_HEEG_Click(int Index);
  void opt_CDY_Click(int Index);
  void cmdReset_Click();
  void cmdShow_Click();

  // ---- the download-and-report road ----
  // Starts an asynchronous GET of WebAdd; the main window shows the hourglass and
  // "Busy...Please Wait" until the transfer ends (Inet2_StateChanged).
  void Update(const std::string& WebAdd);
  // Every state change deletes basic.htm; a completed response is written into it chunk by
  // chunk, each chunk followed by CR LF, and the main window is put back to
  // "Ready for Transfer..." with the default pointer (also after a failed transfer).
  void Inet2_StateChanged(int16_t State);
  // Fetches the basic-screen page synchronously into basic.htm. WebAdd is not read: it is
  // overwritten with the page's address, which is then fetched.
  void UpdateHTML(std::string& WebAdd);
  // Writes Screen.htm from the third table of basic.htm and opens it in the browser.
  void ScreenHtml();

  // The page of the screening site that both roads use.
  static std::string BasicScreenPage();

 private:
  void wireEvents();
  void recolour(ui::Array<ui::OptionButton>& group, int Index);
};
