/*
 * Decides whether a request suits these types: a known path extension settles it before the Accept
 * header is read, and no parsed list means no.
 */
#include "bridge/AcceptableContentTypes.h"

#include "bridge/HTTPRequestOperation.h"

bool AcceptableContentTypes::canProcessRequest(const NSURLRequest& request) const {
    if (pathExtensions_.count(request.URL().pathExtension())) return true;
    const auto accepted = parseMediaTypeList(request.valueForHTTPHeaderField("Accept"));
    if (!accepted) return false;
    const auto own = types();
    for (const auto& type : *accepted)
        if (own.count(type)) return true;
    return false;
}
