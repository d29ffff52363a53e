#include "window_geometry.h"

namespace {
constexpr int rootWidth = 960;
constexpr int rootHeight = 450;  // the height the placement is computed for
constexpr int shownHeight = 344;
}  // namespace

QString WindowGeometry::text() const {
    return QStringLiteral("%1x%2+%3+%4").arg(width).arg(height).arg(x).arg(y);
}

WindowGeometry windowGeometry(int screenWidth, int screenHeight) {
    double rootX = (screenWidth - rootWidth) / 2.0;
    double rootY = (screenHeight - rootHeight) / 6.0;
    // Truncation toward zero: a negative offset keeps its sign.
    return {rootWidth, shownHeight, static_cast<int>(rootX), static_cast<int>(rootY)};
}
