/*
 * Shows a product page that has no store behind it. Loading a product keeps its parameters, adds
 * them to a list shared by all store controllers, hands the identifier to the root page and
 * reports failure later on the main queue. "Done" travels the other way, from the page to its
 * navigation controller's finish(), which leaves closing to the delegate if there is one.
 */
#include "platform/services/SKStoreProductViewController.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ErrorLog.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationItem.h"

namespace {

// Main thread only, as the pages that record into it.
std::vector<Dictionary>& loaded() {
    static std::vector<Dictionary> products;
    return products;
}

// A string identifier is used as it is, any other value by its description.
std::string productText(const Dictionary& parameters) {
    const Value& identifier = parameters.get(SKStoreProductParameterITunesItemIdentifier);
    return identifier.isString() ? identifier.asString() : identifier.description();
}

// The page inside the store view: the product's identifier, and why there is no more.
class ProductPageController : public UIViewController {
public:
    std::string className() const override { return "SKStoreProductPage"; }

    // The labels exist only after viewDidLoad(), so a product given earlier is just kept; the
    // refresh() at the end of viewDidLoad() shows it.
    void show(const std::string& product) {
        product_ = product;
        if (isViewLoaded()) refresh();
    }

    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        setTitle("Store");
        // The page owns the button through its navigation item, so a strong reference in the
        // handler would keep the page alive for good.
        std::weak_ptr<UIViewController> weak = self();
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::initWithTitle("Done", UIBarButtonItemStyle::Done, [weak](UIBarButtonItem&) {
                auto page = weak.lock();
                if (auto store = page ? dynamic_cast<SKStoreProductViewController*>(page->navigationController()) : nullptr)
                    store->finish();
            }));
        for (auto* label : {&productLabel_, &noteLabel_}) {
            *label = std::make_shared<UILabel>();
            (*label)->setNumberOfLines(0);
            (*label)->setTextAlignment(NSTextAlignment::Center);
            view()->addSubview(*label);
        }
        productLabel_->setFont(UIFont::boldSystemFontOfSize(17));
        noteLabel_->setFont(UIFont::systemFontOfSize(15));
        noteLabel_->setText("The store cannot be reached from this computer.");
        refresh();
    }

    void viewDidLayoutSubviews() override {
        // Margins of 20 on both sides: a view 320 wide gives labels of 280, and one under 40 gives
        // 0 rather than a negative width.
        const double width = std::max(0.0, view()->bounds().size.width - 40);
        productLabel_->setFrame(CGRectMake(20, 40, width, 24));
        noteLabel_->setFrame(CGRectMake(20, 72, width, 44));
    }

private:
    void refresh() { productLabel_->setText(product_.empty() ? "" : "Product " + product_); }

    std::string product_;
    std::shared_ptr<UILabel> productLabel_;
    std::shared_ptr<UILabel> noteLabel_;
};

}  // namespace

SKStoreProductViewController::SKStoreProductViewController()
    : UINavigationController(std::make_shared<ProductPageController>()) {}

SKStoreProductViewController::~SKStoreProductViewController() = default;

void SKStoreProductViewController::loadProductWithParameters(Dictionary parameters, CompletionBlock completionBlock) {
    parameters_ = std::move(parameters);
    const std::string product = productText(parameters_);
    logLine("Store product page: product " + product);
    // Records the member, since the argument has been moved from.
    loaded().push_back(parameters_);
    // The front controller is the page made in the constructor; if another has taken its place,
    // the cast gives null and the product is only recorded.
    if (auto page = std::dynamic_pointer_cast<ProductPageController>(viewControllers().empty() ? nullptr
                                                                                              : viewControllers().front()))
        page->show(product);
    if (completionBlock) {
        // Queued even on the main thread, so the block runs after this call has returned. It
        // captures the block alone and does not keep the controller alive.
        DispatchQueue::main()->async([completionBlock = std::move(completionBlock)] {
            completionBlock(false, NSError::withDescription(SKErrorDomain, 0, "Cannot connect to the store."));
        });
    }
}

void SKStoreProductViewController::finish() {
    // The delegate may close the page and drop the last reference to it.
    auto keep = self();
    // With a live delegate nothing is dismissed here, even if its method does nothing.
    if (auto listener = delegate_.lock())
        listener->productViewControllerDidFinish(*this);
    else
        dismissViewControllerAnimated(true);
}

// Returns a copy, which later loads and clears do not change.
std::vector<Dictionary> SKStoreProductViewController::loadedProducts() { return loaded(); }

void SKStoreProductViewController::clearLoadedProducts() { loaded().clear(); }
