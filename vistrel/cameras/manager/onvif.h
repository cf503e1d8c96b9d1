// A small SOAP 1.2 client for the four ONVIF operations the camera search
// needs. Each call blocks for at most replyTimeoutMs while a local event loop
// keeps the interface alive; nothing network-related outlives the call.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class onvif : public QObject
{
    Q_OBJECT

public:
    explicit onvif(QObject* parent = nullptr);

    bool getSystemDateAndTime(const QString& serviceAddress);
    bool getProfiles(const QString& serviceAddress, const QString& username, const QString& password);
    QString getStreamUri(const QString& serviceAddress, const QString& username, const QString& password);
    bool getDeviceInformation(const QString& serviceAddress, const QString& username, const QString& password,
                              QString& manufacturer, QString& model, QString& firmwareVersion,
                              QString& serialNumber, QString& hardwareId);

    QByteArray getNonce();
    QString getCreated();
    QString getPasswordDigest(const QString& password);
    QString getNonceBase64() const;

    // Base64 of SHA-1 over nonce, creation time and password.
    static QString passwordDigest(const QByteArray& nonce, const QString& created, const QString& password);

    // Where nonces and the host's UTC time come from; a test puts known ones here.
    std::function<QByteArray()> nonceSource;
    std::function<QDateTime()> hostClock;

    qint64 clockOffset = 0; // camera clock minus host clock, ms
    QByteArray nonce;
    QString profileToken;
    QDateTime created;

    static constexpr int replyTimeoutMs = 5000;
    static constexpr int nonceSize = 22;
    // A camera's answers are a few kilobytes; anything beyond this is refused.
    static constexpr qint64 maxReplyBytes = 1024 * 1024;

private:
    QString authenticatedEnvelope(const QString& username, const QString& password, const QString& body);
    // Posts the envelope; true with the body (possibly empty) when no error
    // was reported. A reply cut off by the time-out gives what had arrived;
    // `lastByteAt` gets the host's time when its last byte came. A reply in
    // any content coding but identity is refused unread.
    bool post(const QString& serviceAddress, const QString& envelope, const char* charset, const QString& action,
              const char* label, QByteArray& body, QDateTime* lastByteAt = nullptr);
};
