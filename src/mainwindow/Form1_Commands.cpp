// The window's commands: the popup menus, the picture buttons, the tray icon, the
// screen-saver timer, help and the web and mail links.
#include "mainwindow/Form1.h"

void Form1::wireCommands() {}
