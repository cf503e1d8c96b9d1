/*
 * Checks stream addresses and handles the "user:password@" part in them. streamUserInfo() builds
 * that part percent-encoded and splitUserInfo() takes it out and decodes it, so names and
 * passwords with special characters come back unchanged.
 */
#include "StreamAddress.h"

#include <QUrl>

bool isRtspStreamAddress(const QString& address)
{
    if (!address.startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive))
        return false;
    // Checked on the raw text, because the tolerant parser below would put up with a space or
    // correct it.
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty();
}

QString notRtspAddressText()
{
    return QStringLiteral("Only rtsp:// addresses can be used!");
}

QString streamUserInfo(const QString& username, const QString& password)
{
    // A ":" within either part becomes "%3A", so the one added here is the only plain colon.
    return QString::fromLatin1(QUrl::toPercentEncoding(username)) + QLatin1Char(':')
        + QString::fromLatin1(QUrl::toPercentEncoding(password));
}

namespace {
const QString schemeSeparator = QStringLiteral("://");

QString percentDecoded(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}
} // namespace

StreamAddressParts splitUserInfo(const QString& address)
{
    StreamAddressParts parts;
    parts.address = address;
    const int scheme = address.indexOf(schemeSeparator);
    if (scheme < 0)
        return parts;
    const int start = scheme + schemeSeparator.size();
    int end = address.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = address.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    // Cameras leave "@" in a password unencoded: the host follows the last one.
    const int at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        return parts;
    const QString userInfo = address.mid(start, at - start);
    parts.address = address.left(start) + address.mid(at + 1);
    parts.hasUserInfo = true;
    // The first colon divides, so a password may hold more of them. Without one, left(-1) returns
    // the whole text as the username; hasPassword tells "u@" from "u:@".
    const int colon = userInfo.indexOf(QLatin1Char(':'));
    parts.username = percentDecoded(userInfo.left(colon));
    parts.hasPassword = colon >= 0;
    if (parts.hasPassword)
        parts.password = percentDecoded(userInfo.mid(colon + 1));
    return parts;
}

QString withLowerCaseScheme(const QString& address)
{
    const int scheme = address.indexOf(schemeSeparator);
    return scheme < 0 ? address : address.left(scheme).toLower() + address.mid(scheme);
}
