/*
 * Lets callers attach functions to an alert by routing its delegate callbacks through a holder
 * object. A main-queue table maps each alert's address to its holder. Setters reach it through
 * blocksOf, which makes the holder when needed and puts it in the delegate's place; getters go
 * through blockOf, which only looks and changes nothing. When the alert calls its delegate, the
 * holder runs the stored function first and then forwards to the delegate it displaced.
 */
#include "foundation/UIAlertView+Blocks.h"

#include <unordered_map>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSAssert.h"

namespace {

// The blocks of one alert; it is the alert's delegate once a block is set.
class AlertBlocks : public UIAlertViewDelegate {
public:
    struct Blocks {
        UIAlertViewTapBlock tap;
        UIAlertViewTapBlock willDismiss;
        UIAlertViewTapBlock didDismiss;
        UIAlertViewBlock willPresent;
        UIAlertViewBlock didPresent;
        UIAlertViewBlock cancel;
        UIAlertViewShouldEnableBlock shouldEnableFirstOtherButton;
    };

    // The delegate the alert had before; not owned.
    std::weak_ptr<UIAlertViewDelegate> previous;

    // Takes a pointer to a field of Blocks, so one accessor serves all seven. It returns a copy,
    // so a block that replaces or clears its own slot while running doesn't destroy the function
    // being executed.
    template <class Member>
    auto get(Member member) const { return blocks_.*member; }
    template <class Member, class Block>
    void set(Member member, Block block) { blocks_.*member = std::move(block); }

    // The block and the previous delegate both hear the tap, block first. An unset block is an
    // empty function and is skipped; a previous delegate that has been destroyed makes lock() null
    // and is skipped too.
    void alertViewClickedButtonAtIndex(UIAlertView& alert, std::int64_t index) override {
        if (auto block = get(&Blocks::tap)) block(alert, index);
        if (auto delegate = previous.lock()) delegate->alertViewClickedButtonAtIndex(alert, index);
    }
    void alertViewCancel(UIAlertView& alert) override {
        if (auto block = get(&Blocks::cancel)) block(alert);
        if (auto delegate = previous.lock()) delegate->alertViewCancel(alert);
    }
    void willPresentAlertView(UIAlertView& alert) override {
        if (auto block = get(&Blocks::willPresent)) block(alert);
        if (auto delegate = previous.lock()) delegate->willPresentAlertView(alert);
    }
    void didPresentAlertView(UIAlertView& alert) override {
        if (auto block = get(&Blocks::didPresent)) block(alert);
        if (auto delegate = previous.lock()) delegate->didPresentAlertView(alert);
    }
    void alertViewWillDismissWithButtonIndex(UIAlertView& alert, std::int64_t index) override {
        if (auto block = get(&Blocks::willDismiss)) block(alert, index);
        if (auto delegate = previous.lock()) delegate->alertViewWillDismissWithButtonIndex(alert, index);
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView& alert, std::int64_t index) override {
        if (auto block = get(&Blocks::didDismiss)) block(alert, index);
        if (auto delegate = previous.lock()) delegate->alertViewDidDismissWithButtonIndex(alert, index);
    }
    // Unlike the other callbacks, this one needs a single answer, so a set block ends the chain
    // and the previous delegate isn't asked. That delegate's own answer is passed on unchanged, an
    // empty optional included.
    std::optional<bool> alertViewShouldEnableFirstOtherButton(UIAlertView& alert) override {
        if (auto block = get(&Blocks::shouldEnableFirstOtherButton)) return block(alert);
        if (auto delegate = previous.lock()) return delegate->alertViewShouldEnableFirstOtherButton(alert);
        return true;
    }

private:
    Blocks blocks_;
};

// The blocks of each alert, kept for as long as the alert lives: an entry whose alert is gone
// is dropped at the next visit.
struct Entry {
    // Weak, so the table never keeps an alert alive. A block that captures its own alert's shared
    // pointer would, though, and the entry would then never expire; use the alert passed as
    // argument instead.
    std::weak_ptr<Object> alert;
    // The owning reference to the holder: the alert's delegate link is weak, so without this the
    // holder would vanish as soon as the setter returned.
    std::shared_ptr<AlertBlocks> blocks;
};

constexpr const char* kMainThreadOnly = "Alerts and their blocks belong to the main queue.";

// The main queue's, as the alerts are.
std::unordered_map<const UIAlertView*, Entry>& table() {
    static std::unordered_map<const UIAlertView*, Entry> entries;
    return entries;
}

void dropGoneAlerts() {
    std::erase_if(table(), [](const auto& item) { return item.second.alert.expired(); });
}

std::shared_ptr<AlertBlocks> existingBlocks(const UIAlertView& alert) {
    NSAssert(DispatchQueue::isMainThread(), kMainThreadOnly);
    auto it = table().find(&alert);
    // An address can be reused. If an alert dies and a new one is allocated at the same place, the
    // key matches but the old weak pointer locks to null, so the new alert gets nullptr rather
    // than the dead one's blocks.
    if (it == table().end() || it->second.alert.lock().get() != &alert) return nullptr;
    return it->second.blocks;
}

// The alert's blocks, made its delegate on first use.
std::shared_ptr<AlertBlocks> blocksOf(UIAlertView& alert) {
    NSAssert(DispatchQueue::isMainThread(), kMainThreadOnly);
    dropGoneAlerts();
    Entry& entry = table()[&alert];
    // A key just inserted has no blocks and is filled here. The alert must be owned by a shared
    // pointer, or the weak reference stays empty and each setter starts a fresh holder.
    if (!entry.blocks || entry.alert.lock().get() != &alert) entry = {alert.weak_from_this(), std::make_shared<AlertBlocks>()};
    std::shared_ptr<AlertBlocks> blocks = entry.blocks;
    // Skipped when the holder is already the delegate; otherwise a second setter would record the
    // holder as its own previous delegate and forwarding would recurse without end. For the same
    // reason the old delegate is read before it is replaced. If other code has since set another
    // delegate, that one becomes the previous.
    if (alert.delegate().lock() != blocks) {
        blocks->previous = alert.delegate();
        alert.setDelegate(blocks);
    }
    return blocks;
}

template <class Member>
auto blockOf(const UIAlertView& alert, Member member) {
    auto blocks = existingBlocks(alert);
    // The decltype only names the function type, so a null holder is never dereferenced; an alert
    // without blocks yields an empty function.
    return blocks ? blocks->get(member) : decltype(blocks->get(member))();
}

}  // namespace

