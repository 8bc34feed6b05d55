// The stock properties dialog: a stock's quote and its target prices; every use opens a new one.
#pragma once

#include "platform/ui/Ui.h"

class Properties : public ui::Form {
 public:
  Properties();
};
