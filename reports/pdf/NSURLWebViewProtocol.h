#pragma once

// Answers the report's two image schemes from local files: "bundleimage://logo.png" is the
// application's resource logo.png, "documentsimage://charts/sales.png" the file
// charts/sales.png of the user's Documents folder. A file that is missing, or a name that
// leads out of its folder ("documentsimage://../Library/..."), answers no bytes: the image
// stays empty and the page still loads.

#include <string>

#include "platform/net/NSURLProtocol.h"

class NSURLWebViewProtocol final : public NSURLProtocol {
public:
    static constexpr const char* kClassName = "NSURLWebViewProtocol";

    using NSURLProtocol::NSURLProtocol;

    // Registers the class with URL loading (again: the newest registration wins).
    static void registerProtocol();
    // The scheme is "bundleimage" or "documentsimage", in any case.
    static bool canInitWithRequest(const NSURLRequest& request);
    static NSURLRequest canonicalRequestForRequest(const NSURLRequest& request) { return request; }

    // Splits the request's address: the name without its extension, the extension, and the
    // scheme it starts with ("bundleimage" or "documentsimage", ignoring case; the prefix
    // keeps what it held otherwise). Only the prefix as given, in its own case, followed by
    // "://" is cut from the name.
    void extractFileName(std::string& fileName, std::string& fileExtension, std::string& urlPrefix) const;
    // The file the request names, inside its folder; "" when the name leaves the folder.
    std::string filePath() const;

    void startLoading() override;
    void stopLoading() override {}
};
