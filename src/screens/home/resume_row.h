#pragma once

#include "resume_rules.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class AsyncProvider;
class PrefsService;
class Router;

// The home screen's "Reprendre" row: the films of the catalogue the viewer left part-way, kept up
// to date as the player keeps positions. It shows only when it holds an entry.
class ResumeRow : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The row is made by the home screen's controller")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    enum Role { MovieRole = Qt::UserRole + 1, ProgressRole, CardNameRole };

    ResumeRow(AsyncProvider &catalogue, PrefsService &prefs, Router &router);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] static QString title() { return QStringLiteral("Reprendre"); }
    [[nodiscard]] bool shown() const { return !m_entries.isEmpty(); }
    [[nodiscard]] const QList<ResumeRules::Entry> &entries() const { return m_entries; }

    // A card opens the film's details.
    Q_INVOKABLE void open(int index);
    // "Retirer de la liste": the film's position is forgotten, and the film leaves the row.
    Q_INVOKABLE void remove(int index);

Q_SIGNALS:
    void shownChanged();

private:
    void update();

    AsyncProvider &m_catalogue;
    PrefsService &m_prefs;
    Router &m_router;
    QList<ResumeRules::Entry> m_entries;
};
