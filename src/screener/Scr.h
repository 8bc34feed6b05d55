// The stock screener: eight criteria and an industry turned into a query for the screening
// site, opened in the browser.
#pragma once

#include "platform/ui/Ui.h"

class Scr : public ui::Form {
 public:
  Scr();
};
