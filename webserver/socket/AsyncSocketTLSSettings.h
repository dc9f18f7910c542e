#pragma once

// Keys and values of the settings dictionary a socket's TLS upgrade takes (startTLS), and how
// they are applied to the TLS session.
//
// - kCFStreamSSLIsServer (bool): this side is the server.
// - kCFStreamSSLPeerName (text): the name (or address) the peer's certificate must carry.
// - kCFStreamSSLCertificates (array): this side's SecIdentity, then SecCertificates of its chain.
// - kCFStreamSSLLevel: the SSLv3 or TLSv1 level fixes the protocol to that one when neither
//   version key is given; other levels fix nothing.
// - AsyncSocketSSLProtocolVersionMin / Max (text): one of the protocol texts below; other texts
//   leave that bound as it is. Without a minimum the minimum is TLS 1.2; SSL 3 is never spoken.
// - AsyncSocketSSLCipherSuites (array of numbers): the cipher suites allowed, by 16-bit id.
// - The four relaxations (bool): any of them asking for less checking (AllowsAnyRoot,
//   AllowsExpiredRoots or AllowsExpiredCertificates YES, ValidatesCertificateChain NO) selects
//   the relaxed engine, which lets those certificate problems through. Present with any other
//   value, they are refused: the socket closes with code 8.

#include "platform/foundation/Value.h"

class SSLContext;

inline constexpr const char* kCFStreamSSLIsServer = "kCFStreamSSLIsServer";
inline constexpr const char* kCFStreamSSLPeerName = "kCFStreamSSLPeerName";
inline constexpr const char* kCFStreamSSLCertificates = "kCFStreamSSLCertificates";
inline constexpr const char* kCFStreamSSLLevel = "kCFStreamSSLLevel";
inline constexpr const char* kCFStreamSSLAllowsAnyRoot = "kCFStreamSSLAllowsAnyRoot";
inline constexpr const char* kCFStreamSSLAllowsExpiredRoots = "kCFStreamSSLAllowsExpiredRoots";
inline constexpr const char* kCFStreamSSLValidatesCertificateChain = "kCFStreamSSLValidatesCertificateChain";
inline constexpr const char* kCFStreamSSLAllowsExpiredCertificates = "kCFStreamSSLAllowsExpiredCertificates";

inline constexpr const char* kCFStreamSocketSecurityLevelNone = "kCFStreamSocketSecurityLevelNone";
inline constexpr const char* kCFStreamSocketSecurityLevelSSLv2 = "kCFStreamSocketSecurityLevelSSLv2";
inline constexpr const char* kCFStreamSocketSecurityLevelSSLv3 = "kCFStreamSocketSecurityLevelSSLv3";
inline constexpr const char* kCFStreamSocketSecurityLevelTLSv1 = "kCFStreamSocketSecurityLevelTLSv1";
inline constexpr const char* kCFStreamSocketSecurityLevelNegotiatedSSL = "kCFStreamSocketSecurityLevelNegotiatedSSL";

inline constexpr const char* AsyncSocketSSLProtocolVersionMin = "AsyncSocketSSLProtocolVersionMin";
inline constexpr const char* AsyncSocketSSLProtocolVersionMax = "AsyncSocketSSLProtocolVersionMax";
inline constexpr const char* AsyncSocketSSLCipherSuites = "AsyncSocketSSLCipherSuites";

// The protocol texts of the two version keys.
inline constexpr const char* kSSLProtocol3 = "kSSLProtocol3";
inline constexpr const char* kTLSProtocol1 = "kTLSProtocol1";
inline constexpr const char* kTLSProtocol11 = "kTLSProtocol11";
inline constexpr const char* kTLSProtocol12 = "kTLSProtocol12";

// Whether the setting is there and true.
bool isTLSSettingYes(const Dictionary& settings, const char* key);
// Whether the settings ask for less certificate checking: the relaxed engine runs the upgrade.
bool areTLSSettingsRelaxed(const Dictionary& settings);
// Applies the settings to a session just made: null, or the failing step's text. The strict
// engine refuses the relaxation keys (whatever their value), answering the key itself.
const char* applyTLSSettings(SSLContext& context, const Dictionary& settings, bool relaxed);
bool isTLSRelaxationKey(const char* text);
