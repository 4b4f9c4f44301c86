/*
 * Keeps a window restored from the settings reachable. AvailableScreenAreas collects the current
 * screens' available rectangles, the primary first. FitOnScreen either leaves the wanted rectangle
 * as it is or clamps it into the single area it overlaps most.
 */
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QRect FitOnScreen(const QRect& wanted, const QList<QRect>& areas)
{
    if (areas.isEmpty())
        return wanted;
    // Kept unchanged when its top-left corner lies in an area and its size fits that area, even if
    // its far edges reach into another screen.
    for (const QRect& area : areas)
        if (area.contains(wanted.topLeft()) && wanted.width() <= area.width() && wanted.height() <= area.height())
            return wanted;
    QRect chosen = areas.front();
    qint64 overlap = 0;
    // Only a strictly larger overlap replaces the choice, so ties and the case of no overlap at
    // all keep the front area.
    for (const QRect& area : areas) {
        const QRect common = area.intersected(wanted);
        const qint64 size = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (size > overlap) {
            overlap = size;
            chosen = area;
        }
    }
    const int width = std::clamp(wanted.width(), 1, chosen.width());
    const int height = std::clamp(wanted.height(), 1, chosen.height());
    // Width never exceeds the chosen area's, so the upper bound is not below the lower; for area
    // 0,0 1920x1080 and wanted 2500,100 800x600, left becomes 1920-800 = 1120.
    const int left = std::clamp(wanted.left(), chosen.left(), chosen.left() + chosen.width() - width);
    const int top = std::clamp(wanted.top(), chosen.top(), chosen.top() + chosen.height() - height);
    return QRect(left, top, width, height);
}

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            areas.append(screen->availableGeometry());
    return areas;
}
