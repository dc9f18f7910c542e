#pragma once

// The platform's string formatting (stringWithFormat:) over Values.
//
//   %@            the argument's description (Value::description(); nil prints "(null)")
//   %d %i %u %x %X %o   integers: 32 bits unless a length says l, ll, q, z, t or j (h, hh: 16, 8)
//   %f %F %e %E %g %G %a %A   doubles
//   %c %C         a character (a number is its code; a string gives its first character)
//   %s            text ("(null)" for nil)
//   %p            an object's address, 0x0 otherwise
//   %%            a percent sign
// Flags (- + space # 0), widths and precisions (also * and *n$) and positions (%2$@, %1$d)
// work as the platform's. Widths of %@, %s and %c count UTF-16 units. A missing argument
// prints as nil would ("(null)" or 0); nothing is read past the arguments given.
// Numbers read from strings as the platform's lenient intValue/doubleValue do.

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

std::string stringWithFormat(std::string_view format, const std::vector<Value>& arguments);

template <class... Arguments>
std::string stringWithFormat(std::string_view format, const Arguments&... arguments) {
    return stringWithFormat(format, std::vector<Value>{Value(arguments)...});
}
