#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// One film's likes or views, counted straight from the text of a getLikesData or getViewsData
// answer. Those answers hold every like and view of the whole catalogue (a million elements
// make some 80 MB), so they are not built into a JSON document: a single pass over the bytes
// checks the syntax and reads only each element's `id_movie`.
namespace MovieStatistics {

// How many elements of the answer's JSON array have an `id_movie` that reads as `movieId`:
// the text form of the value parsed as a whole number (so 42 and "42" match, 42.0 does not),
// 0 when missing or unreadable. The JSON is cut out of the answer as the service client does
// (a PHP warning before it is skipped). An answer that is not an array of objects, or not
// valid JSON, counts nothing.
[[nodiscard]] qint64 count(QByteArrayView answer, qint64 movieId);

} // namespace MovieStatistics
