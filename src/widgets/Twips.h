/*
 * Converts twips to pixels and back at a fixed 15 twips per pixel.
 */
#pragma once
#include <QRect>
#include <QtMath>

inline constexpr int TWIPS_PRO_PIXEL = 15;
/* Rounds to the nearest pixel: 22 twips give 1 px, 23 give 2. */
inline int px(double twips) { return qRound(twips / TWIPS_PRO_PIXEL); }
inline double twips(int pixel) { return double(pixel) * TWIPS_PRO_PIXEL; }
inline QRect twipsRect(double left, double top, double breite, double hoehe)
{
    return QRect(px(left), px(top), px(breite), px(hoehe));
}
