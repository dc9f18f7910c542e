#pragma once

// The service-discovery library, opened the first time a server publishes itself: a start
// that publishes nothing does not load it nor the message-bus libraries it brings. The program
// is linked without it, and DNSServiceLibrary.cpp defines the functions the publication calls
// as stubs that call through to it (see platform/foundation/LazyLibrary.h). Without the
// library, registering fails as it does with no daemon to register with.

#include "platform/foundation/LazyLibrary.h"

LazyLibrary& dnsServiceLibrary();
