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
                QStringLiteral("star_border")};
    return {};
}

QString MovieCardFormat::priceLine(const Movie &movie)
{
    return movie.isRental() ? MoneyFormat::fcfaWithDollars(movie.prix()) : QString();
}

QSize MovieCardFormat::posterDecodeSize(qreal width, qreal height)
{
    const auto doubled = [](qreal size, int unbounded) {
        return std::isfinite(size) ? static_cast<int>(std::ceil(size * 2)) : unbounded;
    };
    return {doubled(width, 240), doubled(height, 360)};
}
