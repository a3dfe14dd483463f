#pragma once

#include "movie.h"

#include <QColor>
#include <QObject>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The tier badge over a poster card.
class PlanBadge
{
    Q_GADGET
    QML_VALUE_TYPE(planBadge)
    Q_PROPERTY(bool shown MEMBER shown CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)

public:
    bool shown = false;
    QString label;
    QColor color;
    // A name of the Icon widget's set.
    QString icon;

    friend bool operator==(const PlanBadge &, const PlanBadge &) = default;
};

// What the film cards show besides the record's own texts; the cards only lay it out.
class MovieCardFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // PREMIUM before CLASSIQUE, letter case exact; neither word: no badge.
    Q_INVOKABLE [[nodiscard]] static PlanBadge buildPlanBadge(const QString &forfait);
    // "<whole FCFA> FCFA · $<dollars>" for a rental, empty otherwise.
    Q_INVOKABLE [[nodiscard]] static QString priceLine(const Movie &movie);
    // Posters are decoded at their displayed size times `scale` (ImageDecode::scale). A card that
    // takes the width of its cell (infinite width) decodes at the cell's shape (`cellWidth` ×
    // `height`), its width rounded up to whole steps of 40 pixels so that a window being resized
    // decodes its posters again only at each step; nothing until the cell has a width. One of
    // unbounded height decodes at 120 × 180 displayed pixels.
    Q_INVOKABLE [[nodiscard]] static QSize posterDecodeSize(qreal width, qreal height,
                                                            qreal cellWidth, qreal scale);
};
