/*
 * Reads films from JSON, writes them back and tells what kind each one is. fromJson goes over one
 * object member by member and assigns straight into a Movie, while toJson goes the other way
 * through the properties known to the meta-object system, so property names and the keys read here
 * must stay the same. The tests of kind are worked out from type and forfait at each call.
 */
#include "movie.h"

#include "json_reader.h"
#include "json_scalar.h"
#include "text_pool.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>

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

std::optional<Movie> Movie::fromJson(JsonReader &json)
{
    struct TextMember
    {
        // Compared with the key as read, so case counts.
        QByteArrayView key;
        QString Movie::*member;
    };
    // Members that must be text (or null).
    static const TextMember textMembers[]
        = {{"title", &Movie::m_title},         {"type", &Movie::m_type},
           {"auteur", &Movie::m_auteur},       {"synopsis", &Movie::m_synopsis},
           {"categorie", &Movie::m_categorie}, {"forfait", &Movie::m_forfait},
           {"filename", &Movie::m_filename},   {"annonce", &Movie::m_annonce},
           {"image", &Movie::m_image}};
    // Members taken in their text form, whatever their JSON type.
    static const TextMember textFormMembers[]
        = {{"saison", &Movie::m_saison}, {"episode", &Movie::m_episode}};

    // Even a value that is refused is skipped, so that a caller reading a list finds the cursor on
    // what follows.
    if (json.peek() != JsonReader::Kind::Object) {
        json.skip();
        return std::nullopt;
    }
    // Films come by the thousand, in lists that repeat one another.
    TextPool &texts = TextPool::catalogue();
    Movie movie;
    movie.m_valid = true;
    // One bit per text member whose last value is of another type.
    quint32 unreadable = 0;
    // Takes exactly one value from the reader on every path, whichever member it is; leaving it
    // unread would put the next call to nextMember out of step.
    const auto readMember = [&](QByteArrayView key) {
        if (key == "id") {
            movie.m_id = JsonRead::wholeNumber(json.readScalar());
            return;
        }
        if (key == "prix") {
            movie.m_prix = JsonRead::realNumber(json.readScalar());
            return;
        }
        // No type is refused here, so these members have no bit in `unreadable`.
        for (const TextMember &field : textFormMembers) {
            if (key == field.key) {
                movie.*field.member = texts.intern(json.readScalar().textForm());
                return;
            }
        }
        // The bit is the row's place in textMembers, which must not outgrow the 32 bits of the
        // mask. With "type" in row 1, {"type": 5, "type": "film"} first sets the mask to 2, then
        // clears it to 0, and the film is accepted; in the reverse order it is refused.
        for (quint32 bit = 0; const TextMember &field : textMembers) {
            if (key == field.key) {
                if (auto value = JsonRead::text(json.readScalar())) {
                    movie.*field.member = texts.intern(*std::move(value));
                    unreadable &= ~(1U << bit);
                } else {
                    unreadable |= 1U << bit;
                }
                return;
            }
            ++bit;
        }
        json.skip();
    };
    json.enterObject();
    QByteArrayView key;
    while (json.nextMember(key))
        readMember(key);
    // Judged only after the last member, since a later duplicate may still mend an unreadable one
    // and the cursor has to pass the whole object.
    if (json.failed() || unreadable != 0)
        return std::nullopt;
    return movie;
}

QByteArray Movie::toJson() const
{
    // The record's fields are its properties of text and number, named by their JSON keys; those of
    // truth tell what kind of film it is.
    QJsonObject record;
    const QMetaObject &meta = staticMetaObject;
    // Validity is a bool as well and so is not written; fromJson sets it again. A new property
    // that is not a bool ends up in the record by itself.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty field = meta.property(i);
        if (field.metaType() != QMetaType::fromType<bool>())
            record.insert(QLatin1String(field.name()),
                          QJsonValue::fromVariant(field.readOnGadget(this)));
    }
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

bool Movie::isSerie() const
{
    // The whole type must match, with or without the accent: "Série" does, "Séries" does not.
    const QString lower = m_type.toLower();
    return lower == QStringLiteral("série") || lower == QStringLiteral("serie");
}

bool Movie::isRental() const
{
    // A part of the text is enough and case is ignored, so one forfait may pass several of these
    // tests at once.
    return m_forfait.toLower().contains(QStringLiteral("location"));
}

bool Movie::isPremium() const
{
    // Case counts here, unlike in isRental: "PREMIUM" is found, "Premium" is not.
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
    // A result of 0 does not tell a season written as 0 from a text that is no number.
    return JsonRead::parseWholeNumber(m_saison).value_or(0);
}

qint64 Movie::episodeNumber() const
{
    return JsonRead::parseWholeNumber(m_episode).value_or(0);
}

Movie Movie::withFilename(const QString &filename) const
{
    // The id and validity are carried over, so the copy is still found as the same film by id,
    // though == tells it apart once the filename differs.
    Movie copy = *this;
    copy.m_filename = filename;
    return copy;
}