UIAlertViewPtr showWithTitle(const std::string& title, const std::string& message, UIAlertViewStyle style,
                             std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles,
                             UIAlertViewTapBlock tapBlock) {
    auto alert = UIAlertView::initWithTitle(title, message, {}, std::move(cancelButtonTitle), std::move(otherButtonTitles));
    alert->setAlertViewStyle(style);
    // Set before show() so the block is in place when the alert appears. With an empty block no
    // holder is installed and the alert keeps no delegate.
    if (tapBlock) setTapBlock(*alert, std::move(tapBlock));
    alert->show();
    return alert;
}

UIAlertViewPtr showWithTitle(const std::string& title, const std::string& message,
                             std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles,
                             UIAlertViewTapBlock tapBlock) {
    return showWithTitle(title, message, UIAlertViewStyle::Default, std::move(cancelButtonTitle), std::move(otherButtonTitles),
                         std::move(tapBlock));
}

UIAlertViewTapBlock tapBlock(const UIAlertView& alert) { return blockOf(alert, &AlertBlocks::Blocks::tap); }
// Passing an empty function clears the slot, but the holder stays the delegate and keeps
// forwarding.
void setTapBlock(UIAlertView& alert, UIAlertViewTapBlock block) { blocksOf(alert)->set(&AlertBlocks::Blocks::tap, std::move(block)); }

UIAlertViewTapBlock willDismissBlock(const UIAlertView& alert) { return blockOf(alert, &AlertBlocks::Blocks::willDismiss); }
void setWillDismissBlock(UIAlertView& alert, UIAlertViewTapBlock block) {
    blocksOf(alert)->set(&AlertBlocks::Blocks::willDismiss, std::move(block));
}

UIAlertViewTapBlock didDismissBlock(const UIAlertView& alert) { return blockOf(alert, &AlertBlocks::Blocks::didDismiss); }
void setDidDismissBlock(UIAlertView& alert, UIAlertViewTapBlock block) {
    blocksOf(alert)->set(&AlertBlocks::Blocks::didDismiss, std::move(block));
}

UIAlertViewBlock willPresentBlock(const UIAlertView& alert) { return blockOf(alert, &AlertBlocks::Blocks::willPresent); }
// showWithTitle has already called show() when it returns, so to be sure of catching the
// presentation, create the alert separately and set this before showing it.
void setWillPresentBlock(UIAlertView& alert, UIAlertViewBlock block) {
    blocksOf(alert)->set(&AlertBlocks::Blocks::willPresent, std::move(block));
}

UIAlertViewBlock didPresentBlock(const UIAlertView& alert) { return blockOf(alert, &AlertBlocks::Blocks::didPresent); }
void setDidPresentBlock(UIAlertView& alert, UIAlertViewBlock block) {
    blocksOf(alert)->set(&AlertBlocks::Blocks::didPresent, std::move(block));
}

UIAlertViewBlock cancelBlock(const UIAlertView& alert) { return blockOf(alert, &AlertBlocks::Blocks::cancel); }
void setCancelBlock(UIAlertView& alert, UIAlertViewBlock block) { blocksOf(alert)->set(&AlertBlocks::Blocks::cancel, std::move(block)); }

UIAlertViewShouldEnableBlock shouldEnableFirstOtherButtonBlock(const UIAlertView& alert) {
    return blockOf(alert, &AlertBlocks::Blocks::shouldEnableFirstOtherButton);
}
void setShouldEnableFirstOtherButtonBlock(UIAlertView& alert, UIAlertViewShouldEnableBlock block) {
    blocksOf(alert)->set(&AlertBlocks::Blocks::shouldEnableFirstOtherButton, std::move(block));
}
