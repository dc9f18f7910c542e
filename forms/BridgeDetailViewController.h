#pragma once

// The form of a saved bridge connection: server, port, SSL and timeout, then the log-in. The
// password is stored as its MD5 digest: a typed password is digested once, and the digest the
// field shows when the bridge is edited again is kept as it is.

#include <string>

#include "forms/QuickDetailViewController.h"

class BridgeDetailViewController : public QuickDetailViewController {
public:
    // What a bridge saved with the field left empty gets.
    static constexpr std::int64_t defaultPort = 12345;
    static constexpr std::int64_t defaultTimeout = 30;

    std::string className() const override { return "BridgeDetailViewController"; }

    using QuickDetailViewController::createForm;
    FormRootElementPtr createForm() override;
    // Digests a new or changed password, fills an empty port or timeout, copies the values
    // into the bridge and answers the bridge list's validation and save.
    std::optional<bool> Save(const Value& values) override;
    using QuickDetailViewController::Save;
    CGSize popupContentSize() const override { return {600, 500}; }
};
