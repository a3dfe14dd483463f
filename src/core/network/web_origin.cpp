#include "web_origin.h"

namespace {

int portOf(const QUrl &url)
{
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

bool WebOrigin::isWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool WebOrigin::same(const QUrl &a, const QUrl &b)
{
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme() == b.scheme()
        && a.host() == b.host() && portOf(a) == portOf(b);
}

QString WebOrigin::host(const QUrl &address)
{
    // Punycode, not the decoded name: a look-alike name shows as what it is.
    return address.host(QUrl::FullyEncoded);
}
