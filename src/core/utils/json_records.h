#pragma once

#include "json_reader.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Decoding lists of records straight from an answer's text with JsonReader.
namespace JsonRecords {

// How the members of a plain record are read: text members (a string, or empty when null or
// missing; any other JSON type makes the record unreadable), whole numbers and real numbers (from
// their text form, JsonRead's rules). Members not named are skipped; a member named twice counts
// by its last value.
template<typename Record> struct Fields
{
    std::vector<std::pair<QByteArrayView, QString Record::*>> texts;
    std::vector<std::pair<QByteArrayView, qint64 Record::*>> wholes = {};
    std::vector<std::pair<QByteArrayView, double Record::*>> reals = {};
};

// The object at the cursor as a record; nullopt (the value skipped) when it is not an object or
// one of its text members holds another type.
template<typename Record>
std::optional<Record> readRecord(JsonReader &json, const Fields<Record> &fields)
{
    if (json.peek() != JsonReader::Kind::Object) {
        json.skip();
        return std::nullopt;
    }
    Record record;
    // One bit per text member whose last value is of another type.
    quint64 unreadable = 0;
    const auto readMember = [&](QByteArrayView key) {
        for (const auto &[name, member] : fields.wholes) {
            if (key == name) {
                record.*member = JsonRead::wholeNumber(json.readScalar());
                return;
            }
        }
        for (const auto &[name, member] : fields.reals) {
            if (key == name) {
                record.*member = JsonRead::realNumber(json.readScalar());
                return;
            }
        }
        for (quint64 bit = 1; const auto &[name, member] : fields.texts) {
            if (key == name) {
                if (auto value = JsonRead::text(json.readScalar())) {
                    record.*member = *std::move(value);
                    unreadable &= ~bit;
                } else {
                    unreadable |= bit;
                }
                return;
            }
            bit <<= 1;
        }
        json.skip();
    };
    json.enterObject();
    QByteArrayView key;
    while (json.nextMember(key))
        readMember(key);
    if (json.failed() || unreadable != 0)
        return std::nullopt;
    return record;
}

// The array at the cursor, each element through `readOne` (the reader in, an optional record
// out); nullopt when one element is unreadable. Every element is still read: text that turns out
// not to be JSON is another kind of answer.
template<typename Record, typename ReadOne>
std::optional<QList<Record>> readArray(JsonReader &json, ReadOne readOne)
{
    QList<Record> records;
    bool readable = json.enterArray();
    while (json.nextElement()) {
        auto record = readOne(json);
        if (record && readable)
            records.append(*std::move(record));
        else
            readable = false;
    }
    if (!readable)
        return std::nullopt;
    // Lists are kept as they are read: no room for more.
    records.squeeze();
    return records;
}

// An answer { "message": [ ... ] }: its records in order. Any other shape (a bare array, a
// `message` that is not an array, text that is not JSON) and one unreadable element give the
// empty list.
template<typename Record, typename ReadOne>
QList<Record> readMessageArray(QByteArrayView text, ReadOne readOne)
{
    JsonReader json(text);
    if (json.peek() != JsonReader::Kind::Object)
        return {};
    std::optional<QList<Record>> records;
    json.enterObject();
    QByteArrayView key;
    while (json.nextMember(key)) {
        if (key != "message") {
            json.skip();
        } else if (json.peek() == JsonReader::Kind::Array) {
            records = readArray<Record>(json, readOne);
        } else {
            records = std::nullopt;
            json.skip();
        }
    }
    if (!json.finish())
        return {};
    return records.value_or(QList<Record>());
}

} // namespace JsonRecords
