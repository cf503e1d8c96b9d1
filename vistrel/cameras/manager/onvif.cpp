/*
 * Talks SOAP over HTTP to an ONVIF camera to read its clock, pick a media profile, get that
 * profile's stream address and read device details. Each request builds an envelope, passes it to
 * post(), which waits in a local event loop, and then picks values out of the XML answer. State
 * carries over between calls: getSystemDateAndTime() sets the clock offset that dates later
 * password digests, and getProfiles() sets the token that getStreamUri() sends. The calls
 * therefore belong in that order; getDeviceInformation() needs the clock but no token.
 */
#include "onvif.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QEventLoop>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtDebug>

#include <cstring>

namespace {
const QString soapEnvelopeNs = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString schemaInstanceNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString schemaNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString secextNs =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
const QString utilityNs =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");
const QString passwordDigestType =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest");
const QString base64Encoding =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary");
const QString deviceNs = QStringLiteral("http://www.onvif.org/ver10/device/wsdl");
const QString mediaNs = QStringLiteral("http://www.onvif.org/ver10/media/wsdl");
const QString onvifSchemaNs = QStringLiteral("http://www.onvif.org/ver10/schema");

QString envelope(const QString& header, const QString& operation)
{
    // One arg() call fills all places in a single pass. Chained calls would search inserted text
    // again, and a "%5" in a user name would be replaced by the operation.
    return QStringLiteral("<s:Envelope xmlns:s=\"%1\">%2<s:Body xmlns:xsi=\"%3\" xmlns:xsd=\"%4\">%5</s:Body></s:Envelope>")
        .arg(soapEnvelopeNs, header, schemaInstanceNs, schemaNs, operation);
}

QString emptyOperation(const char* name, const QString& ns)
{
    return QStringLiteral("<%1 xmlns=\"%2\"/>").arg(QLatin1String(name), ns);
}

QByteArray systemNonce()
{
    // Rounded up, because fillRange() fills whole 32-bit words. A size of 18 would give (18 + 3) /
    // 4 = 5 words, or 20 random bytes, of which 18 are copied.
    quint32 words[(onvif::nonceSize + 3) / 4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray bytes(onvif::nonceSize, '\0');
    std::memcpy(bytes.data(), words, onvif::nonceSize);
    return bytes;
}

// Start elements of the document in order, until `visit` returns false, the
// end of the document or a syntax error.
template <typename Visit>
void scanElements(QXmlStreamReader& xml, Visit visit)
{
    // A visitor may move the reader on itself, as readElementText() does; the loop then continues
    // from that element's end tag. A syntax error also makes atEnd() true, so broken XML ends the
    // scan.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && !visit())
            return;
    }
}

// The element's text; empty when the document breaks off inside it.
QString elementText(QXmlStreamReader& xml)
{
    // A child element inside the text counts as an error too, so the caller gets the whole text or
    // nothing.
    const QString text = xml.readElementText();
    return xml.hasError() ? QString() : text;
}
} // namespace

onvif::onvif(QObject* parent)
    : QObject(parent)
    , nonceSource(systemNonce)
    , hostClock([] { return QDateTime::currentDateTimeUtc(); })
{
}

QByteArray onvif::getNonce()
{
    nonce.clear();
    nonce = nonceSource();
    // Kept as a member because the same bytes are needed twice: raw in the digest and as Base64 in
    // the header.
    return nonce;
}

QString onvif::getCreated()
{
    // The offset is camera time minus host time in milliseconds. For a camera 90 seconds behind it
    // is -90000, so a request made at 12:00:00 is dated 11:58:30, which the camera takes as its
    // present.
    created = hostClock().addMSecs(clockOffset).toUTC();
    return created.toString(Qt::ISODate);
}

QString onvif::passwordDigest(const QByteArray& nonce, const QString& created, const QString& password)
{
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    // The username token profile fixes the order: nonce, creation time, password. The nonce goes
    // in as raw bytes, not as the Base64 text sent in the header.
    sha1.addData(nonce);
    // Cameras hash UTF-8; so does the host's 8-bit encoding on Linux.
    sha1.addData(created.toUtf8());
    sha1.addData(password.toUtf8());
    return QString::fromLatin1(sha1.result().toBase64());
}

QString onvif::getPasswordDigest(const QString& password)
{
    // Draws a new nonce for each digest. It has to run before the next line, which hashes the
    // member it sets.
    getNonce();
    return passwordDigest(nonce, getCreated(), password);
}

QString onvif::getNonceBase64() const
{
    return QString::fromLatin1(nonce.toBase64());
}

