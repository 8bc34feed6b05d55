// The data sheet: one table of a cached page, or the stored quotes, in a grid, view by view.
#pragma once

#include "platform/ui/Ui.h"

class Sheets : public ui::Form {
 public:
  Sheets();
};
