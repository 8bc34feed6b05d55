// The groups of pictures the generator draws; each returns its files in drawing order.
#pragma once

#include <vector>

#include "Raster.h"

namespace picgen {

std::vector<PictureJob> ButtonPictures();   // B1..B4.kep
std::vector<PictureJob> BarPictures();      // the bar styles and their markers
std::vector<PictureJob> RowPictures();      // up, dn, Low, High.kep
std::vector<PictureJob> SplashPictures();   // splash.kep
std::vector<PictureJob> IconPictures();     // window and tray icons
std::vector<PictureJob> PointerPictures();  // mouse pointers

}  // namespace picgen
