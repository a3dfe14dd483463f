/*
 * Reads JSON step by step straight from the caller's bytes, without building a tree. A caller
 * enters an array or object, loops on nextElement or nextMember, and consumes each value with
 * readScalar, skip or another enter call. These calls share one position and one failure flag: the
 * first error moves the position to the end, so loops stop by themselves and finish() tells at the
 * end whether the text was sound.
 */
#include "json_reader.h"

#include <charconv>
#include <limits>

namespace {

// Deeper nesting than this is refused rather than allowed to exhaust the stack.
constexpr int maxDepth = 512;

// Just the four blanks JSON allows; std::isspace would also accept vertical tabs and form feeds.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a code point up to 0x10FFFF that is not a surrogate; readRawString replaces lone
// surrogates first. For 0xE9, the two-byte branch gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

// Only pointers are kept, so the bytes must outlive the reader and any key view taken from it.
JsonReader::JsonReader(QByteArrayView text)
    : m_pos(text.data())
    , m_end(text.data() + text.size())
{ }

void JsonReader::fail()
{
    m_failed = true;
    // At the end, the later loops and bounds checks stop without testing the flag; m_failed is
    // what tells this from a normal end.
    m_pos = m_end;
}

void JsonReader::skipBlanks()
{
    while (m_pos < m_end && isBlank(*m_pos))
        ++m_pos;
}

bool JsonReader::expect(char c)
{
    skipBlanks();
    if (m_pos == m_end || *m_pos != c) {
        fail();
        return false;
    }
    ++m_pos;
    return true;
}

// Judges by the first character and consumes nothing but blanks. The end of the text gives nullopt
// without a failure, whereas a character that starts no value fails. Spelling is checked later:
// "txt" is a Bool here and fails in readLiteral.
std::optional<JsonReader::Kind> JsonReader::peek()
{
    if (m_failed)
        return std::nullopt;
    skipBlanks();
    if (m_pos == m_end)
        return std::nullopt;
    switch (*m_pos) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
    case 'f':
        return Kind::Bool;
    case 'n':
        return Kind::Null;
    default:
        break;
    }
    if (*m_pos != '-' && !isDigit(*m_pos)) {
        fail();
        return std::nullopt;
    }
    // Looks ahead for a point or an exponent: "12.5" and "1e3" are Real, "-3," stops at the comma
    // and is Integer. The grammar is left to readNumber, which may still turn a huge Integer into
    // a Real.
    for (const char *p = m_pos; p < m_end; ++p) {
        if (*p == '.' || *p == 'e' || *p == 'E')
            return Kind::Real;
        if (!isDigit(*p) && *p != '-' && *p != '+')
            break;
    }
    return Kind::Integer;
}

bool JsonReader::enterArray()
{
    if (!expect('['))
        return false;
    m_justOpened = true;
    return true;
}

bool JsonReader::enterObject()
{
    if (!expect('{'))
        return false;
    m_justOpened = true;
    return true;
}

// Moves to the next item or past the closing bracket. For "[1,2]" the first call returns true
// through m_justOpened, the second steps over the comma, and the third consumes the bracket and
// returns false. False also means failure, so the end of a loop does not prove the container was
// complete.
bool JsonReader::nextInContainer(char closing)
{
    if (m_failed)
        return false;
    skipBlanks();
    if (m_pos == m_end) {
        fail();
        return false;
    }
    if (*m_pos == closing) {
        // Still set when the container was empty. Left set, it would let the outer container take
        // its next item without a comma, as in "[[] 1]".
        m_justOpened = false;
        ++m_pos;
        return false;
    }
    if (m_justOpened) {
        m_justOpened = false;
        return true;
    }
    if (*m_pos != ',') {
        fail();
        return false;
    }
    ++m_pos;
    skipBlanks();
    // A comma before the closing bracket ("[1,]") is not JSON.
    if (m_pos < m_end && *m_pos == closing) {
        fail();
        return false;
    }
    return true;
}

bool JsonReader::nextElement()
{
    return nextInContainer(']');
}

