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

QSize MovieCardFormat::posterDecodeSize(qreal width, qreal height, qreal cellWidth)
{
    if (std::isfinite(width))
        return {static_cast<int>(std::ceil(width * 2)), static_cast<int>(std::ceil(height * 2))};
    if (!std::isfinite(height))
        return {240, 360};
    // A grid cell: 240 wide, as high as keeps the cell's shape, once the cell has a width.
    if (cellWidth <= 0)
        return {};
    return {240, static_cast<int>(std::ceil(240 * height / cellWidth))};
}
