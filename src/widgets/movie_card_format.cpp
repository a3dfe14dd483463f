/*
 * Works out a film card's badge, price line and poster decoding size from its arguments alone,
 * with no state and no order of calls.
 */
#include "movie_card_format.h"

#include "money_format.h"

#include <cmath>

PlanBadge MovieCardFormat::buildPlanBadge(const QString &forfait)
{
    if (forfait.contains(QLatin1String("PREMIUM")))
        return {true, QStringLiteral("PREMIUM"), QColor(0xFF, 0xD7, 0x00),
                QStringLiteral("workspace_premium")};
    if (forfait.contains(QLatin1String("CLASSIQUE")))
        return {true, QStringLiteral("CLASSIQUE"), QColor(0xB3, 0xB3, 0xB3),
                QStringLiteral("star_outline")};
    return {};
}

QString MovieCardFormat::priceLine(const Movie &movie)
{
    return movie.isRental() ? MoneyFormat::fcfaWithDollars(movie.prix()) : QString();
}

QSize MovieCardFormat::posterDecodeSize(qreal width, qreal height, qreal cellWidth, qreal scale)
{
    const auto pixels
        = [scale](qreal length) { return static_cast<int>(std::ceil(length * scale)); };
    if (std::isfinite(width))
        return {pixels(width), pixels(height)};
    if (!std::isfinite(height))
        return {pixels(120), pixels(180)};
    // This also keeps the division by `cellWidth` below away from zero.
    if (cellWidth <= 0)
        return {};
    constexpr int step = 40;
    // A 150 × 225 cell at scale 1.5 gives 225 pixels, rounded up to 240; the height then follows
    // from 240, not 225: 240 × 225 / 150 = 360.
    const int decodedWidth = (pixels(cellWidth) + step - 1) / step * step;
    return {decodedWidth, static_cast<int>(std::ceil(decodedWidth * height / cellWidth))};
}
