#pragma once

// The socket tests' own answers for host names under ".test" (a domain that never resolves for
// real), so that lookups need no network and can be made slow on purpose. The program's
// getaddrinfo and freeaddrinfo stand in for the system's; every other name still goes to the
// system resolver.
//
//   "both.test"     ::1, then 127.0.0.1 (IPv6 first, as a resolver may order them)
//   "v4only.test"   127.0.0.1
//   "v6only.test"   ::1
//   "slow.test"     127.0.0.1, once released (or after 10 s, grown by the time-out scale)
//   any other       EAI_NONAME

namespace FakeResolver {

// Slow lookups wait until this is called; it lasts until the next holdSlowLookups.
void releaseSlowLookups();
void holdSlowLookups();
// Lookups of test names whose answer has been used and freed.
int finishedLookups();

}  // namespace FakeResolver
