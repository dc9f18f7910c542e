/*
 * Defines the service-discovery functions under their own names, each passing its arguments
 * unchanged to the function of the same name in a library opened at run time. They share the one
 * LazyLibrary that dnsServiceLibrary() holds, and each keeps the pointer it looked up in a static
 * of its own, so the lookup is made on a stub's first call and later calls reuse it. When the
 * pointer is null, a stub returns a failure value or does nothing.
 */
#include "webserver/http/DNSServiceLibrary.h"

#include <dns_sd.h>

#include <cstring>

LazyLibrary& dnsServiceLibrary() {
    // Built on the first call, and only once even when several threads arrive together, as the
    // language guarantees for local statics.
    static LazyLibrary library(STELVANE_DNSSD_SONAME);
    return library;
}

// The stubs, one for each function the publication calls. Without the library no service is
// registered, so the ones taking a registered service are only reached once it is there; the
// TXT record functions then build an empty record.

DNSServiceErrorType DNSSD_API DNSServiceRegister(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                                 const char* name, const char* regtype, const char* domain,
                                                 const char* host, uint16_t port, uint16_t txtLen, const void* txtRecord,
                                                 DNSServiceRegisterReply callBack, void* context) {
    // The static is set once, so a null is kept as well: after a failed lookup this stub goes on
    // answering the error for the rest of the process.
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), DNSServiceRegister);
    // sdRef is left unwritten here, so a caller must look at the error before using the reference.
    if (!function) return kDNSServiceErr_Unknown;
    return function(sdRef, flags, interfaceIndex, name, regtype, domain, host, port, txtLen, txtRecord, callBack, context);
}

DNSServiceErrorType DNSSD_API DNSServiceUpdateRecord(DNSServiceRef sdRef, DNSRecordRef recordRef, DNSServiceFlags flags,
                                                     uint16_t rdlen, const void* rdata, uint32_t ttl) {
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), DNSServiceUpdateRecord);
    return function ? function(sdRef, recordRef, flags, rdlen, rdata, ttl) : kDNSServiceErr_Unknown;
}

int DNSSD_API DNSServiceRefSockFD(DNSServiceRef sdRef) {
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), DNSServiceRefSockFD);
    // -1 is no valid descriptor; a caller has to test for it before watching the socket.
    return function ? function(sdRef) : -1;
}

DNSServiceErrorType DNSSD_API DNSServiceProcessResult(DNSServiceRef sdRef) {
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), DNSServiceProcessResult);
    return function ? function(sdRef) : kDNSServiceErr_Unknown;
}

void DNSSD_API DNSServiceRefDeallocate(DNSServiceRef sdRef) {
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), DNSServiceRefDeallocate);
    if (function) function(sdRef);
}

void DNSSD_API TXTRecordCreate(TXTRecordRef* txtRecord, uint16_t bufferLen, void* buffer) {
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), TXTRecordCreate);
    // On the else path the zeroing gives the caller's record defined contents; the buffer is not
    // touched.
    if (function) function(txtRecord, bufferLen, buffer);
    else std::memset(txtRecord, 0, sizeof *txtRecord);
}

void DNSSD_API TXTRecordDeallocate(TXTRecordRef* txtRecord) {
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), TXTRecordDeallocate);
    if (function) function(txtRecord);
}

DNSServiceErrorType DNSSD_API TXTRecordSetValue(TXTRecordRef* txtRecord, const char* key, uint8_t valueSize,
                                                const void* value) {
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), TXTRecordSetValue);
    return function ? function(txtRecord, key, valueSize, value) : kDNSServiceErr_Unknown;
}

uint16_t DNSSD_API TXTRecordGetLength(const TXTRecordRef* txtRecord) {
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), TXTRecordGetLength);
    // Length 0 here and the null pointer from TXTRecordGetBytesPtr agree with each other: together
    // they describe a record without bytes.
    return function ? function(txtRecord) : 0;
}

const void* DNSSD_API TXTRecordGetBytesPtr(const TXTRecordRef* txtRecord) {
    static const auto function = LAZY_FUNCTION(dnsServiceLibrary(), TXTRecordGetBytesPtr);
    return function ? function(txtRecord) : nullptr;
}
