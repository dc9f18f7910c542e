#pragma once

// The store's product page, a recorded stand-in: there is no store to reach from a desktop. A
// product asked for is recorded (read back by loadedProducts), one line about it goes to the
// error stream, and the page shows the product's identifier with the platform's "Done" button,
// which tells the delegate (productViewControllerDidFinish); without a delegate the page
// closes itself. Loading never succeeds: a completion block hears false and why.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/ui/UINavigationController.h"

class SKStoreProductViewController;
using SKStoreProductViewControllerPtr = std::shared_ptr<SKStoreProductViewController>;

// The parameter naming the product: its store item identifier, a number.
inline constexpr const char* SKStoreProductParameterITunesItemIdentifier = "id";
inline constexpr const char* SKErrorDomain = "SKErrorDomain";

class SKStoreProductViewControllerDelegate {
public:
    virtual ~SKStoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(SKStoreProductViewController& viewController) {}
};

class SKStoreProductViewController : public UINavigationController {
public:
    using CompletionBlock = std::function<void(bool result, const std::optional<NSError>& error)>;

    SKStoreProductViewController();
    ~SKStoreProductViewController() override;

    std::string className() const override { return "SKStoreProductViewController"; }

    std::weak_ptr<SKStoreProductViewControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<SKStoreProductViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Records the product and shows it; the block, when given, hears on the main queue that the
    // store could not be reached.
    void loadProductWithParameters(Dictionary parameters, CompletionBlock completionBlock = {});
    const Dictionary& parameters() const { return parameters_; }

    // What "Done" does: tells the delegate (or closes the page when there is none).
    void finish();

    // The parameters of every product asked for, oldest first.
    static std::vector<Dictionary> loadedProducts();
    static void clearLoadedProducts();

private:
    Dictionary parameters_;
    std::weak_ptr<SKStoreProductViewControllerDelegate> delegate_;
};
