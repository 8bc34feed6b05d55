#include "screener/Scr.h"

Scr::Scr() : Form("Scr") { SetCaption("Pellandor Screen"); }
