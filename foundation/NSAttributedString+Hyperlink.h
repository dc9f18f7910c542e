#pragma once

// Turns a piece of an attributed string into a hyperlink.

#include <string>

#include "platform/ui/NSAttributedString.h"

// A copy in which the first occurrence of text is replaced by withHyperLink, which keeps the
// attributes of the text it replaces and links to andUrl percent-escaped as UTF-8 (characters
// not allowed in a URL become %XX; reserved ones such as / ? & # stay). Text that does not
// occur (or is empty) gives an unchanged copy.
NSAttributedString replaceText(const NSAttributedString& string, const std::string& text,
                               const std::string& withHyperLink, const std::string& andUrl);
