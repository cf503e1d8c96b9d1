// Stream addresses of network cameras. The camera manager and the network
// camera worker both ask isRtspStreamAddress() before a stream is opened, so
// an address that a camera or the network handed us can never make the
// stream client speak anything but RTSP.
#pragma once

#include <QString>

// True for "rtsp://" (any letter case) followed by a host, with no white space
// or control character anywhere (they would end up inside the RTSP request).
bool isRtspStreamAddress(const QString& address);

// What a warning box titled "Network Camera Manager" says about an address
// that isRtspStreamAddress() refuses.
QString notRtspAddressText();

// "user:password" percent-encoded as the user information of an address, so
// that "@", ":", "/", "#", "?" or "%" in a credential stays part of it.
QString streamUserInfo(const QString& username, const QString& password);

// A stream address taken apart at its user information ("user:password@"
// after "://"), which the camera list keeps in its own fields and the
// credential store, never in the address.
struct StreamAddressParts {
    QString address; // without the user information, otherwise as given
    bool hasUserInfo = false;
    QString username; // percent-decoded
    bool hasPassword = false; // a ":" in the user information
    QString password; // percent-decoded
};
StreamAddressParts splitUserInfo(const QString& address);

// The address with its scheme in lower case: the stream client's protocol
// lookup knows "rtsp" only so.
QString withLowerCaseScheme(const QString& address);
