#pragma once

// Asks the user now and then to rate the application in the store. Launches, returns to the
// foreground and (when asked to) significant events are counted per application version in
// the user defaults; once enough days and uses have passed, and the network is up, an alert
// offers to rate now, to be reminded later or never to be asked again for this version.
// Rating opens the review page by URL (the platform records it), or, with openInAppStore off,
// the store's product page over the current screen.
//
// The settings, the alert and the store page belong to the main queue. The reporting class
// methods return at once: they copy the settings and count, test the thresholds and check the
// network on a serial queue of low priority, one report after the other; the alert goes up on
// the main queue. The counts live in the user defaults, which any thread may use.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "platform/services/SKStoreProductViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIViewController.h"

inline constexpr const char* kRatingPromptCurrentVersion = "kRatingPromptCurrentVersion";
inline constexpr const char* kRatingPromptFirstUseDate = "kRatingPromptFirstUseDate";
inline constexpr const char* kRatingPromptUseCount = "kRatingPromptUseCount";
inline constexpr const char* kRatingPromptSignificantEventCount = "kRatingPromptSignificantEventCount";
inline constexpr const char* kRatingPromptRatedCurrentVersion = "kRatingPromptRatedCurrentVersion";
inline constexpr const char* kRatingPromptDeclinedToRate = "kRatingPromptDeclinedToRate";
inline constexpr const char* kRatingPromptReminderRequestDate = "kRatingPromptReminderRequestDate";

class RatingPrompt;
using RatingPromptPtr = std::shared_ptr<RatingPrompt>;

class RatingPromptDelegate {
public:
    virtual ~RatingPromptDelegate() = default;
    virtual void ratingPromptDidDisplayAlert(RatingPrompt& prompt) {}
    virtual void ratingPromptDidDeclineToRate(RatingPrompt& prompt) {}
    virtual void ratingPromptDidOptToRate(RatingPrompt& prompt) {}
    virtual void ratingPromptDidOptToRemindLater(RatingPrompt& prompt) {}
    virtual void ratingPromptWillPresentModalView(RatingPrompt& prompt, bool animated) {}
    virtual void ratingPromptDidDismissModalView(RatingPrompt& prompt, bool animated) {}
};

// What counting and the threshold test read of the class-level settings: a copy, taken on the
// main queue, that any thread may read.
struct RatingPromptSettings {
    double daysUntilPrompt = 30;
    std::int64_t usesUntilPrompt = 20;
    std::int64_t significantEventsUntilPrompt = -1;
    double timeBeforeReminding = 1;
    bool debug = false;
};

