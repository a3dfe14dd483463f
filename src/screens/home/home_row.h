#pragma once

#include "display_items.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AsyncProvider;
class Router;

// One row of the home screen: the first display items of its provider's list. It shows only
// when that list has arrived and holds at least one entry; while loading or after a failure it
// shows nothing at all.
class HomeRow : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rows are made by the home screen's controller")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    static constexpr int maxEntries = 15;
    enum Role { MovieRole = Qt::UserRole + 1, IsSeriesRole };

    HomeRow(QString title, QString seeAllPath, AsyncProvider &provider, Router &router);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] const QList<DisplayItem> &items() const { return m_items; }

    // Starts the row's request, the first time the page below the top bar shows.
    void watch();
    // A card: a film opens its details, a series its seasons.
    Q_INVOKABLE void open(int index);
    // "Voir tout"
    Q_INVOKABLE void seeAll();

Q_SIGNALS:
    void shownChanged();

private:
    void takeList();
    void updateShown();

    QString m_title;
    QString m_seeAllPath;
    AsyncProvider &m_provider;
    Router &m_router;
    QList<DisplayItem> m_items;
    bool m_shown = false;
};