// Leaves the position after the colon. The caller must consume the value before calling again, or
// the next call finds no comma and fails. A key with escapes is a view into m_keyBuffer, so it
// must be used or copied before another member is read, nested objects included.
bool JsonReader::nextMember(QByteArrayView &key)
{
    if (!nextInContainer('}'))
        return false;
    skipBlanks();
    if (m_pos == m_end || *m_pos != '"') {
        fail();
        return false;
    }
    return readRawString(key, m_keyBuffer) && expect(':');
}

// Expects the position on the opening quote. A string without escapes is returned as a view into
// the input, with no copy; the first backslash switches to decoding into the buffer, and the view
// then lasts until that buffer is reused.
bool JsonReader::readRawString(QByteArrayView &out, QByteArray &buffer)
{
    ++m_pos; // the opening quote
    const char *start = m_pos;
    while (m_pos < m_end) {
        const auto c = static_cast<unsigned char>(*m_pos);
        if (c == '"') {
            out = QByteArrayView(start, m_pos - start);
            ++m_pos;
            return true;
        }
        if (c == '\\')
            break;
        // Raw control characters are not allowed in a JSON string; a line break must be written as
        // \n.
        if (c < 0x20) {
            fail();
            return false;
        }
        ++m_pos;
    }

    // Escapes: decode into the buffer from here on.
    buffer.clear();
    // The plain part read so far goes in first: for ab\n this is "ab", and the loop goes on at the
    // backslash.
    buffer.append(start, m_pos - start);
    while (m_pos < m_end) {
        const auto c = static_cast<unsigned char>(*m_pos++);
        if (c == '"') {
            out = QByteArrayView(buffer);
            return true;
        }
        if (c < 0x20)
            break;
        if (c != '\\') {
            buffer += static_cast<char>(c);
            continue;
        }
        if (m_pos == m_end)
            break;
        switch (*m_pos++) {
        case '"':
            buffer += '"';
            continue;
        case '\\':
            buffer += '\\';
            continue;
        case '/':
            buffer += '/';
            continue;
        case 'b':
            buffer += '\b';
            continue;
        case 'f':
            buffer += '\f';
            continue;
        case 'n':
            buffer += '\n';
            continue;
        case 'r':
            buffer += '\r';
            continue;
        case 't':
            buffer += '\t';
            continue;
        case 'u':
            break;
        default:
            fail();
            return false;
        }
        // Reads four hex digits and moves past them: 00e9 gives 0xE9. The length is checked first,
        // so a cut escape does not read past the end.
        const auto readHex4 = [this](char32_t &code) {
            if (m_end - m_pos < 4)
                return false;
            code = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = hexValue(*m_pos++);
                if (digit < 0)
                    return false;
                code = (code << 4) | static_cast<char32_t>(digit);
            }
            return true;
        };
        char32_t code = 0;
        if (!readHex4(code))
            break;
        if (code >= 0xD800 && code < 0xDC00 && m_end - m_pos >= 6 && m_pos[0] == '\\'
            && m_pos[1] == 'u') {
            const char *low = m_pos;
            m_pos += 2;
            char32_t second = 0;
            if (!readHex4(second))
                break;
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (second >= 0xDC00 && second < 0xE000)
                code = 0x10000 + ((code - 0xD800) << 10) + (second - 0xDC00);
            else
                m_pos = low; // not a pair: the second escape is read on its own
        }
        // A lone surrogate has no UTF-8 form.
        appendUtf8(buffer, code >= 0xD800 && code < 0xE000 ? char32_t(0xFFFD) : code);
    }
    // Reached when a break leaves the loop or the text ends before the closing quote.
    fail();
    return false;
}

