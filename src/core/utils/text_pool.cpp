#include "text_pool.h"

TextPool &TextPool::catalogue()
{
    static TextPool pool;
    return pool;
}

QString TextPool::intern(QString text)
{
    // The empty text holds no memory to share.
    if (text.isEmpty())
        return text;
    const std::lock_guard lock(m_mutex);
    // One lookup: a text already there is kept, and the pool's copy comes back.
    return *m_texts.insert(std::move(text));
}

void TextPool::prune()
{
    const std::lock_guard lock(m_mutex);
    // A text the pool alone holds is shared with nothing.
    m_texts.removeIf([](const QString &text) { return text.isDetached(); });
}
