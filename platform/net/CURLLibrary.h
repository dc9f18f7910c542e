#pragma once

// libcurl, opened the first time the network thread starts, on that thread: the libraries it
// brings (TLS, HTTP/2, Kerberos, LDAP, SSH...) load beside whatever the starting thread goes
// on with, and a run that loads no URL does not load them at all. The program is linked
// without it, and CURLLibrary.cpp defines the curl functions the connections call as stubs that
// call through to it (see platform/foundation/LazyLibrary.h). Without the library no transfer
// starts: the stubs answer as curl does when it fails.

#include "platform/foundation/LazyLibrary.h"

LazyLibrary& curlLibrary();