// Scans the number by the JSON grammar before converting it, since from_chars alone would accept
// forms that JSON forbids, such as "1." or "01".
bool JsonReader::readNumber(JsonScalar &out)
{
    const char *p = m_pos;
    const auto digits = [&p, this] {
        const char *first = p;
        while (p < m_end && isDigit(*p))
            ++p;
        return p > first;
    };
    if (p < m_end && *p == '-')
        ++p;
    // A leading zero stands alone: "012" reads as 0, and the "12" left behind makes the next
    // container step or finish() refuse the text.
    if (p < m_end && *p == '0') {
        ++p;
    } else if (!digits()) {
        fail();
        return false;
    }
    bool real = false;
    bool negativeExponent = false;
    if (p < m_end && *p == '.') {
        real = true;
        ++p;
        if (!digits()) {
            fail();
            return false;
        }
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        real = true;
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            negativeExponent = *p++ == '-';
        if (!digits()) {
            fail();
            return false;
        }
    }
    const char *start = m_pos;
    m_pos = p;

    if (!real) {
        // Fails when the value does not fit: 9223372036854775808 goes on below and becomes a Real.
        const auto parsed = std::from_chars(start, p, out.integer);
        if (parsed.ec == std::errc()) {
            out.kind = Kind::Integer;
            return true;
        }
        // Too large for 64 bits: kept as a real, as every JSON reader does.
    }
    out.kind = Kind::Real;
    const auto parsed = std::from_chars(start, p, out.real);
    if (parsed.ec == std::errc::result_out_of_range) {
        // from_chars leaves its output untouched when out of range, so the value is set here:
        // 1e400 gives infinity, 1e-400 gives 0 and -1e400 gives minus infinity.
        const double magnitude = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
        out.real = *start == '-' ? -magnitude : magnitude;
    }
    return true;
}

bool JsonReader::readLiteral(QByteArrayView word)
{
    // The length is compared first, so a cut word such as "tru" at the end fails without reading
    // beyond it.
    if (m_end - m_pos < word.size() || QByteArrayView(m_pos, word.size()) != word) {
        fail();
        return false;
    }
    m_pos += word.size();
    return true;
}

// Consumes one value of any kind. Null and failed reads both return the scalar as it was
// constructed, so only the failure state, seen through finish(), separates them.
JsonScalar JsonReader::readScalar()
{
    JsonScalar out;
    const auto kind = peek();
    if (!kind)
        return out;
    switch (*kind) {
    case Kind::String: {
        QByteArrayView raw;
        if (readRawString(raw, m_stringBuffer)) {
            out.kind = Kind::String;
            out.text = QString::fromUtf8(raw);
        }
        break;
    }
    case Kind::Integer:
    case Kind::Real:
        readNumber(out);
        break;
    case Kind::Bool: {
        const bool value = *m_pos == 't';
        if (readLiteral(value ? QByteArrayView("true") : QByteArrayView("false"))) {
            out.kind = Kind::Bool;
            out.text = value ? QStringLiteral("true") : QStringLiteral("false");
        }
        break;
    }
    case Kind::Null:
        readLiteral("null");
        break;
    case Kind::Array:
    case Kind::Object: {
        // An array or object comes back as its own JSON text: peek() has already skipped the
        // blanks, so start is on the bracket, and skipValue checks the content while moving to its
        // end.
        const char *start = m_pos;
        skipValue(0);
        // After a failure the position is the end of the input, so the slice would not be the
        // value.
        if (!m_failed) {
            out.kind = *kind;
            out.text = QString::fromUtf8(start, m_pos - start);
        }
        break;
    }
    }
    return out;
}

void JsonReader::skip()
{
    skipValue(0);
}

// Recurses once per nesting level and checks the syntax of what it passes over. With the outermost
// value at depth 0, depth 512 is still accepted and 513 fails, scalars included.
void JsonReader::skipValue(int depth)
{
    const auto kind = peek();
    if (!kind)
        return;
    if (depth > maxDepth) {
        fail();
        return;
    }
    switch (*kind) {
    case Kind::Object: {
        enterObject();
        QByteArrayView key;
        // Nested members may overwrite the key's buffer, which does no harm here as the key is not
        // used.
        while (nextMember(key))
            skipValue(depth + 1);
        break;
    }
    case Kind::Array:
        enterArray();
        while (nextElement())
            skipValue(depth + 1);
        break;
    case Kind::String: {
        QByteArrayView ignored;
        readRawString(ignored, m_stringBuffer);
        break;
    }
    case Kind::Integer:
    case Kind::Real: {
        JsonScalar ignored;
        readNumber(ignored);
        break;
    }
    case Kind::Bool:
        readLiteral(*m_pos == 't' ? QByteArrayView("true") : QByteArrayView("false"));
        break;
    case Kind::Null:
        readLiteral("null");
        break;
    }
}

bool JsonReader::finish()
{
    // Tested first because a failure also leaves the position at the end.
    if (m_failed)
        return false;
    skipBlanks();
    // Anything but blanks after the value, as in "[1] x", makes the result false.
    return m_pos == m_end;
}
