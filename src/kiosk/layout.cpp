/*
 * Computes the game window's pixel geometry from plain sizes. TileSize takes the gaps off the
 * panel, TileRect places a tile of that size, and the video fit, bar clamp and paging buttons each
 * stand alone.
 */
#include "layout.h"

#include <algorithm>
#include <cmath>

namespace kirvo::kiosk {

QSize TileSize(QSize panel, int columns, int rows, int gap)
{
    // Counts below 1 count as 1, so the division never divides by zero; e.g. width 800, 3 columns,
    // gap 10: (800 - 40) / 3 = 253.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // Integer division truncates toward zero, as the rule says.
    return QSize((panel.width() - (columns + 1) * gap) / columns, (panel.height() - (rows + 1) * gap) / rows);
}

QRect TileRect(QSize tile, int row, int column, int gap)
{
    return QRect(tile.width() * column + (column + 1) * gap, tile.height() * row + (row + 1) * gap, tile.width(),
                 tile.height());
}

QRect FitVideoRect(int pw, int ph, int vw, int vh)
{
    if (vw <= 0 || vh <= 0)
        return QRect(0, 0, pw, ph);
    // The smaller ratio keeps the whole video inside the panel; e.g. 640x480 into 800x500: the
    // scale is 500/480, giving 667x500, and left (800 - 667) / 2 = 66.5 rounds to even, 66.
    const double scale = std::min(double(ph) / vh, double(pw) / vw);
    // nearbyint rounds to nearest with halves to even in the default mode.
    const int w = int(std::nearbyint(vw * scale));
    const int h = int(std::nearbyint(vh * scale));
    const int left = w < pw ? int(std::nearbyint((pw - w) / 2.0)) : 0;
    const int top = h < ph ? int(std::nearbyint((ph - h) / 2.0)) : 0;
    return QRect(left, top, w, h);
}

int ClampControlBarHeight(int height, bool* clamped)
{
    int h = height;
    // A height of 101 is kept while 102 drops to 100; 20 is kept while 19 rises to 23.
    if (height > 101)
        h = 100;
    else if (height < 20)
        h = 23;
    if (clamped)
        *clamped = h != height;
    return h;
}

PagingButtonRects PagingButtons(int barWidth, int barHeight)
{
    // E.g. a 400x40 bar gives 80x30 buttons: back spans x 100 to 179, forward starts at 220.
    const int w = barWidth / 5;
    const int h = barHeight - 10;
    const int middle = barWidth / 2;
    PagingButtonRects r;
    r.back = QRect(middle - 20 - w, 5, w, h);
    r.forward = QRect(middle + 20, 5, w, h);
    return r;
}

} // namespace kirvo::kiosk
