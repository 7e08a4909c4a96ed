#include "video/GridLayout.h"

#include <cmath>

namespace ksbcc {

namespace {

// Cell index at each place, rows from the top. The last rows of the 4 x 4 and 5 x 5 windows
// do not run in index order; saved sessions rely on these places.
constexpr int places4[4][4] = {
    {0, 1, 2, 3},
    {4, 5, 6, 7},
    {8, 9, 10, 11},
    {13, 14, 15, 12},
};
constexpr int places5[5][5] = {
    {0, 1, 2, 3, 21},
    {4, 5, 6, 7, 22},
    {8, 9, 10, 11, 23},
    {13, 14, 15, 12, 24},
    {18, 19, 20, 16, 17},
};

int placeIndex(int n, int row, int col)
{
    if (n == 4)
        return places4[row][col];
    if (n == 5)
        return places5[row][col];
    return row * n + col;
}

QList<QRectF> squareGrid(int n, QSizeF area)
{
    QList<QRectF> cells(n * n);
    const double w = area.width() / n;
    const double h = area.height() / n;
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col)
            cells[placeIndex(n, row, col)] = QRectF(col * w, row * h, w, h);
    }
    return cells;
}

// The 6 x 6 window runs down the columns: cell k is in column k / 6, row k % 6.
QList<QRectF> columnGrid(int n, QSizeF area)
{
    QList<QRectF> cells;
    const double w = area.width() / n;
    const double h = area.height() / n;
    for (int col = 0; col < n; ++col) {
        for (int row = 0; row < n; ++row)
            cells.append(QRectF(area.width() * col / n, h * row, w, h));
    }
    return cells;
}

// One large cell in the upper left three quarters, 1 to 3 beside it, 5, 6, 7 and 4 below.
QList<QRectF> bigAndSeven(QSizeF area)
{
    const double fw = area.width();
    const double fh = area.height();
    QList<QRectF> cells(8);
    cells[0] = QRectF(0, 0, 0.75 * fw, 0.75 * fh);
    const double side = cells[0].height() / 3;
    cells[1] = QRectF(cells[0].width(), 0, 0.25 * fw, side);
    cells[2] = QRectF(cells[0].width(), cells[1].bottom(), 0.25 * fw, side);
    cells[3] = QRectF(cells[0].width(), cells[2].bottom(), 0.25 * fw, side);
    cells[4] = QRectF(cells[0].width(), cells[3].bottom(), 0.25 * fw, 0.25 * fh);
    cells[5] = QRectF(0, cells[0].bottom(), 0.25 * fw, 0.25 * fh);
    cells[6] = QRectF(cells[5].width(), cells[0].bottom(), 0.25 * fw, 0.25 * fh);
    cells[7] = QRectF(cells[6].right(), cells[0].bottom(), 0.25 * fw, 0.25 * fh);
    return cells;
}

} // namespace

QList<QRectF> gridCellRects(GridKind kind, QSizeF area)
{
    switch (kind) {
    case GridKind::Grid2x2:
        return squareGrid(2, area);
    case GridKind::Grid3x3:
        return squareGrid(3, area);
    case GridKind::Grid4x4:
        return squareGrid(4, area);
    case GridKind::Grid5x5:
        return squareGrid(5, area);
    case GridKind::Grid6x6:
        return columnGrid(int(std::lround(std::sqrt(double(gridMaxVideos(kind))))), area);
    case GridKind::Grid8_1big:
        return bigAndSeven(area);
    }
    return {};
}

QList<QRect> gridCellPixelRects(GridKind kind, QSize area)
{
    QList<QRect> result;
    const QList<QRectF> cells = gridCellRects(kind, QSizeF(area));
    result.reserve(cells.size());
    for (const QRectF &r : cells) {
        const int left = int(std::lround(r.left()));
        const int top = int(std::lround(r.top()));
        const int right = int(std::lround(r.right()));
        const int bottom = int(std::lround(r.bottom()));
        result.append(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    return result;
}

} // namespace ksbcc
