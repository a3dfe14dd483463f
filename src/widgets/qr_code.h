#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qrcodegen.hpp>

#include <optional>

class QPainter;

// Ticket codes: QR codes (ISO/IEC 18004) of a text's UTF-8 bytes as one byte-mode segment, at
// error-correction level L exactly (never raised), in the smallest version that holds them.
namespace QrCodes {

// nullopt when the text is too long for any version.
[[nodiscard]] std::optional<qrcodegen::QrCode> encode(const QString &text);
// Black modules on white over `square`, the quiet margin inside it: one rectangle per dark
// module, nothing smoothed, so a printer or a PDF gets sharp squares.
void paint(QPainter &painter, const QRectF &square, qreal margin, const qrcodegen::QrCode &code);
// The code of `text` drawn on a square image `side` pixels wide (null when it cannot be encoded).
[[nodiscard]] QImage image(const QString &text, int side, int margin);

} // namespace QrCodes

// The QR code of `text`, filling the item's square with a quiet margin of `margin` inside it.
class QrCodeItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCode)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] qreal margin() const { return m_margin; }
    void setMargin(qreal margin);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();
    void marginChanged();

private:
    QString m_text;
    qreal m_margin = 10;
    std::optional<qrcodegen::QrCode> m_code;
};
