/*
 * Turns a dictionary of TLS settings into calls on an SSLContext. areTLSSettingsRelaxed sorts the
 * settings into strict or relaxed, and applyTLSSettings takes that choice as its flag and works
 * through peer name, certificates, protocol range and cipher suites. It stops at the first step
 * that fails, so settings applied before it stay on the context. The failure comes back as a text,
 * or as the refused key itself, which isTLSRelaxationKey can tell apart.
 */
#include "webserver/socket/AsyncSocketTLSSettings.h"

#include <algorithm>
#include <vector>

#include "webserver/socket/SSLContext.h"

namespace {

const char* const relaxationKeys[] = {kCFStreamSSLAllowsAnyRoot, kCFStreamSSLAllowsExpiredRoots,
                                      kCFStreamSSLValidatesCertificateChain, kCFStreamSSLAllowsExpiredCertificates};

// A key stored with a none value counts as absent, so callers test one pointer for both cases.
const Value* setting(const Dictionary& settings, const char* key) {
    const Value* value = settings.find(key);
    return value && !value->isNone() ? value : nullptr;
}

// An absent key is neither yes nor no: this is false for it, just as isTLSSettingYes is.
bool isNo(const Dictionary& settings, const char* key) {
    const Value* value = setting(settings, key);
    return value && !value->boolValue();
}

SSLProtocol protocolOfText(const Value* value) {
    if (!value || !value->isString()) return SSLProtocol::Unknown;
    const std::string& text = value->asString();
    if (text == kSSLProtocol3) return SSLProtocol::SSL3;
    if (text == kTLSProtocol1) return SSLProtocol::TLS1;
    if (text == kTLSProtocol11) return SSLProtocol::TLS11;
    if (text == kTLSProtocol12) return SSLProtocol::TLS12;
    return SSLProtocol::Unknown;
}

// Unknown stands for "no bound asked for" and makes no call on the context. The level is looked up
// by the absence of both keys, not by whether their texts were understood: a minimum of "abc"
// beside the TLSv1 level sets neither bound.
bool applyProtocolRange(SSLContext& context, const Dictionary& settings) {
    const Value* minText = setting(settings, AsyncSocketSSLProtocolVersionMin);
    const Value* maxText = setting(settings, AsyncSocketSSLProtocolVersionMax);
    SSLProtocol minVersion = protocolOfText(minText);
    SSLProtocol maxVersion = protocolOfText(maxText);
    if (!minText && !maxText) {
        // A level fixes both bounds, but only without version keys.
        const Value* level = setting(settings, kCFStreamSSLLevel);
        if (level && level->isString() && level->asString() == kCFStreamSocketSecurityLevelSSLv3)
            minVersion = maxVersion = SSLProtocol::SSL3;
        else if (level && level->isString() && level->asString() == kCFStreamSocketSecurityLevelTLSv1)
            minVersion = maxVersion = SSLProtocol::TLS1;
    }
    if (minVersion != SSLProtocol::Unknown && context.setProtocolVersionMin(minVersion) != SSLStatus::Success)
        return false;
    if (maxVersion != SSLProtocol::Unknown && context.setProtocolVersionMax(maxVersion) != SSLStatus::Success)
        return false;
    return true;
}

// One entry that is not a number refuses the whole list, and the context is then left untouched.
bool applyCipherSuites(SSLContext& context, const Value& suites) {
    if (!suites.isArray()) return false;
    std::vector<std::uint16_t> ids;
    for (const Value& suite : suites.asArray()) {
        if (!suite.isNumber()) return false;
        ids.push_back(static_cast<std::uint16_t>(suite.unsignedValue()));
    }
    return context.setEnabledCiphers(ids) == SSLStatus::Success;
}

}  // namespace

bool isTLSSettingYes(const Dictionary& settings, const char* key) {
    const Value* value = setting(settings, key);
    return value && value->boolValue();
}

// Three keys relax when true, the chain key when false. ValidatesCertificateChain set to YES alone
// is therefore not relaxed, and applyTLSSettings called as strict then refuses it.
bool areTLSSettingsRelaxed(const Dictionary& settings) {
    return isTLSSettingYes(settings, kCFStreamSSLAllowsAnyRoot) ||
           isTLSSettingYes(settings, kCFStreamSSLAllowsExpiredRoots) ||
           isNo(settings, kCFStreamSSLValidatesCertificateChain) ||
           isTLSSettingYes(settings, kCFStreamSSLAllowsExpiredCertificates);
}

const char* applyTLSSettings(SSLContext& context, const Dictionary& settings, bool relaxed) {
    const Value* peerName = setting(settings, kCFStreamSSLPeerName);
    if (peerName && peerName->isString() && context.setPeerDomainName(peerName->asString()) != SSLStatus::Success)
        return "Error in SSLSetPeerDomainName";
    if (!relaxed) {
        // Uses contains rather than setting, so a key holding a none value is refused too.
        for (const char* key : relaxationKeys)
            if (settings.contains(key)) return key;
    }
    if (const Value* certificates = setting(settings, kCFStreamSSLCertificates)) {
        if (!certificates->isArray() || context.setCertificate(certificates->asArray()) != SSLStatus::Success)
            return "Error in SSLSetCertificate";
    }
    if (!applyProtocolRange(context, settings)) return "Error in SSLSetProtocolVersionMinMax";
    if (const Value* suites = setting(settings, AsyncSocketSSLCipherSuites)) {
        if (!applyCipherSuites(context, *suites)) return "Error in SSLSetEnabledCiphers";
    }
    if (relaxed) {
        SSLTrustRelaxation relaxation;
        relaxation.allowsAnyRoot = isTLSSettingYes(settings, kCFStreamSSLAllowsAnyRoot);
        relaxation.allowsExpiredRoots = isTLSSettingYes(settings, kCFStreamSSLAllowsExpiredRoots);
        relaxation.allowsExpiredCertificates = isTLSSettingYes(settings, kCFStreamSSLAllowsExpiredCertificates);
        // Checking the chain stays on unless the key is there and false.
        relaxation.validatesCertificateChain = !isNo(settings, kCFStreamSSLValidatesCertificateChain);
        context.setTrustRelaxation(relaxation);
    }
    return nullptr;
}

// Compares addresses, not characters: it recognises the pointer applyTLSSettings returned from
// relaxationKeys. A copy of the same text in another buffer need not match.
bool isTLSRelaxationKey(const char* text) {
    return std::any_of(std::begin(relaxationKeys), std::end(relaxationKeys),
                       [&](const char* key) { return key == text; });
}
