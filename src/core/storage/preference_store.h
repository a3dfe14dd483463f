#pragma once

#include "result.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

// The key-value preference store: typed values (boolean, integer, text) in a JSON file that only
// its owner can read. A key read with another type than the one asked for is a failed read.
class PreferenceStore
{
public:
    explicit PreferenceStore(const QString &filePath = defaultFilePath());

    // AppFolders::config() + "/preferences.json".
    [[nodiscard]] static QString defaultFilePath();

    [[nodiscard]] Result<std::optional<bool>> readBool(const QString &key) const;
    [[nodiscard]] Result<std::optional<qint64>> readInt(const QString &key) const;
    [[nodiscard]] Result<std::optional<QString>> readText(const QString &key) const;

    Status writeBool(const QString &key, bool value);
    Status writeInt(const QString &key, qint64 value);
    Status writeText(const QString &key, const QString &value);
    // Several integers in one write of the file.
    Status writeInts(const QList<std::pair<QString, qint64>> &values);
    Status remove(const QString &key);
    Status remove(const QStringList &keys);

    // Every key in the store's order.
    [[nodiscard]] QStringList keys() const;

    [[nodiscard]] QString filePath() const { return m_settings->fileName(); }

private:
    Status write(const QString &key, const QVariant &value);
    Status sync();

    std::unique_ptr<QSettings> m_settings;
};
