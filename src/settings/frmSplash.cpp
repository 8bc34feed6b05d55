/*
 * Draws the splash window and answers clicks on it. The constructor lays out the controls and
 * attaches the handlers; Form_Load then adds the pictures and the legal texts. Main shows the
 * window, sleeps and unloads it, so the clicks matter when ShowAbout shows the same instance and
 * leaves it open.
 */
#include "settings/frmSplash.h"

#include "mainwindow/ProgramFolder.h"
#include "platform/sys/Shell.h"
#include "settings/ProductInfo.h"
#include "update/Sites.h"

using namespace ui;

std::string MakerHomePage() { return SiteBase(Site::HomePage); }

frmSplash::frmSplash()
    : Form("frmSplash"),
      Image2(make<Image>(this, "Image2")),
      Label1(make<Label>(this, "Label1")),
      Label2(make<Label>(this, "Label2")),
      lblEmail(make<Label>(this, "lblEmail")) {
  // A window without a border has no close button, which is why a click on the picture closes it.
  BorderStyle = 0;
  ShowInTaskbar = false;
  StartUpPosition = 2;
  Width = 4515;
  Height = 4560;
  BackColor = RGB(8, 20, 48);

  Image2.Move(0, 0, 4500, 4545);
  Image2.Stretch = true;
  // The labels lie over the lower part of Image2, so they must be transparent to let the picture
  // show through.
  for (Label* l : {&Label1, &Label2, &lblEmail}) {
    l->Transparent = true;
    l->ForeColor = White;
    l->Alignment = 2;
  }
  Label1.Move(120, 3720, 4275, 240);
  Label2.Move(120, 3960, 4275, 240);
  Label2.ToolTipText = "This is another amiable product from Tirvak";
  lblEmail.Move(120, 4200, 4275, 240);
  lblEmail.ForeColor = RGB(192, 192, 255);
  lblEmail.SetFontUnderline(true);
  lblEmail.Pointer = MousePointer::Custom;
  lblEmail.Caption = std::string("Email: ") + MakerMailAddress;

  OnLoad = [this] { Form_Load(); };
  Image2.Click = [this] { Image2_Click(); };
  Label2.MouseDown = [this](int b, int s, int x, int y) { Label2_MouseDown(b, s, x, y); };
  lblEmail.Click = [this] { lblEmail_Click(); };
}

void frmSplash::Form_Load() {
  std::string folder = ProgramFolder();
  Image2.SetPicture(LoadPicture(PictureFile(folder, "splash.kep")));
  lblEmail.MouseIcon = LoadPicture(PictureFile(folder, "link.cur.png"));
  Label1.Caption = ProductTrademarks;
  Label2.Caption = ProductLegalRights;
}

void frmSplash::Image2_Click() { Unload(); }

// The parameters are unnamed because they do not matter: pressing any mouse button anywhere on the
// label opens the page.
void frmSplash::Label2_MouseDown(int, int, int, int) {
  platform::OpenWebAddress(MakerHomePage());
  DoEvents();
}

void frmSplash::lblEmail_Click() { platform::OpenMail(std::string("mailto:") + MakerMailAddress); }

void ShowAbout() { Instance<frmSplash>().Show(); }
