#pragma once

#include "json_scalar.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// A strict JSON reader that walks UTF-8 text in place, without building a tree: records are
// decoded straight from the answer, and numbers keep the form the service wrote them in (17 is
// an integer, 17.0 a real), which QJsonDocument forgets.
//
// Arrays:  if (reader.enterArray()) while (reader.nextElement()) { read one value }
// Objects: if (reader.enterObject()) while (reader.nextMember(key)) { read one value }
// Any malformed text makes the reader fail for good: every later call reads nothing.
class JsonReader
{
public:
    using Kind = JsonScalar::Kind;

    explicit JsonReader(QByteArrayView text);

    // The kind of the next value; nullopt when the text is malformed or has ended.
    [[nodiscard]] std::optional<Kind> peek();

    bool enterArray();
    // True when another element follows; false at the closing bracket (or on failure).
    bool nextElement();
    bool enterObject();
    // True when another member follows, its name in `key` (valid until the next call).
    bool nextMember(QByteArrayView &key);

    // The next value of any kind; a container comes back as its JSON text.
    JsonScalar readScalar();
    void skip();

    // True when the text held exactly one well-formed value and nothing else but blanks.
    [[nodiscard]] bool finish();
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    void fail();
    void skipBlanks();
    bool expect(char c);
    // Reads a string at the cursor into UTF-8 without escapes: a view of the text itself when it
    // holds no escape, else of `buffer`.
    bool readRawString(QByteArrayView &out, QByteArray &buffer);
    bool readNumber(JsonScalar &out);
    bool readLiteral(QByteArrayView word);
    void skipValue(int depth);
    bool nextInContainer(char closing);

    const char *m_pos = nullptr;
    const char *m_end = nullptr;
    bool m_failed = false;
    bool m_justOpened = false;
    QByteArray m_keyBuffer;
    QByteArray m_stringBuffer;
};
