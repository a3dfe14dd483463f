#include "movie.h"

#include "json_read.h"

Movie::Movie(qint64 id, QString title, QString type, QString saison, QString episode,
             QString auteur, QString synopsis, QString categorie, double prix, QString forfait,
             QString filename, QString annonce, QString image)
    : m_id(id)
    , m_title(std::move(title))
    , m_type(std::move(type))
    , m_saison(std::move(saison))
    , m_episode(std::move(episode))
    , m_auteur(std::move(auteur))
    , m_synopsis(std::move(synopsis))
    , m_categorie(std::move(categorie))
    , m_prix(prix)
    , m_forfait(std::move(forfait))
    , m_filename(std::move(filename))
    , m_annonce(std::move(annonce))
    , m_image(std::move(image))
    , m_valid(true)
{ }

std::optional<Movie> Movie::fromJson(const QJsonObject &json)
{
    const auto title = JsonRead::text(json.value(QLatin1String("title")));
    const auto type = JsonRead::text(json.value(QLatin1String("type")));
    const auto auteur = JsonRead::text(json.value(QLatin1String("auteur")));
    const auto synopsis = JsonRead::text(json.value(QLatin1String("synopsis")));
    const auto categorie = JsonRead::text(json.value(QLatin1String("categorie")));
    const auto forfait = JsonRead::text(json.value(QLatin1String("forfait")));
    const auto filename = JsonRead::text(json.value(QLatin1String("filename")));
    const auto annonce = JsonRead::text(json.value(QLatin1String("annonce")));
    const auto image = JsonRead::text(json.value(QLatin1String("image")));
    if (!title || !type || !auteur || !synopsis || !categorie || !forfait || !filename || !annonce
        || !image)
        return std::nullopt;
    return Movie(JsonRead::wholeNumber(json.value(QLatin1String("id"))), *title, *type,
                 JsonRead::textForm(json.value(QLatin1String("saison"))),
                 JsonRead::textForm(json.value(QLatin1String("episode"))), *auteur, *synopsis,
                 *categorie, JsonRead::realNumber(json.value(QLatin1String("prix"))), *forfait,
                 *filename, *annonce, *image);
}

bool Movie::isSerie() const
{
    const QString lower = m_type.toLower();
    return lower == QStringLiteral("série") || lower == QStringLiteral("serie");
}

bool Movie::isRental() const
{
    return m_forfait.toLower().contains(QStringLiteral("location"));
}

bool Movie::isPremium() const
{
    return m_forfait.contains(QStringLiteral("PREMIUM"));
}

bool Movie::isClassic() const
{
    return m_forfait.contains(QStringLiteral("CLASSIQUE"));
}

bool Movie::isFree() const
{
    return m_forfait.toLower().contains(QStringLiteral("gratuit"));
}

bool Movie::isFilm() const
{
    return m_type.toLower() == QStringLiteral("film");
}

qint64 Movie::seasonNumber() const
{
    return JsonRead::parseWholeNumber(m_saison).value_or(0);
}

qint64 Movie::episodeNumber() const
{
    return JsonRead::parseWholeNumber(m_episode).value_or(0);
}

Movie Movie::withFilename(const QString &filename) const
{
    Movie copy = *this;
    copy.m_filename = filename;
    return copy;
}
