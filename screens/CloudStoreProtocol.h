#pragma once

// What the cloud document store tells a screen when the container comes and goes. Both are
// optional.

class CloudStoreProtocol {
public:
    virtual ~CloudStoreProtocol() = default;
    virtual void cloudStoreLoaded() {}
    virtual void cloudStoreUnloaded() {}
};
