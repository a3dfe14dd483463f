#include "movie_statistics.h"

#include "api_client.h"
#include "json_scalar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QtNumeric>

#include <cstring>
#include <limits>
#include <optional>

namespace MovieStatistics {

namespace {

// Qt's own parser gives up on deeper documents; so do we, so that both read the same answers.
constexpr int maxDepth = 1024;

constexpr QByteArrayView movieKey = "id_movie";

// The key, quotes included, is "id_movie": one 8-byte comparison, as every element has a key.
bool isPlainMovieKey(QByteArrayView quotedKey)
{
    static_assert(movieKey.size() == sizeof(quint64));
    if (quotedKey.size() != movieKey.size() + 2)
        return false;
    quint64 key = 0;
    quint64 wanted = 0;
    std::memcpy(&key, quotedKey.data() + 1, sizeof key);
    std::memcpy(&wanted, movieKey.data(), sizeof wanted);
    return key == wanted;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A JSON string's text, escapes resolved the way the service client resolves them.
QString decodeString(QByteArrayView quoted)
{
    const QByteArrayView inner = quoted.sliced(1, quoted.size() - 2);
    if (!inner.contains('\\'))
        return QString::fromUtf8(inner);
    const QByteArray wrapped = '[' + QString::fromUtf8(quoted).toUtf8() + ']';
    return QJsonDocument::fromJson(wrapped).array().at(0).toString();
}

// The number a text of 1 to 18 decimal digits reads as (no overflow possible); nullopt for any
// other text, which takes the general reading.
std::optional<qint64> plainDigits(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 number = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

class Scanner
{
public:
    explicit Scanner(QByteArrayView json)
        : m_at(json.data())
        , m_end(json.data() + json.size())
    { }

    // nullopt when the text is not a JSON array of objects.
    std::optional<qint64> countIn(qint64 movieId)
    {
        if (!take('['))
            return std::nullopt;
        qint64 count = 0;
        skipSpace();
        if (take(']'))
            return finished() ? std::optional(count) : std::nullopt;
        do {
            skipSpace();
            const auto movie = elementMovie();
            if (!movie)
                return std::nullopt;
            if (*movie == movieId)
                ++count;
            skipSpace();
        } while (take(','));
        if (!take(']'))
            return std::nullopt;
        return finished() ? std::optional(count) : std::nullopt;
    }

private:
    bool take(char c)
    {
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool finished()
    {
        skipSpace();
        return m_at == m_end;
    }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // The `id_movie` of one element of the top array, which must be an object.
    std::optional<qint64> elementMovie()
    {
        if (!take('{'))
            return std::nullopt;
        qint64 movie = 0;
        skipSpace();
        if (take('}'))
            return movie;
        do {
            skipSpace();
            const char *keyStart = m_at;
            bool escaped = false;
            if (!skipString(escaped))
                return std::nullopt;
            const QByteArrayView key(keyStart, m_at - keyStart);
            skipSpace();
            if (!take(':'))
                return std::nullopt;
            skipSpace();
            const bool isMovieKey
                = escaped ? decodeString(key) == QLatin1String(movieKey) : isPlainMovieKey(key);
            if (isMovieKey) {
                // A repeated key counts with its last value, as in the client's documents.
                const auto value = movieValue();
                if (!value)
                    return std::nullopt;
                movie = *value;
            } else if (!skipMemberValue()) {
                return std::nullopt;
            }
            skipSpace();
        } while (take(','));
        if (!take('}'))
            return std::nullopt;
        return movie;
    }

    // The whole number an `id_movie` value reads as (0 when it does not), or nullopt when the
    // value is not valid JSON.
    std::optional<qint64> movieValue()
    {
        if (m_at < m_end && *m_at == '"') {
            const char *start = m_at;
            bool escaped = false;
            if (!skipString(escaped))
                return std::nullopt;
            const QByteArrayView quoted(start, m_at - start);
            // The service writes ids as short strings of digits: read those without a QString.
            if (const auto digits = plainDigits(quoted.sliced(1, quoted.size() - 2)))
                return *digits;
            return JsonRead::parseWholeNumber(decodeString(quoted)).value_or(0);
        }
        if (m_at < m_end && (*m_at == '-' || *m_at == '.' || isDigit(*m_at))) {
            qint64 number = 0;
            if (!skipNumber(&number))
                return std::nullopt;
            return number;
        }
        return skipValue(2) ? std::optional<qint64>(0) : std::nullopt;
    }

    // Moves past a string whose opening quote is at the cursor.
    bool skipString(bool &escaped)
    {
        if (!take('"'))
            return false;
        while (m_at < m_end) {
            skipPlainBytes();
            if (m_at == m_end)
                return false;
            const char c = *m_at++;
            if (c == '"')
                return true;
            if (c == '\\') {
                if (m_at == m_end)
                    return false;
                escaped = true;
                ++m_at;
            }
        }
        return false;
    }

    // Moves over the bytes of a string that are neither a quote nor a backslash, eight at a time
    // where it can: most of an answer is text inside strings.
    void skipPlainBytes()
    {
        constexpr quint64 ones = 0x0101010101010101;
        constexpr quint64 highs = 0x8080808080808080;
        while (m_end - m_at >= 8) {
            quint64 word = 0;
            std::memcpy(&word, m_at, sizeof word);
            const quint64 quotes = word ^ (ones * '"');
            const quint64 backslashes = word ^ (ones * '\\');
            // A zero byte in either means a quote or a backslash among the eight.
            const quint64 found
                = ((quotes - ones) & ~quotes) | ((backslashes - ones) & ~backslashes);
            if (found & highs)
                break;
            m_at += 8;
        }
        while (m_at < m_end && *m_at != '"' && *m_at != '\\')
            ++m_at;
    }

    const char *skipDigits()
    {
        const char *start = m_at;
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
        return start;
    }

    // Moves past a number. When `whole` is given, it receives the number when it is written as
    // an integer that fits in 64 bits, and 0 otherwise (a fraction, an exponent, an overflow):
    // the text form of such a number is not a whole number.
    bool skipNumber(qint64 *whole)
    {
        const bool negative = take('-');
        const char *integer = take('0') ? m_at - 1 : skipDigits();
        const char *integerEnd = m_at;
        const bool fraction = take('.');
        const char *fractionStart = fraction ? skipDigits() : m_at;
        // Qt's parser also takes "1." and ".5"; a number needs a digit somewhere.
        if (integerEnd == integer && m_at == fractionStart)
            return false;
        const bool exponent = m_at < m_end && (*m_at == 'e' || *m_at == 'E');
        if (exponent) {
            ++m_at;
            if (!take('+'))
                take('-');
            const char *exponentDigits = skipDigits();
            if (m_at == exponentDigits)
                return false;
        }
        if (whole)
            *whole = fraction || exponent ? 0 : wholeValue(integer, integerEnd, negative);
        return true;
    }

    // The digits' value, or 0 when it does not fit in 64 bits.
    static qint64 wholeValue(const char *digits, const char *end, bool negative)
    {
        quint64 magnitude = 0;
        for (; digits < end; ++digits) {
            if (qMulOverflow(magnitude, quint64(10), &magnitude)
                || qAddOverflow(magnitude, quint64(*digits - '0'), &magnitude))
                return 0;
        }
        const quint64 largest = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
        if (magnitude > largest)
            return 0;
        // Negated in unsigned arithmetic, so that the smallest 64-bit number comes out whole.
        return negative ? qint64(0 - magnitude) : qint64(magnitude);
    }

    bool skipLiteral(QByteArrayView word)
    {
        if (m_end - m_at < word.size() || QByteArrayView(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // Moves past the value of an element's member. Numbers and strings, nearly all of them, are
    // taken here without the general dispatch.
    bool skipMemberValue()
    {
        if (m_at < m_end && isDigit(*m_at))
            return skipNumber(nullptr);
        bool escaped = false;
        if (m_at < m_end && *m_at == '"')
            return skipString(escaped);
        return skipValue(2);
    }

    // Moves past any JSON value; `depth` counts the containers around it.
    bool skipValue(int depth)
    {
        if (m_at == m_end)
            return false;
        bool escaped = false;
        switch (*m_at) {
        case '"':
            return skipString(escaped);
        case '{':
            return skipContainer(depth, '}', true);
        case '[':
            return skipContainer(depth, ']', false);
        case 't':
            return skipLiteral("true");
        case 'f':
            return skipLiteral("false");
        case 'n':
            return skipLiteral("null");
        default:
            return skipNumber(nullptr);
        }
    }

    bool skipContainer(int depth, char closing, bool isObject)
    {
        if (depth >= maxDepth)
            return false;
        ++m_at;
        skipSpace();
        if (take(closing))
            return true;
        do {
            skipSpace();
            if (isObject) {
                bool escaped = false;
                if (!skipString(escaped))
                    return false;
                skipSpace();
                if (!take(':'))
                    return false;
                skipSpace();
            }
            if (!skipValue(depth + 1))
                return false;
            skipSpace();
        } while (take(','));
        return take(closing);
    }

    const char *m_at;
    const char *m_end;
};

} // namespace

qint64 count(QByteArrayView answer, qint64 movieId)
{
    const QByteArrayView json = ApiClient::cutJson(answer);
    if (!json.startsWith('['))
        return 0;
    return Scanner(json).countIn(movieId).value_or(0);
}

} // namespace MovieStatistics
