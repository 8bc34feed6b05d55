#include "datasheet/Sheets.h"

Sheets::Sheets() : Form("Sheets") { SetCaption("Data Sheet"); }
