#include "StreamAddress.h"

#include <QUrl>

bool isRtspStreamAddress(const QString& address)
{
    if (!address.startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive))
        return false;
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
    return QString::fromLatin1(QUrl::toPercentEncoding(username)) + QLatin1Char(':')
        + QString::fromLatin1(QUrl::toPercentEncoding(password));
}
