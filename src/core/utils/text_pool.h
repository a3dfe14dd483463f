#pragma once

#include <QSet>
#include <QString>

#include <mutex>

// One copy of each text, shared by every record that holds it. The catalogue's lists repeat the
// same films (the free, rental and subscription lists are parts of the whole one, each read from
// an answer of its own) and many fields repeat from film to film (type, category, plan, author):
// read through the pool, a list of ten thousand films holds each text once. Safe to use from
// several threads at once.
class TextPool
{
public:
    // The pool the catalogue's records are read through.
    [[nodiscard]] static TextPool &catalogue();

    // The pool's copy of `text`, which becomes the pool's copy when it has none.
    [[nodiscard]] QString intern(QString text);
    // Lets go of the texts that no record holds any more.
    void prune();

private:
    std::mutex m_mutex;
    QSet<QString> m_texts;
};