class RatingPrompt : public UIAlertViewDelegate,
                     public SKStoreProductViewControllerDelegate,
                     public std::enable_shared_from_this<RatingPrompt> {
public:
    // ----- Class-level settings (one value for the process) -----

    // The store identifier: a text or a number whose text form is the identifier.
    static void setAppId(Value appId);
    static Value appId();
    static void setDaysUntilPrompt(double days);  // 30 by default
    static double daysUntilPrompt();
    static void setUsesUntilPrompt(std::int64_t uses);  // 20
    static std::int64_t usesUntilPrompt();
    // -1 (the default): significant events never hold the prompt back.
    static void setSignificantEventsUntilPrompt(std::int64_t events);
    static std::int64_t significantEventsUntilPrompt();
    static void setTimeBeforeReminding(double days);  // 1
    static double timeBeforeReminding();
    // Debug: the conditions always hold and every count is logged.
    static void setDebug(bool debug);
    static bool debug();
    // Also handed to the shared instance, now or when it is made.
    static void setDelegate(std::weak_ptr<RatingPromptDelegate> delegate);
    static void setUsesAnimation(bool animation);
    static bool usesAnimation();
    static void setStatusBarStyle(std::int64_t style);
    static void setModalOpen(bool open);
    static bool modalOpen();
    static void setAlwaysUseMainBundle(bool alwaysUseMainBundle);
    // The settings counting reads, as they are now. Main queue.
    static RatingPromptSettings currentSettings();

    // Custom alert texts on the shared instance; unset, the strings table's are used.
    static void setCustomAlertTitle(std::string title);
    static void setCustomAlertMessage(std::string message);
    static void setCustomAlertCancelButtonTitle(std::string title);
    static void setCustomAlertRateButtonTitle(std::string title);
    static void setCustomAlertRateLaterButtonTitle(std::string title);
    static void setOpenInAppStore(bool openInAppStore);

    // The one instance, made on first use.
    static RatingPromptPtr sharedInstance();

    // ----- Reporting: each returns at once -----

    static void appLaunched(bool canPromptForRating);
    static void appLaunched() { appLaunched(true); }
    static void appEnteredForeground(bool canPromptForRating);
    static void userDidSignificantEvent(bool canPromptForRating);

    // ----- Showing -----

    static void showPrompt() { tryToShowPrompt(); }
    static void tryToShowPrompt();
    static void forceShowPrompt(bool displayRateLaterButton);
    // With checks: only when the network is up and the user neither declined nor rated this
    // version (days and uses are not consulted).
    void showPromptWithChecks(bool withChecks, bool displayRateLaterButton);
    // Does nothing while an alert of the prompt is already waiting or on screen.
    void showRatingAlert(bool displayRateLaterButton);
    void showRatingAlert() { showRatingAlert(true); }
    // Records that the user rated this version and opens the review page, or with
    // openInAppStore off the store's product page, presented over the current screen.
    static void rateApp();
    // The review page's address for the store identifier.
    static std::string reviewURL();
    // Closes the store's product page, if one is open.
    static void closeModal();

    // ----- Queries and counting -----
    // Any thread, given the settings; without them, on the main queue with the current ones.

    bool ratingConditionsHaveBeenMet(const RatingPromptSettings& settings = currentSettings()) const;
    bool userHasDeclinedToRate() const;
    bool userHasRatedCurrentVersion() const;
    // No when the reachability flags of the zero address cannot be had. Otherwise starts a
    // probe of the maker's web site (nobody waits for its answer) and answers from the flags.
    bool connectedToNetwork() const;
    // The probe's address.
    static std::string probeAddress();
    void incrementUseCount(const RatingPromptSettings& settings = currentSettings());
    void incrementSignificantEventCount(const RatingPromptSettings& settings = currentSettings());
    // Counts; then, when prompting is allowed, the thresholds are met and the network is up,
    // puts the alert up on the main queue.
    void incrementAndRate(bool canPromptForRating, const RatingPromptSettings& settings = currentSettings());
    void incrementSignificantEventAndRate(bool canPromptForRating,
                                          const RatingPromptSettings& settings = currentSettings());
    // Takes a visible alert away without an answer (button index -1).
    void hideRatingAlert();
    static void appWillResignActive();
    // The folder the strings table is read from: "RatingPrompt.bundle" of the resources when
    // there is one (and the main bundle is not forced), else the resources.
    static std::string bundle();
    static UIViewControllerPtr getRootViewController();
    static UIViewControllerPtr topMostViewController(UIViewControllerPtr controller);

    // ----- Properties -----

    const UIAlertViewPtr& ratingAlert() const { return ratingAlert_; }
    bool openInAppStore() const { return openInAppStore_; }
    std::weak_ptr<RatingPromptDelegate> delegate() const;
    std::string alertTitle() const;
    std::string alertMessage() const;
    std::string alertCancelTitle() const;
    std::string alertRateTitle() const;
    std::string alertRateLaterTitle() const;

    void alertViewDidDismissWithButtonIndex(UIAlertView& alertView, std::int64_t buttonIndex) override;
    // The store's product page was closed by its "Done".
    void productViewControllerDidFinish(SKStoreProductViewController& viewController) override;

private:
    RatingPrompt();
    // The serial queue of low priority the reports are counted on.
    static const DispatchQueuePtr& countingQueue();
    static std::string defaultText(const std::string& key);
    template <class Call>
    void tellDelegate(Call call);

    UIAlertViewPtr ratingAlert_;  // main thread
    bool openInAppStore_ = true;
    std::weak_ptr<RatingPromptDelegate> delegate_;
    std::optional<std::string> alertTitle_;
    std::optional<std::string> alertMessage_;
    std::optional<std::string> alertCancelTitle_;
    std::optional<std::string> alertRateTitle_;
    std::optional<std::string> alertRateLaterTitle_;
};
