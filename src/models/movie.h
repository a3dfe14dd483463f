#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class JsonReader;

// One film, or one episode of a series (a series is the set of episodes sharing one title).
class Movie
{
    Q_GADGET
    QML_VALUE_TYPE(movie)
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString saison READ saison CONSTANT)
    Q_PROPERTY(QString episode READ episode CONSTANT)
    Q_PROPERTY(QString auteur READ auteur CONSTANT)
    Q_PROPERTY(QString synopsis READ synopsis CONSTANT)
    Q_PROPERTY(QString categorie READ categorie CONSTANT)
    Q_PROPERTY(double prix READ prix CONSTANT)
    Q_PROPERTY(QString forfait READ forfait CONSTANT)
    Q_PROPERTY(QString filename READ filename CONSTANT)
    Q_PROPERTY(QString annonce READ annonce CONSTANT)
    Q_PROPERTY(QString image READ image CONSTANT)
    Q_PROPERTY(bool isSerie READ isSerie CONSTANT)
    Q_PROPERTY(bool isRental READ isRental CONSTANT)
    Q_PROPERTY(bool isPremium READ isPremium CONSTANT)
    Q_PROPERTY(bool isClassic READ isClassic CONSTANT)
    Q_PROPERTY(bool isFree READ isFree CONSTANT)
    Q_PROPERTY(bool isFilm READ isFilm CONSTANT)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)

public:
    Movie() = default;
    Movie(qint64 id, QString title, QString type, QString saison, QString episode, QString auteur,
          QString synopsis, QString categorie, double prix, QString forfait, QString filename,
          QString annonce, QString image);

    // Reads one JSON object at the reader's cursor (and always moves past it). nullopt when it
    // is not an object or when a text member holds another JSON type: the whole record is then
    // unreadable. A member given twice counts as its last value.
    [[nodiscard]] static std::optional<Movie> fromJson(JsonReader &json);
    // The record as the service writes it, read back by fromJson.
    [[nodiscard]] QByteArray toJson() const;

    [[nodiscard]] qint64 id() const { return m_id; }
    [[nodiscard]] const QString &title() const { return m_title; }
    [[nodiscard]] const QString &type() const { return m_type; }
    [[nodiscard]] const QString &saison() const { return m_saison; }
    [[nodiscard]] const QString &episode() const { return m_episode; }
    [[nodiscard]] const QString &auteur() const { return m_auteur; }
    [[nodiscard]] const QString &synopsis() const { return m_synopsis; }
    [[nodiscard]] const QString &categorie() const { return m_categorie; }
    [[nodiscard]] double prix() const { return m_prix; }
    [[nodiscard]] const QString &forfait() const { return m_forfait; }
    [[nodiscard]] const QString &filename() const { return m_filename; }
    [[nodiscard]] const QString &annonce() const { return m_annonce; }
    [[nodiscard]] const QString &image() const { return m_image; }

    [[nodiscard]] bool isSerie() const;
    [[nodiscard]] bool isRental() const;
    [[nodiscard]] bool isPremium() const;
    [[nodiscard]] bool isClassic() const;
    [[nodiscard]] bool isFree() const;
    // The list screens' own rule: a film is a record whose lower-cased type is exactly "film".
    [[nodiscard]] bool isFilm() const;
    // A default-made record (route data missing) is not a film of the catalogue.
    [[nodiscard]] bool isValid() const { return m_valid; }

    // Season and episode as numbers (0 when the text does not read as a whole number).
    [[nodiscard]] qint64 seasonNumber() const;
    [[nodiscard]] qint64 episodeNumber() const;

    // A copy that plays another stream (an offline copy's local playlist, for instance).
    [[nodiscard]] Movie withFilename(const QString &filename) const;

    friend bool operator==(const Movie &, const Movie &) = default;

private:
    qint64 m_id = 0;
    QString m_title;
    QString m_type;
    QString m_saison;
    QString m_episode;
    QString m_auteur;
    QString m_synopsis;
    QString m_categorie;
    double m_prix = 0.0;
    QString m_forfait;
    QString m_filename;
    QString m_annonce;
    QString m_image;
    bool m_valid = false;
};

// Its members move as plain bytes, so lists of films grow and shrink without copying each one.
Q_DECLARE_TYPEINFO(Movie, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(Movie)
