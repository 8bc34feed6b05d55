#include "mainwindow/Properties.h"

Properties::Properties() : Form("Properties") {}
