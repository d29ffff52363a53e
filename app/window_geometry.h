#pragma once
// The main window's size and place on the screen: 960 x 344, centred horizontally, with its
// top edge one sixth of the height that a 450-pixel window would leave free.

#include <QString>

#include "tabulon_global.h"

struct TABULON_EXPORT WindowGeometry {
    int width, height, x, y;
    // The geometry request "WxH+X+Y".
    QString text() const;
};

TABULON_EXPORT WindowGeometry windowGeometry(int screenWidth, int screenHeight);
