/*
 * Text is encoded into a matrix of modules, which a single paint function draws both for
 * standalone images and for the QML item. The item encodes when its text changes and keeps the
 * matrix, so a new margin or a repaint only draws again. When encoding fails, the item shows plain
 * white.
 */
#include "qr_code.h"

#include <QPainter>

#include <vector>

namespace QrCodes {

std::optional<qrcodegen::QrCode> encode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::vector<std::uint8_t> bytes(utf8.cbegin(), utf8.cend());
    try {
        // Versions 1 to 40 are allowed, and -1 lets the library choose the mask.
        return qrcodegen::QrCode::encodeSegments({qrcodegen::QrSegment::makeBytes(bytes)},
                                                 qrcodegen::QrCode::Ecc::LOW, 1, 40, -1, false);
    } catch (const qrcodegen::data_too_long &) {
        return std::nullopt;
    }
}

void paint(QPainter &painter, const QRectF &square, qreal margin, const qrcodegen::QrCode &code)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(square, Qt::white);
    const int size = code.getSize();
    // The shorter side sets the module size: side 200, margin 10 and 21 modules give 180 / 21,
    // about 8.57. Positions stay fractional so that rounding errors do not add up across the code.
    const qreal module = (std::min(square.width(), square.height()) - 2 * margin) / size;
    const QPointF origin = square.topLeft() + QPointF(margin, margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (code.getModule(x, y))
                painter.drawRect(
                    QRectF(origin.x() + x * module, origin.y() + y * module, module, module));
        }
    }
    painter.restore();
}

QImage image(const QString &text, int side, int margin)
{
    const auto code = encode(text);
    if (!code)
        return {};
    // A new QImage has uninitialised pixels; paint() covers them all with white first.
    QImage picture(side, side, QImage::Format_RGB32);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, side, side), margin, *code);
    return picture;
}

} // namespace QrCodes

QrCodeItem::QrCodeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Encoded before the signal, so that a handler never meets the new text with the old code.
    m_code = QrCodes::encode(text);
    Q_EMIT textChanged();
    update();
}

void QrCodeItem::setMargin(qreal margin)
{
    if (qFuzzyCompare(margin, m_margin))
        return;
    m_margin = margin;
    Q_EMIT marginChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    const QRectF square(0, 0, width(), height());
    if (m_code)
        QrCodes::paint(*painter, square, m_margin, *m_code);
    else
        painter->fillRect(square, Qt::white);
}
