#pragma once
// Geometry of the game window: the tile grid, the video rectangle inside a
// tile, the control bar and its paging buttons.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace kirvo::kiosk {

// W = trunc((panel width - (C + 1) * G) / C), H likewise with the rows.
QSize TileSize(QSize panel, int columns, int rows, int gap);
// The tile of row j and column k (from 0): left = W * k + (k + 1) * G,
// top = H * j + (j + 1) * G.
QRect TileRect(QSize tile, int row, int column, int gap);

// The video of VW x VH scaled into a PW x PH panel keeping its proportions
// (rounded to nearest, halves to even) and centred. A video without a size
// fills the panel.
QRect FitVideoRect(int panelWidth, int panelHeight, int videoWidth, int videoHeight);

// The control bar height after the splitter moved: above 101 becomes 100,
// below 20 becomes 23 (`clamped` tells that either happened).
int ClampControlBarHeight(int height, bool* clamped = nullptr);
inline constexpr int kControlBarDoubleClickHeight = 50;

// The paging buttons on a bar: top 5, height = bar height - 10, width =
// trunc(bar width / 5); "<--" ends 20 pixels left of the middle, "-->"
// starts 20 pixels right of it.
struct PagingButtonRects {
    QRect back;
    QRect forward;
};
PagingButtonRects PagingButtons(int barWidth, int barHeight);

} // namespace kirvo::kiosk