QString onvif::authenticatedEnvelope(const QString& username, const QString& password, const QString& body)
{
    // Must come before the header is built, as it sets `nonce` and `created`. Otherwise the header
    // would carry the values of an earlier request, and the camera would compute a different
    // digest.
    const QString digest = getPasswordDigest(password);
    // The password itself is not sent, just its digest. The user name is escaped, or a "<" or "&"
    // in it would break the XML. The creation time must be formatted exactly as in getCreated(),
    // since the camera hashes the text it receives.
    const QString header =
        QStringLiteral("<s:Header><Security s:mustUnderstand=\"1\" xmlns=\"%1\"><UsernameToken>"
                       "<Username>%2</Username><Password Type=\"%3\">%4</Password>"
                       "<Nonce EncodingType=\"%5\">%6</Nonce><Created xmlns=\"%7\">%8</Created>"
                       "</UsernameToken></Security></s:Header>")
            .arg(secextNs, username.toHtmlEscaped(), passwordDigestType, digest, base64Encoding, getNonceBase64(),
                 utilityNs, created.toString(Qt::ISODate));
    return envelope(header, body);
}

namespace {
// The content coding a reply names, lower-case; empty for none.
QByteArray contentEncoding(const QNetworkReply& reply)
{
    const QByteArray coding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    // "identity" means the body is not encoded, so it counts the same as a missing header.
    return coding == "identity" ? QByteArray() : coding;
}
} // namespace

bool onvif::post(const QString& serviceAddress, const QString& envelopeText, const char* charset,
                 const QString& action, const char* label, QByteArray& body, QDateTime* lastByteAt)
{
    QEventLoop loop;
    QTimer timer;
    QNetworkAccessManager manager;
    // Whichever comes first, the end of the reply or the timeout, ends the wait.
    connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

    QNetworkRequest request{QUrl(serviceAddress)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/soap+xml; charset=%1; action=\"%2\"")
                          .arg(QLatin1String(charset), action));
    // Left to itself Qt asks for gzip and inflates the answer in its network
    // thread, with no bound: a device answering the first request, which
    // needs no password, could fill the memory with a small bomb.
    request.setRawHeader("Accept-Encoding", "identity");
    timer.setSingleShot(true);
    // Limits the whole exchange. Arriving data does not restart it, so a camera that sends a byte
    // now and then cannot hold the caller for longer.
    timer.start(replyTimeoutMs);
    QNetworkReply* reply = manager.post(request, envelopeText.toUtf8());
    // Past the limit the reply stops reading from the socket, and is dropped.
    reply->setReadBufferSize(maxReplyBytes + 1);
    enum class Refused { No, TooLarge, Encoded } refused = Refused::No;
    const auto refuse = [&refused, reply](Refused why) {
        if (refused == Refused::No) {
            // Noted before abort(), which can set off further signals that lead back here; the
            // first reason then stands. abort() also finishes the reply, and that ends the loop.
            refused = why;
            reply->abort();
        }
    };
    // The headers come before any byte of the body: an encoded answer is
    // dropped before it is read.
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&refuse, reply] {
        if (!contentEncoding(*reply).isEmpty())
            refuse(Refused::Encoded);
    });
    connect(reply, &QNetworkReply::readyRead, &loop, [&, reply] {
        if (!contentEncoding(*reply).isEmpty()) {
            refuse(Refused::Encoded);
            return;
        }
        // Overwritten with each arriving piece, so at the end it holds the time of the last one.
        if (lastByteAt)
            *lastByteAt = hostClock();
    });
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&refuse](qint64 received, qint64 total) {
        // A declared length over the limit is refused at once. Without one `total` is -1 and
        // `received` decides; the read buffer has room for one byte beyond the limit, so the
        // excess can show.
        if (received > maxReplyBytes || total > maxReplyBytes)
            refuse(Refused::TooLarge);
    });
    // A reply that had already finished would have sent its quit() before the loop ran, and exec()
    // would then wait for the timeout.
    if (!reply->isFinished())
        loop.exec();
    timer.stop();

    bool ok = false;
    // Looked at before reply->error(), because abort() leaves an error of its own that would hide
    // the real reason.
    switch (refused) {
    case Refused::TooLarge:
        qDebug() << label << "answer larger than" << maxReplyBytes << "bytes";
        break;
    case Refused::Encoded:
        qDebug() << label << "answer refused: encoded as" << contentEncoding(*reply);
        break;
    case Refused::No:
        if (reply->error() != QNetworkReply::NoError) {
            qDebug() << label << reply->errorString() << "error: "
                     << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
            break;
        }
        // A timeout also leads here, as an unfinished reply has no error yet. What has arrived so
        // far is handed over, and that may be nothing, so the callers test for an empty body.
        body = reply->read(maxReplyBytes);
        ok = true;
        break;
    }
    // Whatever is still on its way is not read: the reply goes with the
    // manager, which waits for its network thread.
    if (!reply->isFinished())
        reply->abort();
    return ok;
}

