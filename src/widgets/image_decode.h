#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How finely pictures are decoded for the window that shows them.
class ImageDecode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Decoded pixels per displayed pixel: the window's device pixel ratio, at least 1, rounded up
    // to the next half (1 on a desktop screen, 1.5 at 1.25, 2 on a 2× screen), so that a window
    // moved between screens of close ratios keeps its pictures.
    Q_INVOKABLE [[nodiscard]] static qreal scale(qreal devicePixelRatio);
};
