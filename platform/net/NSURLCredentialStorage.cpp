/*
 * Holds password credentials in one process-wide list of protection spaces, each with a map by
 * user name and perhaps the name of a default user. The public methods take mutex_ once and then
 * work through find and keep, which don't lock, because a std::mutex must not be locked twice by
 * the same thread. Lookups return copies, so a result stays valid after the lock is released.
 */
#include "platform/net/NSURLCredentialStorage.h"

#include <algorithm>

NSURLCredentialStorage& NSURLCredentialStorage::sharedCredentialStorage() {
    // Never destroyed: the network thread may look in it while the process ends.
    static NSURLCredentialStorage* shared = new NSURLCredentialStorage();
    return *shared;
}

// The pointer leads into spaces_ and can dangle once the vector grows or shrinks, so use it only
// under the same lock.
NSURLCredentialStorage::Space* NSURLCredentialStorage::find(const NSURLProtectionSpace& space) {
    const auto found = std::find_if(spaces_.begin(), spaces_.end(), [&](const Space& kept) { return kept.space == space; });
    return found == spaces_.end() ? nullptr : &*found;
}

const NSURLCredentialStorage::Space* NSURLCredentialStorage::find(const NSURLProtectionSpace& space) const {
    return const_cast<NSURLCredentialStorage*>(this)->find(space);
}

std::map<std::string, NSURLCredential> NSURLCredentialStorage::credentialsForProtectionSpace(const NSURLProtectionSpace& space) const {
    std::lock_guard lock(mutex_);
    const Space* kept = find(space);
    return kept ? kept->byUser : std::map<std::string, NSURLCredential>{};
}

std::optional<NSURLCredential> NSURLCredentialStorage::defaultCredentialForProtectionSpace(const NSURLProtectionSpace& space) const {
    std::lock_guard lock(mutex_);
    const Space* kept = find(space);
    if (!kept || !kept->defaultUser) return std::nullopt;
    // The default is stored as a user name, so replacing that user's password through
    // setCredential changes the default credential too.
    const auto credential = kept->byUser.find(*kept->defaultUser);
    if (credential == kept->byUser.end()) return std::nullopt;
    return credential->second;
}

bool NSURLCredentialStorage::keep(const NSURLCredential& credential, const NSURLProtectionSpace& space) {
    if (credential.persistence == NSURLCredentialPersistence::None || credential.kind != NSURLCredential::Kind::Password) return false;
    Space* kept = find(space);
    // The space is added only after the credential passed the check above, so a refused one leaves
    // no empty space behind.
    if (!kept) kept = &spaces_.emplace_back(Space{space, {}, std::nullopt});
    kept->byUser.insert_or_assign(credential.user, credential);
    return true;
}

void NSURLCredentialStorage::setCredential(const NSURLCredential& credential, const NSURLProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    keep(credential, space);
}

void NSURLCredentialStorage::setDefaultCredential(const NSURLCredential& credential, const NSURLProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    // After keep succeeds, find cannot return nullptr. A refused credential leaves the earlier
    // default in place.
    if (keep(credential, space)) find(space)->defaultUser = credential.user;
}

void NSURLCredentialStorage::removeCredential(const NSURLCredential& credential, const NSURLProtectionSpace& space) {
    std::lock_guard lock(mutex_);
    Space* kept = find(space);
    if (!kept) return;
    // Only the user name counts here; the password passed in is not compared.
    kept->byUser.erase(credential.user);
    if (kept->defaultUser == credential.user) kept->defaultUser.reset();
    if (kept->byUser.empty())
        spaces_.erase(std::remove_if(spaces_.begin(), spaces_.end(), [&](const Space& s) { return s.space == space; }), spaces_.end());
}