bool onvif::getSystemDateAndTime(const QString& serviceAddress)
{
    QByteArray body;
    // The camera's time is that of its answer: an answer that stalls after
    // its last byte must not move the clock by the stall.
    QDateTime answeredAt;
    // Sent without a security header: the digest needs the camera's time, which this request is
    // there to fetch.
    if (!post(serviceAddress, envelope(QString(), emptyOperation("GetSystemDateAndTime", deviceNs)), "UTF-8",
              deviceNs + QStringLiteral("/GetSystemDateAndTime"), "errorReplyGetSystemDateTime:", body,
              &answeredAt)
        || body.isEmpty())
        return false;

    QDomDocument document;
    // Namespace processing is off, so elements are looked up by their names as written, prefix
    // "tt:" included.
    document.setContent(body, false);
    // The camera's UTC date and time come before its local ones.
    const auto number = [&document](const char* name) {
        const QDomNodeList found = document.elementsByTagName(QLatin1String(name));
        // The first match is the UTC value. A missing element gives 0, and with a month or day of
        // 0 the date is invalid, which is handled below.
        return found.isEmpty() ? 0 : found.at(0).toElement().text().trimmed().toInt();
    };
    const QDate date(number("tt:Year"), number("tt:Month"), number("tt:Day"));
    QTime time(number("tt:Hour"), number("tt:Minute"), number("tt:Second"));
    if (!time.isValid())
        time = QTime(0, 0);
    if (!answeredAt.isValid())
        answeredAt = hostClock();
    // If the host read 12:00:00 when the answer came and the camera says 11:58:30, the offset is
    // -90000. Without a valid date it is 0, so later requests use the host's own time, and the
    // call still succeeds.
    clockOffset = date.isValid() ? answeredAt.msecsTo(QDateTime(date, time, Qt::UTC)) : 0;
    return true;
}

bool onvif::getProfiles(const QString& serviceAddress, const QString& username, const QString& password)
{
    QByteArray body;
    if (!post(serviceAddress, authenticatedEnvelope(username, password, emptyOperation("GetProfiles", mediaNs)),
              "UTF-8", mediaNs + QStringLiteral("/GetProfiles"), "errorReplyGetProfiles:", body)
        || body.isEmpty())
        return false;

    QXmlStreamReader xml(body);
    bool found = false;
    scanElements(xml, [&] {
        // name() leaves out the prefix, so the match does not depend on which one the camera uses.
        if (xml.name() != QLatin1String("Profiles"))
            return true;
        // The first profile is taken and the scan stops. If there is none, the token keeps its
        // former value and the result is false.
        profileToken = xml.attributes().value(QLatin1String("token")).toString();
        found = true;
        return false;
    });
    return found;
}

QString onvif::getStreamUri(const QString& serviceAddress, const QString& username, const QString& password)
{
    // Uses the token from getProfiles(), which has to succeed for the same camera first. The XML
    // reader has unescaped the token, so it is escaped again here.
    const QString operation =
        QStringLiteral("<GetStreamUri xmlns=\"%1\"><StreamSetup><Stream xmlns=\"%2\">RTP-Unicast</Stream>"
                       "<Transport xmlns=\"%2\"><Protocol>RTSP</Protocol></Transport></StreamSetup>"
                       "<ProfileToken>%3</ProfileToken></GetStreamUri>")
            .arg(mediaNs, onvifSchemaNs, profileToken.toHtmlEscaped());
    QByteArray body;
    if (!post(serviceAddress, authenticatedEnvelope(username, password, operation), "utf-8",
              mediaNs + QStringLiteral("/GetStreamUri"), "errorReplyGetStreamUri:", body)
        || body.isEmpty())
        return QString();

    QXmlStreamReader xml(body);
    QString uri;
    scanElements(xml, [&] {
        if (xml.name() != QLatin1String("Uri"))
            return true;
        // The first Uri counts. One that is cut off gives an empty string, the same result as a
        // failed request.
        uri = elementText(xml);
        return false;
    });
    return uri;
}

bool onvif::getDeviceInformation(const QString& serviceAddress, const QString& username, const QString& password,
                                 QString& manufacturer, QString& model, QString& firmwareVersion,
                                 QString& serialNumber, QString& hardwareId)
{
    // Cleared before the request, so that after a failure the caller does not hold details of
    // another camera.
    manufacturer.clear();
    model.clear();
    firmwareVersion.clear();
    serialNumber.clear();
    hardwareId.clear();
    QByteArray body;
    if (!post(serviceAddress,
              authenticatedEnvelope(username, password, emptyOperation("GetDeviceInformation", deviceNs)), "utf-8",
              deviceNs + QStringLiteral("/GetDeviceInformation"), "errorReplyGetDeviceInformation:", body)
        || body.isEmpty())
        return false;

    const std::pair<const char*, QString*> outputs[] = {{"Manufacturer", &manufacturer},
                                                        {"Model", &model},
                                                        {"FirmwareVersion", &firmwareVersion},
                                                        {"SerialNumber", &serialNumber},
                                                        {"HardwareId", &hardwareId}};
    QXmlStreamReader xml(body);
    scanElements(xml, [&] {
        for (const auto& [name, output] : outputs) {
            if (xml.name() == QLatin1String(name)) {
                // A text that breaks off is dropped, while fields read before it stay.
                const QString text = xml.readElementText();
                if (!xml.hasError())
                    *output = text;
                break;
            }
        }
        // Goes on to the end, as the fields may come in any order; if a name appears twice, the
        // later text stays.
        return true;
    });
    // True means that an answer came, not that each field was in it: missing ones stay empty.
    return true;
}
