#pragma once

// How a web view is set up. User scripts are kept, as callers add them, but never run: the
// web view runs no scripts at all.

#include <memory>
#include <string>
#include <vector>

enum class WKUserScriptInjectionTime { AtDocumentStart, AtDocumentEnd };

struct WKUserScript {
    std::string source;
    WKUserScriptInjectionTime injectionTime = WKUserScriptInjectionTime::AtDocumentEnd;
    bool forMainFrameOnly = true;
};

class WKUserContentController {
public:
    void addUserScript(WKUserScript script) { userScripts_.push_back(std::move(script)); }
    void removeAllUserScripts() { userScripts_.clear(); }
    const std::vector<WKUserScript>& userScripts() const { return userScripts_; }

private:
    std::vector<WKUserScript> userScripts_;
};

struct WKWebViewConfiguration {
    std::shared_ptr<WKUserContentController> userContentController = std::make_shared<WKUserContentController>();
};
