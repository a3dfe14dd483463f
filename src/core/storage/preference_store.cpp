/*
 * Keeps typed preferences in a flat JSON file by plugging readJson and writeJson into QSettings as
 * a custom format. The constructor first creates the file with owner-only rights, then opens it.
 * Reads check the stored type and give an empty optional for a missing key. Writes and removals
 * change the values QSettings holds in memory and end in sync(), which writes the file, turns an
 * error into a Failure and sets the rights again.
 */
#include "preference_store.h"

#include "app_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An empty or blank file counts as an empty map: prepareFile leaves a new file at zero bytes,
// which the JSON parser would reject. Broken JSON or a top-level array returns false, which
// QSettings reports through its status.
bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    // Keys stay flat: one with a slash, such as "a/b", becomes a single member and not a nested
    // object.
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    // Each registerFormat call takes up another custom format slot, so the static runs it once for
    // all stores.
    static const QSettings::Format format
        = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The file is made owner-only before the first write, so the values never sit in a readable file.
void prepareFile(const QString &path)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    // A folder needs the execute right to be entered, hence 0700 here against 0600 for the file.
    QFile::setPermissions(info.absolutePath(), ownerOnly | QFileDevice::ExeOwner);
    // WriteOnly truncates, so the file is opened only when missing; existing preferences would be
    // wiped otherwise.
    if (!info.exists()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(path, ownerOnly);
}

Failure wrongType(const QString &key)
{
    return Failure {QStringLiteral("Type inattendu pour la préférence « %1 »").arg(key)};
}

} // namespace

PreferenceStore::PreferenceStore(const QString &filePath)
{
    prepareFile(filePath);
    m_settings = std::make_unique<QSettings>(filePath, jsonFormat());
}

QString PreferenceStore::defaultFilePath()
{
    return AppFolders::config() + QStringLiteral("/preferences.json");
}

Result<std::optional<bool>> PreferenceStore::readBool(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::optional<bool>();
    // No conversion is tried: a stored 1 or "true" gives a Failure, not true.
    if (value.typeId() != QMetaType::Bool)
        return wrongType(key);
    return std::optional<bool>(value.toBool());
}

Result<std::optional<qint64>> PreferenceStore::readInt(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::optional<qint64>();
    // Whole numbers loaded from JSON arrive as LongLong, which is also what writeInt stores, so a
    // value reads alike before and after a restart.
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        return wrongType(key);
    return std::optional<qint64>(value.toLongLong());
}

Result<std::optional<QString>> PreferenceStore::readText(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::optional<QString>();
    if (value.typeId() != QMetaType::QString)
        return wrongType(key);
    return std::optional<QString>(value.toString());
}

Status PreferenceStore::writeBool(const QString &key, bool value)
{
    return write(key, value);
}

Status PreferenceStore::writeInt(const QString &key, qint64 value)
{
    return write(key, QVariant::fromValue<qlonglong>(value));
}

Status PreferenceStore::writeText(const QString &key, const QString &value)
{
    return write(key, value);
}

Status PreferenceStore::writeInts(const QList<std::pair<QString, qint64>> &values)
{
    for (const auto &[key, value] : values)
        m_settings->setValue(key, QVariant::fromValue<qlonglong>(value));
    return sync();
}

Status PreferenceStore::remove(const QString &key)
{
    return remove(QStringList {key});
}

Status PreferenceStore::remove(const QStringList &keys)
{
    // QSettings also drops the keys below the given one: removing "a" removes "a/b" too. A missing
    // key is no error.
    for (const QString &key : keys)
        m_settings->remove(key);
    return sync();
}

QStringList PreferenceStore::keys() const
{
    return m_settings->allKeys();
}

Status PreferenceStore::write(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    return sync();
}

Status PreferenceStore::sync()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        return Failure {QStringLiteral("Impossible d'enregistrer les préférences dans %1")
                            .arg(m_settings->fileName())};
    // Set again after a successful sync, so the rights also hold if the write replaced the file.
    QFile::setPermissions(m_settings->fileName(), ownerOnly);
    return success();
}
